// TextToInt and TextToReal against plain reference parsers of the accepted forms. The real
// reference hands the validated text to glibc's strtod in the "C" locale, which rounds correctly
// (subnormals included); results are compared bit for bit, so the sign of a zero counts too.
#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "rules/MyFunc.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::size_t SkipWhile(std::string_view s, std::size_t i, bool (*pred)(char)) {
  while (i < s.size() && pred(s[i])) ++i;
  return i;
}

std::string_view StripZeros(std::string_view digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view{} : digits.substr(first);
}

// Blanks, an optional sign, then decimal digits or "$", "x", "X", "0x", "0X" and hex digits.
std::int32_t ReferenceInt(std::string_view s) {
  std::size_t i = SkipWhile(s, 0, [](char c) { return c == ' '; });
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::string_view body = s.substr(i);
  if (body.empty()) return 0;

  std::size_t prefix = 0;
  if (body[0] == '$' || body[0] == 'x' || body[0] == 'X') {
    prefix = 1;
  } else if (body.starts_with("0x") || body.starts_with("0X")) {
    prefix = 2;
  }
  if (prefix > 0) {
    const std::string_view hex = body.substr(prefix);
    if (hex.empty() || SkipWhile(hex, 0, IsHexDigit) != hex.size()) return 0;
    const std::string significant(StripZeros(hex));
    if (significant.size() > 8) return 0;
    if (significant.empty()) return 0;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::strtoul(significant.c_str(), nullptr, 16)));
  }

  if (SkipWhile(body, 0, IsDigit) != body.size()) return 0;
  // Range by the digit strings themselves, so no arithmetic can overflow first.
  const std::string_view digits = StripZeros(body);
  const std::string_view limit = negative ? "2147483648" : "2147483647";
  if (digits.size() > limit.size() || (digits.size() == limit.size() && digits > limit)) return 0;
  const long long value = digits.empty() ? 0 : std::atoll(std::string(digits).c_str());
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Blanks, an optional sign, digits with at most one point (at least one digit), then optionally
// "e" or "E", an optional sign and at least one digit.
double ReferenceReal(std::string_view s) {
  std::size_t i = SkipWhile(s, 0, [](char c) { return c == ' '; });
  const std::size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  std::size_t j = SkipWhile(s, i, IsDigit);
  digits += j - i;
  i = j;
  if (i < s.size() && s[i] == '.') {
    j = SkipWhile(s, ++i, IsDigit);
    digits += j - i;
    i = j;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    j = SkipWhile(s, i, IsDigit);
    if (j == i) return 0;
    i = j;
  }
  if (i != s.size()) return 0;

  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string form(s.substr(start));
  char* end = nullptr;
  errno = 0;
  const double value = strtod_l(form.c_str(), &end, c);
  FUZZ_CHECK(end == form.c_str() + form.size());
  if (errno == ERANGE && std::isinf(value)) return 0;  // beyond the double range
  return value;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int32_t integer = MyFunc::TextToInt(text);
  const std::int32_t expectedInt = ReferenceInt(text);
  if (integer != expectedInt) {
    std::fprintf(stderr, "TextToInt gave %d, expected %d\n", integer, expectedInt);
  }
  FUZZ_CHECK(integer == expectedInt);

  const double real = MyFunc::TextToReal(text);
  const double expectedReal = ReferenceReal(text);
  if (!SameBits(real, expectedReal)) {
    std::fprintf(stderr, "TextToReal gave %a, expected %a\n", real, expectedReal);
  }
  FUZZ_CHECK(SameBits(real, expectedReal));
  return 0;
}
