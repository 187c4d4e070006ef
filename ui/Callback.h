// The one way the program hands the system a function to call back. An exception cannot unwind
// through user32 or comctl32 frames (the cross build unwinds with tables those frames lack): it
// would end the program and lose the run's settings. So every window procedure (a control's
// procedure put in place of its class's own included) and enumeration callback is one of the
// adapters below, made from a body that is an ordinary function; the adapter stops every
// exception at the boundary and gives the system a fallback. A handler cut short this way is as
// if it had not run to its end.
#pragma once

#include <windows.h>

namespace ui {

// Runs body, giving fallback when it throws.
template <class R, class Body>
R Guarded(R fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// Runs body to its end, or cuts it short when it throws.
template <class Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

// A window procedure: a message whose handler failed counts as handled.
template <LRESULT (*Body)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK WindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) noexcept {
  return Guarded<LRESULT>(0, [&] { return Body(h, msg, wp, lp); });
}

// An EnumWindows or EnumChildWindows callback: a failure ends the enumeration, which then
// returns FALSE, so that the caller can tell a count cut short from a whole one.
template <BOOL (*Body)(HWND, LPARAM)>
BOOL CALLBACK WindowEnumProc(HWND h, LPARAM lp) noexcept {
  return Guarded<BOOL>(FALSE, [&] { return Body(h, lp); });
}

// An EnumDisplayMonitors callback: likewise.
template <BOOL (*Body)(HMONITOR, HDC, LPRECT, LPARAM)>
BOOL CALLBACK MonitorEnumProc(HMONITOR m, HDC dc, LPRECT r, LPARAM lp) noexcept {
  return Guarded<BOOL>(FALSE, [&] { return Body(m, dc, r, lp); });
}

}  // namespace ui
