#include "ui/Placement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ui::ScreenRect;

struct PlacementCase {
  const char* name;
  ScreenRect window;
  std::vector<ScreenRect> monitors;
  ScreenRect nearestWork;
  std::optional<ui::ScreenPoint> expected;
};

const ScreenRect kMain{0, 0, 1600, 1000};
const ScreenRect kMainWork{0, 0, 1600, 960};  // a taskbar at the bottom
const ScreenRect kLeft{-1280, 0, 0, 1024};    // a second monitor left of the main one

TEST(PlacementTest, OnlyAWindowOutsideEveryMonitorMovesIntoTheNearestWorkArea) {
  // clang-format off
  const PlacementCase cases[] = {
      {.name = "on screen",                    .window = {196, 104, 411, 413},     .monitors = {kMain},        .nearestWork = kMainWork,          .expected = std::nullopt},
      {.name = "partly off to the left",       .window = {-50, 10, 165, 319},      .monitors = {kMain},        .nearestWork = kMainWork,          .expected = std::nullopt},
      {.name = "one pixel on screen",          .window = {1599, 999, 1814, 1308},  .monitors = {kMain},        .nearestWork = kMainWork,          .expected = std::nullopt},
      {.name = "under the taskbar only",       .window = {100, 970, 315, 1279},    .monitors = {kMain},        .nearestWork = kMainWork,          .expected = std::nullopt},
      {.name = "on the second monitor",        .window = {-900, 300, -685, 609},   .monitors = {kMain, kLeft}, .nearestWork = kMainWork,          .expected = std::nullopt},
      {.name = "touching the edge only",       .window = {1600, 100, 1815, 409},   .monitors = {kMain},        .nearestWork = kMainWork,          .expected = {{1385, 100}}},
      {.name = "far off, bottom right",        .window = {5000, 4000, 5215, 4309}, .monitors = {kMain},        .nearestWork = kMainWork,          .expected = {{1385, 651}}},
      {.name = "where the second monitor was", .window = {-900, 300, -685, 609},   .monitors = {kMain},        .nearestWork = kMainWork,          .expected = {{0, 300}}},
      {.name = "above every screen",           .window = {700, -800, 915, -491},   .monitors = {kMain, kLeft}, .nearestWork = kMainWork,          .expected = {{700, 0}}},
      {.name = "larger than the work area",    .window = {3000, 50, 5000, 1250},   .monitors = {kMain},        .nearestWork = kMainWork,          .expected = {{0, 0}}},
      {.name = "nearest work area elsewhere",  .window = {-3000, 200, -2785, 509}, .monitors = {kMain, kLeft}, .nearestWork = {-1280, 0, 0, 984}, .expected = {{-1280, 200}}},
  };
  // clang-format on
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = ui::PositionOnScreen(c.window, c.monitors, c.nearestWork);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->X, c.expected->X);
      EXPECT_EQ(got->Y, c.expected->Y);
    }
  }
}

}  // namespace
