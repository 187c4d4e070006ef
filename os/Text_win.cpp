/*
 * Converts between byte encodings and UTF-16 through two helpers that call the Windows API twice,
 * first to measure, then to fill.
 */
#include <windows.h>

#include "os/Text.h"

namespace os {

namespace {
std::wstring ToWide(UINT codePage, std::string_view text) {
  // The API rejects a zero length, so empty text returns early.
  if (text.empty()) return {};
  // With an explicit length no terminator is counted: one kanji, three UTF-8 bytes, gives n = 1.
  int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string FromWide(UINT codePage, std::wstring_view text) {
  if (text.empty()) return {};
  // CP_UTF8 requires both last arguments null; under CP932 an unmappable character is replaced
  // without notice.
  int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}
}  // namespace

std::wstring Cp932ToWide(std::string_view text) { return ToWide(932, text); }
std::string WideToCp932(std::wstring_view text) { return FromWide(932, text); }
std::wstring Utf8ToWide(std::string_view text) { return ToWide(CP_UTF8, text); }
std::string WideToUtf8(std::wstring_view text) { return FromWide(CP_UTF8, text); }

}  // namespace os
