// The one place where text changes encoding: CP932 inside, UTF-16 at the W API, UTF-8 for paths.
#pragma once

#include <string>
#include <string_view>

namespace os {

std::wstring Cp932ToWide(std::string_view text);
std::string WideToCp932(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace os
