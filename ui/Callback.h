// The one way the program hands the system a function to call back. An exception cannot unwind
// through user32 or comctl32 frames (the cross build unwinds with tables those frames lack): it
// would end the program and lose the run's settings. So every window procedure (a control's
// procedure put in place of its class's own included) and enumeration callback is one of the
// adapters below, made from a body that is an ordinary function; the adapter stops every
// exception at the boundary and gives the system a fallback. A handler cut short this way is as
// if it had not run to its end.
//
// The checked build (K318_CHECKED, the one the GUI tests drive) stops only the failures that the
// running machine brings, such as running out of memory: a programming error (a logic_error and
// its kin, a call of an empty function, a bad optional or variant access, a bad cast) ends the
// program where it is caught (std::abort: exit code 3, and no debugger is started, which under
// Wine would hold the process), so that the test that reached it fails there instead of going on
// with a handler silently cut short. A failed library assertion (_GLIBCXX_ASSERTIONS) aborts by
// itself.
#pragma once

#include <windows.h>

#if K318_CHECKED
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <variant>
#endif

namespace ui {

#if K318_CHECKED
// Ends the program on a programming error; returns for every other failure. Called inside a
// catch block.
inline void StopOnProgrammingError() noexcept {
  try {
    throw;
  } catch (const std::logic_error&) {
    std::abort();
  } catch (const std::bad_function_call&) {
    std::abort();
  } catch (const std::bad_optional_access&) {
    std::abort();
  } catch (const std::bad_variant_access&) {
    std::abort();
  } catch (const std::bad_cast&) {
    std::abort();
  } catch (const std::bad_typeid&) {
    std::abort();
  } catch (...) {
  }
}
#else
inline void StopOnProgrammingError() noexcept {}
#endif

// Runs body, giving fallback when it throws.
template <class R, class Body>
R Guarded(R fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    StopOnProgrammingError();
    return fallback;
  }
}

// Runs body to its end, or cuts it short when it throws.
template <class Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    StopOnProgrammingError();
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
