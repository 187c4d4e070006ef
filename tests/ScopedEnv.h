// An environment variable set for as long as the guard lives, then put back as it was (removed
// when it was not set), for the native tests and the Windows tests alike. This process reads it
// through the C library, and the programs it starts meanwhile inherit it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

#include "os/Text.h"
#endif

namespace testenv {

class ScopedEnv {
 public:
  // name and value in UTF-8.
  ScopedEnv(std::string_view name, std::string_view value) : name_(name) {
#ifdef _WIN32
    if (const wchar_t* old = _wgetenv(os::Utf8ToWide(name_).c_str())) old_ = os::WideToUtf8(old);
#else
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
#endif
    Put(std::string(value).c_str());
  }
  ~ScopedEnv() { Put(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // nullptr removes the variable.
  void Put(const char* value) const {
#ifdef _WIN32
    // The C library keeps a copy of its own; the system's block is what a started program gets.
    const std::wstring name = os::Utf8ToWide(name_);
    const std::wstring wide = value ? os::Utf8ToWide(value) : std::wstring();
    _wputenv_s(name.c_str(), wide.c_str());
    SetEnvironmentVariableW(name.c_str(), value ? wide.c_str() : nullptr);
#else
    if (value) {
      ::setenv(name_.c_str(), value, 1);
    } else {
      ::unsetenv(name_.c_str());
    }
#endif
  }

  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace testenv
