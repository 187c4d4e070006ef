#include "ui/Placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ui {

int SpanOf(int low, int high) {
  // Modular in unsigned arithmetic; the conversion back to int is modular too (C++20).
  return static_cast<int>(static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low));
}

int EndOf(int start, int size) {
  return static_cast<int>(static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(size));
}

ScreenPoint WithinRange(ScreenPoint at, int width, int height) {
  constexpr std::int64_t kMax = std::numeric_limits<int>::max();
  auto fit = [](int start, int size) {
    return static_cast<int>(std::min<std::int64_t>(start, kMax - std::max(size, 0)));
  };
  return ScreenPoint{fit(at.X, width), fit(at.Y, height)};
}

namespace {

// A span of screen pixels, [low, high), in a range where no edge wraps.
struct Span {
  std::int64_t low, high;
};

Span Horizontal(const ScreenRect& r) {
  return {r.Left, std::int64_t{r.Left} + SpanOf(r.Left, r.Right)};
}
Span Vertical(const ScreenRect& r) {
  return {r.Top, std::int64_t{r.Top} + SpanOf(r.Top, r.Bottom)};
}

bool Overlap(Span a, Span b) { return a.low < b.high && b.low < a.high; }

// The start of span a moved inside room: as near to where it is as it may be, and at the room's
// start when it is longer than the room. The result lies between the room's start and a's: an
// int.
int Fit(Span a, Span room) {
  return static_cast<int>(std::max(room.low, std::min(a.low, room.high - (a.high - a.low))));
}

}  // namespace

std::optional<ScreenPoint> PositionOnScreen(const ScreenRect& window,
                                            std::span<const ScreenRect> monitors,
                                            const ScreenRect& nearestWorkArea) {
  const Span x = Horizontal(window), y = Vertical(window);
  for (const ScreenRect& m : monitors) {
    if (Overlap(x, Horizontal(m)) && Overlap(y, Vertical(m))) return std::nullopt;
  }
  return ScreenPoint{Fit(x, Horizontal(nearestWorkArea)), Fit(y, Vertical(nearestWorkArea))};
}

}  // namespace ui
