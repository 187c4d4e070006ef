/*
 * Checks the functions that decide whether a window still shows on a monitor and, if not, where it
 * goes. Tables of cases give ui::PositionOnScreen a window, the monitor rectangles and one work
 * area; no value back means the window stays put, a point is its new top left corner. The second
 * test builds its windows with ui::EndOf and measures them with ui::SpanOf, so that wrapped edges
 * are covered, then checks ui::WithinRange.
 */
#include "ui/Placement.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using ui::ScreenRect;

// The second test fills these fields by position, so their order has to stay.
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

// Right and bottom edges are exclusive: a window whose Left is 1600 only touches the main monitor
// and counts as outside. The monitors decide whether it moves, the work area where to: X is held
// between 0 and 1600 - 215 = 1385, Y between 0 and 960 - 309 = 651. A window larger than the area
// goes to its top left corner.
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
    // Ends the test on a mismatch, so that an empty expected is not dereferenced below.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->X, c.expected->X);
      EXPECT_EQ(got->Y, c.expected->Y);
    }
  }
}

}  // namespace

// Positions anywhere in the int range, with the far edges wrapped as the system wraps them: the
// sizes come out whole and the window comes into the work area, with no overflow on the way.
TEST(PlacementTest, WindowsAtTheEndsOfTheIntRangeComeOntoTheScreen) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  // The far edge may wrap: 2147483600 + 215 comes out as -2147483481, so Right is less than Left,
  // yet SpanOf must still give 215.
  auto at = [](int left, int top) {
    return ScreenRect{left, top, ui::EndOf(left, 215), ui::EndOf(top, 309)};
  };
  const PlacementCase cases[] = {
      {"near the top", at(2147483600, 2147483600), {kMain}, kMainWork, {{1385, 651}}},
      {"at the top", at(kMax, kMax), {kMain}, kMainWork, {{1385, 651}}},
      {"at the bottom", at(kMin, kMin), {kMain}, kMainWork, {{0, 0}}},
      {"mixed", at(kMin, kMax), {kMain, kLeft}, kMainWork, {{0, 651}}},
      {"its far edge just below the top", at(kMax - 215, 100), {kMain}, kMainWork, {{1385, 100}}},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ui::SpanOf(c.window.Left, c.window.Right), 215);
    EXPECT_EQ(ui::SpanOf(c.window.Top, c.window.Bottom), 309);
    auto got = ui::PositionOnScreen(c.window, c.monitors, c.nearestWork);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->X, c.expected->X);
    EXPECT_EQ(got->Y, c.expected->Y);
  }
  EXPECT_EQ(ui::EndOf(kMax, 1), kMin);

  // A window is put no further out than where its far edges stay in the range.
  const ui::ScreenPoint in = ui::WithinRange({kMax, 2147483600}, 215, 309);
  // The largest X that keeps X + 215 in range. Y is pulled back too, since 2147483600 is above
  // kMax - 309 = 2147483338.
  EXPECT_EQ(in.X, kMax - 215);
  EXPECT_EQ(in.Y, kMax - 309);
  // Positions already in range, up to the limit itself, come back unchanged.
  const ui::ScreenPoint kept = ui::WithinRange({kMin, kMax - 309}, 215, 309);
  EXPECT_EQ(kept.X, kMin);
  EXPECT_EQ(kept.Y, kMax - 309);
}
