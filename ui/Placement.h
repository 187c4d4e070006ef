// Where a window goes when the screen it was saved on is gone: portable, so that it is tested
// without a display.
#pragma once

#include <optional>
#include <span>

namespace ui {

// Screen pixels, right and bottom exclusive, as the system gives them.
struct ScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct ScreenPoint {
  int X = 0, Y = 0;
};

// The top-left corner a window whose rectangle is window moves to, or nullopt when it stays:
// a window that overlaps any monitor, even by a pixel, stays exactly where it is. One that
// overlaps none goes, with its size, into nearestWorkArea (the work area of the monitor nearest
// to it), whole where it fits and with its top-left corner in view where it does not.
std::optional<ScreenPoint> PositionOnScreen(const ScreenRect& window,
                                            std::span<const ScreenRect> monitors,
                                            const ScreenRect& nearestWorkArea);

}  // namespace ui
