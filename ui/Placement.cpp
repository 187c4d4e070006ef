#include "ui/Placement.h"

#include <algorithm>

namespace ui {

namespace {

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// The start of a span of length size inside [low, high): as near to start as it may be, and at
// low when it is longer than the room.
int Fit(int start, int size, int low, int high) {
  return std::max(low, std::min(start, high - size));
}

}  // namespace

std::optional<ScreenPoint> PositionOnScreen(const ScreenRect& window,
                                            std::span<const ScreenRect> monitors,
                                            const ScreenRect& nearestWorkArea) {
  for (const ScreenRect& m : monitors) {
    if (Overlap(window, m)) return std::nullopt;
  }
  const ScreenRect& w = nearestWorkArea;
  return ScreenPoint{Fit(window.Left, window.Right - window.Left, w.Left, w.Right),
                     Fit(window.Top, window.Bottom - window.Top, w.Top, w.Bottom)};
}

}  // namespace ui
