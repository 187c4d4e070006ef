// Texts as the program's files hold them, for the native and the Windows tests alike.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace testtext {

// Lines joined with CR LF after each, as the program writes its files.
inline std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string out;
  for (auto l : lines) {
    out.append(l);
    out.append("\r\n");
  }
  return out;
}

}  // namespace testtext
