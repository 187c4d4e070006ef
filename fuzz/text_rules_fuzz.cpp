// The entry text rules on any bytes. The first byte picks a unit index (some out of range), the
// rest is the text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "rules/MyFunc.h"

namespace {

// The rules' own lead-byte tests; the core tests hold them against CP932 itself.
using MyFunc::IsCp932Lead;
using MyFunc::IsEntryLead;

// The characters of a text under a lead-byte test; a lead byte at the end stands alone.
std::vector<std::string_view> Walk(std::string_view text, bool (*isLead)(unsigned char)) {
  std::vector<std::string_view> chars;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n =
        isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    chars.push_back(text.substr(i, n));
    i += n;
  }
  return chars;
}

// True when a CP932 character of the text starts a unit mark, the way the unit search reads it.
bool HasUnitMark(std::string_view text) {
  static constexpr std::string_view kMarks[] = {"m", "ｍ", "実寸", "図寸"};
  std::size_t at = 0;
  for (std::string_view ch : Walk(text, IsCp932Lead)) {
    for (std::string_view mark : kMarks) {
      if (text.substr(at).starts_with(mark)) return true;
    }
    at += ch.size();
  }
  return false;
}

void CheckDigits(std::string_view text) {
  const std::string digits = MyFunc::ExtractDigits(text);
  for (char c : digits) FUZZ_CHECK(c >= '0' && c <= '9');
  // Digits count as one-byte characters only, never as the second byte of a pair.
  std::string expected;
  for (std::string_view ch : Walk(text, IsEntryLead)) {
    if (ch.size() == 1 && ch[0] >= '0' && ch[0] <= '9') expected += ch;
  }
  FUZZ_CHECK(digits == expected);
}

void CheckNormalise(std::string_view text) {
  const std::string normal = MyFunc::NormaliseEntry(text);
  for (std::string_view ch : Walk(normal, IsEntryLead)) {
    FUZZ_CHECK(ch.size() == 2 || static_cast<unsigned char>(ch[0]) > 0x20);
    FUZZ_CHECK(ch != "　");
  }
  FUZZ_CHECK(MyFunc::NormaliseEntry(normal) == normal);
  std::string expected;
  for (std::string_view ch : Walk(text, IsEntryLead)) {
    if (ch.size() == 2 ? ch != "　" : static_cast<unsigned char>(ch[0]) > 0x20) expected += ch;
  }
  FUZZ_CHECK(normal == expected);
  // Only whole blanks, controls and full-width spaces go, so no digit is lost or made.
  FUZZ_CHECK(MyFunc::ExtractDigits(normal) == MyFunc::ExtractDigits(text));
}

void CheckCompose(std::string_view text, int unit) {
  const std::optional<std::string> entry = MyFunc::ComposeLengthEntry(text, unit);
  const bool valid = !MyFunc::ExtractDigits(text).empty() &&
                     !MyFunc::NormaliseEntry(text).empty() && unit >= 0 &&
                     unit < MyFunc::kUnitCount;
  FUZZ_CHECK(entry.has_value() == valid);
  if (!entry) return;
  FUZZ_CHECK(*entry == std::string(text) + std::string(MyFunc::kUnitSuffixes[unit]));

  const MyFunc::SplitLength split = MyFunc::SplitLengthUnit(*entry);
  FUZZ_CHECK(split.UnitIndex >= 0 && split.UnitIndex < MyFunc::kUnitCount);
  FUZZ_CHECK(entry->starts_with(split.NumberText));
  // A text cut inside a character (a lead byte at its end) would swallow the suffix's first
  // byte, so the round trip holds for texts of whole characters only.
  const std::vector<std::string_view> chars = Walk(text, IsCp932Lead);
  const bool whole = chars.empty() || !IsCp932Lead(static_cast<unsigned char>(chars.back()[0])) ||
                     chars.back().size() == 2;
  if (whole && !HasUnitMark(text)) {
    FUZZ_CHECK(split.NumberText == text && split.UnitIndex == unit);
  }
}

// What a list stores of the text under each rule: a length as composed, any other entry with its
// blanks gone, a number the rule reads back within its range.
void CheckAccept(std::string_view text, int unit) {
  using enum MyFunc::EntryRule;
  FUZZ_CHECK(MyFunc::AcceptEntry(Length, text, unit) == MyFunc::ComposeLengthEntry(text, unit));
  const bool hasDigit = !MyFunc::ExtractDigits(text).empty();
  const std::optional<std::string> digits = MyFunc::AcceptEntry(Digits, text, unit);
  FUZZ_CHECK(digits.has_value() == hasDigit);
  if (digits) FUZZ_CHECK(*digits == MyFunc::NormaliseEntry(text));
  if (const auto flatness = MyFunc::AcceptEntry(Flatness, text, unit)) {
    FUZZ_CHECK(flatness == digits);
    const double v = MyFunc::TextToReal(*flatness);
    FUZZ_CHECK(v >= 1e-10 && v <= 1e10);
  }
  if (const auto count = MyFunc::AcceptEntry(SplitCount, text, unit)) {
    FUZZ_CHECK(count == digits);
    const std::int32_t v = MyFunc::TextToInt(*count);
    FUZZ_CHECK(v >= 2 && v <= 10000 && std::to_string(v) == *count);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int unit = data[0] % 7 - 1;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckDigits(text);
  CheckNormalise(text);
  CheckCompose(text, unit);
  CheckAccept(text, unit);
  const MyFunc::SplitLength split = MyFunc::SplitLengthUnit(text);
  FUZZ_CHECK(split.UnitIndex >= 0 && split.UnitIndex < MyFunc::kUnitCount);
  FUZZ_CHECK(text.starts_with(split.NumberText));
  return 0;
}
