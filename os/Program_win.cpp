#include <windows.h>

#include "os/Program.h"
#include "os/Text.h"

namespace os {

Path ExecutablePath() {
  // The path may be longer than MAX_PATH: a truncated result fills the buffer, so grow it.
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return WideToUtf8(buf);
    }
    buf.resize(buf.size() * 2);
  }
}

}  // namespace os
