// Rules on entry texts and number conversion. All texts are CP932 byte strings; the functions
// hold no state and report failure through their result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace MyFunc {

// Unit words of length entries.
inline constexpr std::string_view kActualMm = "実寸mm";
inline constexpr std::string_view kDrawingMm = "図寸mm";
inline constexpr std::string_view kActualM = "実寸m";
inline constexpr std::string_view kActualFullM = "実寸ｍ";
inline constexpr std::string_view kDrawingM = "図寸m";
inline constexpr std::string_view kDrawingFullM = "図寸ｍ";
inline constexpr std::string_view kMm = "mm";
inline constexpr std::string_view kM = "m";
inline constexpr std::string_view kFullM = "ｍ";
inline constexpr std::string_view kFullWidthSpace = "　";

// Unit index of a length entry: 0 actual-size mm, 1 drawing-size mm, 2 actual-size m,
// 3 drawing-size m.
inline constexpr int kUnitCount = 4;

// Captions of the unit choices, by unit index.
inline constexpr std::string_view kUnitCaptions[kUnitCount] = {kActualMm, kDrawingMm, kActualFullM,
                                                               kDrawingFullM};

// What ComposeLengthEntry appends, by unit index: actual-size mm is the bare number, and
// actual-size metres is written as the full-width m alone.
inline constexpr std::string_view kUnitSuffixes[kUnitCount] = {std::string_view{}, kDrawingMm,
                                                               kFullM, kDrawingFullM};

// A translation unit built without the CP932 execution charset would hold other bytes here and
// silently disagree with the rest of the program. clang-tidy reads narrow literals as UTF-8 only.
#ifndef __clang_analyzer__
static_assert(kActualMm == "\x8E\xC0\x90\xA1mm" && kDrawingMm == "\x90\x7D\x90\xA1mm" &&
                  kActualFullM == "\x8E\xC0\x90\xA1\x82\x8D" && kFullM == "\x82\x8D" &&
                  kFullWidthSpace == "\x81\x40",
              "narrow literals must be compiled as CP932 (-fexec-charset=CP932)");
#endif

// Whether a byte opens a two-byte character: as CP932 reads text (0x81-0x9F, 0xE0-0xFC), and
// as the entry rules walk it, where 0x80 and 0xFD open a pair too.
bool IsCp932Lead(unsigned char c);
bool IsEntryLead(unsigned char c);

// The text without blanks, full-width spaces and control characters.
std::string NormaliseEntry(std::string_view text);

// The ASCII digits of the text, in order. Bytes inside double-byte characters never count.
std::string ExtractDigits(std::string_view text);

struct SplitLength {
  std::string NumberText;
  int UnitIndex;
};

// Splits a length entry into its number text (not normalised) and unit index 0 to 3.
SplitLength SplitLengthUnit(std::string_view entry);

// The text as typed followed by the suffix of the unit; nullopt when the text holds no ASCII
// digit or the unit index is out of range.
std::optional<std::string> ComposeLengthEntry(std::string_view text, int unitIndex);

// How a kind of value checks an entry before a list stores it.
enum class EntryRule {
  Length,      // a number with a unit: the text as typed and the unit's suffix
  Flatness,    // a real from 1e-10 to 1e10
  SplitCount,  // a plain decimal integer from 2 to 10000
  Digits,      // any text with an ASCII digit
};

// The entry as a list stores it under the rule, or nullopt when the rule refuses the text.
// Every rule but Length stores the text normalised; unitIndex counts for Length only.
std::optional<std::string> AcceptEntry(EntryRule rule, std::string_view text, int unitIndex);

// Decimal or hexadecimal ("$", "x", "X", "0x", "0X") integer; 0 when the text is not one.
std::int32_t TextToInt(std::string_view text);

// Decimal real with "." as the point whatever the locale, rounded to the nearest double; 0 when
// the text is not a number or its magnitude lies beyond the double range.
double TextToReal(std::string_view text);

}  // namespace MyFunc
