// Where a window goes when the screen it was saved on is gone, and the arithmetic of window
// rectangles: portable, so that it is tested without a display.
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

// A window's rectangle is its position plus its size, and a stored position may lie anywhere in
// the int range: the system then adds the size in 32 bits, so that a window at the far end has
// its right or bottom edge wrapped round to the negative end. Every rectangle goes through these
// two, which never overflow: the size a span covers (high minus low, modulo 2^32: the true size
// whether or not the edge wrapped) and the far edge of a span, wrapped as the system wraps it.
int SpanOf(int low, int high);
int EndOf(int start, int size);

// The top-left corner nearest to at where a window of that size has its far edges inside the int
// range: the system keeps a window's rectangle in ints (Wine gives a window whose far edge would
// pass the range no width or height at all), so a window is never put further out than that.
ScreenPoint WithinRange(ScreenPoint at, int width, int height);

// The top-left corner a window whose rectangle is window moves to, or nullopt when it stays:
// a window that overlaps any monitor, even by a pixel, stays exactly where it is. One that
// overlaps none goes, with its size, into nearestWorkArea (the work area of the monitor nearest
// to it), whole where it fits and with its top-left corner in view where it does not. The window
// may lie anywhere in the int range, its far edges wrapped (see SpanOf).
std::optional<ScreenPoint> PositionOnScreen(const ScreenRect& window,
                                            std::span<const ScreenRect> monitors,
                                            const ScreenRect& nearestWorkArea);

}  // namespace ui
