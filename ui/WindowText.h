// The window-text helpers the controls share: UTF-16 at the W API, CP932 kept byte for byte.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "os/Text.h"

namespace ui {

inline std::wstring W(std::string_view s) { return os::Cp932ToWide(s); }

inline std::wstring WindowTextW(HWND h) {
  int n = GetWindowTextLengthW(h);
  std::wstring w(static_cast<std::size_t>(n) + 1, L'\0');
  n = GetWindowTextW(h, w.data(), n + 1);
  w.resize(static_cast<std::size_t>(n));
  return w;
}

// Keeps the exact CP932 bytes a window was given, so that texts the user did not touch come
// back byte for byte even where CP932 and UTF-16 do not map one to one.
inline std::string CachedText(HWND h, const std::string& narrow, const std::wstring& wide) {
  std::wstring now = WindowTextW(h);
  return now == wide ? narrow : os::WideToCp932(now);
}

}  // namespace ui
