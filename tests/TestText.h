// Texts as the program's files hold them, for the native and the Windows tests alike.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The lines of a text, each without the end that closes it (CR LF unless told otherwise); a last
// line without one counts too. The inverse of Lines; no file gives no lines.
inline std::vector<std::string> LinesOf(std::string_view text, std::string_view end = "\r\n") {
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < text.size();) {
    std::size_t stop = text.find(end, pos);
    if (stop == std::string_view::npos) stop = text.size();
    out.emplace_back(text.substr(pos, stop - pos));
    pos = stop + end.size();
  }
  return out;
}
inline std::vector<std::string> LinesOf(const std::string& text, std::string_view end = "\r\n") {
  return LinesOf(std::string_view(text), end);
}
inline std::vector<std::string> LinesOf(const char* text, std::string_view end = "\r\n") {
  return LinesOf(std::string_view(text), end);
}
inline std::vector<std::string> LinesOf(const std::optional<std::string>& file,
                                        std::string_view end = "\r\n") {
  return file ? LinesOf(std::string_view(*file), end) : std::vector<std::string>{};
}

}  // namespace testtext
