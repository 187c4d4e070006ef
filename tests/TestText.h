// Texts as the program's files hold them, for the native and the Windows tests alike.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace testtext {

// The placeholder that stands for "no value" in the combo boxes and the parameter file.
inline const std::string kU = "(無指定)";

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
