/*
 * Pins down how typed entries are cleaned, cut into number and unit, composed again, read as
 * numbers and finally accepted or refused. Text is CP932 bytes, where the second byte of a
 * two-byte character can equal a blank, a digit or the letter m, so the functions have to step
 * character by character. Tables of cases run through MyFunc, and Show makes the bytes readable in
 * failure messages. ExactDecimal and Halve build decimal texts that lie exactly between two
 * doubles, which ExpectReals then compares bit by bit.
 */
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "rules/MyFunc.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace std::string_literals;

// CP932 bytes in readable form for failure messages.
std::string Show(std::string_view text) {
  std::string out = "'";
  // Bytes are taken unsigned: as a signed char 0x82 would be negative and c >> 4 no index into
  // kHex. The bytes 82 50 82 4F show as '\x82P\x82O'.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out + "'";
}

struct TextCase {
  std::string text;
  std::string expected;
};

// Controls here are the bytes below 0x20; 0x7F stays. An entry of nothing but blanks comes back
// empty.
TEST(NormaliseEntryTest, DropsBlanksFullWidthSpacesAndControlsOnly) {
  const TextCase cases[] = {
      {.text = " 1 0 ", .expected = "10"},
      {.text = "1　0", .expected = "10"},
      {.text = "\t1\r\n0\x1F", .expected = "10"},
      {.text = "a　 b", .expected = "ab"},
      {.text = "１０", .expected = "１０"},
      {.text = "　", .expected = ""},
      {.text = "   ", .expected = ""},
      {.text = "", .expected = ""},
      {.text = "\x7F", .expected = "\x7F"},
      // One-byte characters from 0x80 up stay; blanks around them go.
      {.text = "\xFE \xFF \xA0 \xDF ", .expected = "\xFE\xFF\xA0\xDF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text));
    EXPECT_EQ(MyFunc::NormaliseEntry(c.text), c.expected);
  }
}

// A lead byte and whatever follows it count as one character, and nothing inside it is dropped. In
// 82 81 40 the 82 takes the 81, which leaves 40 as a plain @; a search for the bytes 81 40 would
// wrongly remove them.
TEST(NormaliseEntryTest, KeepsPairsWholeWhateverTheirSecondByte) {
  const TextCase cases[] = {
      {.text = "\x81 ", .expected = "\x81 "},    // blank as second byte
      {.text = "\x81\t", .expected = "\x81\t"},  // control as second byte
      {.text = "\x80 5", .expected = "\x80 5"},  // 0x80 opens a pair here
      {.text = "\xFD 5", .expected = "\xFD 5"},  // so does 0xFD
      {.text = "\x82\x81\x40",
       .expected = "\x82\x81@"},  // 81 40 straddles two characters: no full-width space
      {.text = "1 \x81", .expected = "1\x81"},  // a lead byte at the end stands alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text));
    EXPECT_EQ(MyFunc::NormaliseEntry(c.text), c.expected);
  }
}

// The same lead bytes apply as in NormaliseEntry: 9F 31 32 gives just 2, because the 1 goes with
// the 9F.
TEST(ExtractDigitsTest, KeepsOnlyOneByteAsciiDigits) {
  // Some literals are split because a \x escape takes in every hex digit after it: "\x805" would
  // be one escape, not 0x80 and a 5.
  const TextCase cases[] = {
      {.text = "10@@20@30", .expected = "102030"},
      {.text = "x1y2", .expected = "12"},
      {.text = "", .expected = ""},
      {.text = "１０", .expected = ""},
      {.text = "1\x82\x4F"
               "2",
       .expected = "12"},  // full-width zero between ASCII digits
      {.text = "\x80"
               "5",
       .expected = ""},  // the 5 is the second byte of a pair
      {.text = "\xFD"
               "5",
       .expected = ""},
      {.text = "\x9F"
               "12",
       .expected = "2"},
      {.text = "\xE0"
               "12",
       .expected = "2"},
      {.text = "\xFE"
               "5\xFF"
               "6\xA0"
               "7\xDF"
               "8",
       .expected = "5678"},  // one-byte characters take nothing along
      {.text = "12\x81", .expected = "12"},
      {.text = "\x81", .expected = ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text));
    EXPECT_EQ(MyFunc::ExtractDigits(c.text), c.expected);
  }
}

struct SplitCase {
  std::string entry;
  std::string number;
  int unit;
};

void ExpectSplit(const SplitCase& c) {
  SCOPED_TRACE(Show(c.entry));
  const auto split = MyFunc::SplitLengthUnit(c.entry);
  EXPECT_EQ(split.NumberText, c.number) << Show(split.NumberText);
  EXPECT_EQ(split.UnitIndex, c.unit);
}

// The cut falls at the unit word and the rest is dropped: 図寸mm100 leaves an empty number. Text
// without a unit word comes back whole with unit 0. 5mm図寸mm gives 5 and unit 0, although 図寸mm
// follows the first mm. Blanks before the word stay in the number.
TEST(SplitLengthUnitTest, CutsAtUnitWordsLaterStepsWinning) {
  const SplitCase cases[] = {
      {.entry = "", .number = "", .unit = 0},
      {.entry = "100", .number = "100", .unit = 0},
      {.entry = "100mm", .number = "100", .unit = 0},
      {.entry = "100実寸mm", .number = "100", .unit = 0},
      {.entry = "100図寸mm", .number = "100", .unit = 1},
      {.entry = "100m", .number = "100", .unit = 2},
      {.entry = "100ｍ", .number = "100", .unit = 2},
      {.entry = "100実寸m", .number = "100", .unit = 2},
      {.entry = "100実寸ｍ", .number = "100", .unit = 2},
      {.entry = "100図寸m", .number = "100", .unit = 3},
      {.entry = "100図寸ｍ", .number = "100", .unit = 3},
      {.entry = "100 図寸ｍ", .number = "100 ", .unit = 3},
      {.entry = "図寸mm100", .number = "", .unit = 1},
      {.entry = "5mm図寸mm", .number = "5", .unit = 0},
      {.entry = "5図寸mm10mm", .number = "5", .unit = 1},
      {.entry = "(無指定)", .number = "(無指定)", .unit = 0},
  };
  for (const auto& c : cases) ExpectSplit(c);
}

// A plain byte search would fail here. 81 90 7D 90 A1 holds the bytes of 図寸 from its second byte
// on, but reads as 81 90, 7D, 90 A1, so just the mm after it counts and the unit is 0, not 1.
TEST(SplitLengthUnitTest, FindsWordsOnlyAtCp932CharacterBoundaries) {
  const SplitCase cases[] = {
      {.entry = "100\x83m", .number = "100\x83m", .unit = 0},  // "ノ" ends in the byte of "m"
      {.entry = "100\x83mm",
       .number = "100\x83m",
       .unit = 2},  // ... the real "m" after it still counts
      {.entry = "\x93\x82\x8D\x41",
       .number = "\x93\x82\x8D\x41",
       .unit = 0},  // bytes of "ｍ" across two characters
      {.entry = "\x81\x90\x7D\x90\xA1mm",
       .number = "\x81\x90\x7D\x90\xA1",
       .unit = 0},  // "図寸mm" from a second byte
      // 0x80 and 0xFD are one-byte characters in CP932, unlike in the entry walk.
      {.entry = "\x80m", .number = "\x80", .unit = 2},
      {.entry = "\xFDm", .number = "\xFD", .unit = 2},
  };
  for (const auto& c : cases) ExpectSplit(c);
}

// CP932 opens a two-byte character with 0x81-0x9F and 0xE0-0xFC; the entry rules' walk adds
// 0x80 and 0xFD, which CP932 reads as characters of their own.
TEST(LeadByteTest, Cp932LeadsAreTheCodePagesAndTheEntryWalkAddsTwo) {
  // An int counter, since an unsigned char would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto c = static_cast<unsigned char>(b);
    const bool cp932 = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(MyFunc::IsCp932Lead(c), cp932);
    EXPECT_EQ(MyFunc::IsEntryLead(c), cp932 || b == 0x80 || b == 0xFD);
#ifdef _WIN32
    // The system's code page 932: a lead byte takes the byte after it into one character, and
    // alone it is no character at all.
    const char pair[] = {static_cast<char>(c), '@'};
    // With no output buffer the call returns how many wide characters it would write: 1 if c takes
    // the @ along, 2 if they stand apart. The error flag is left out because some lead bytes have
    // no character assigned with @ and would fail the call.
    EXPECT_EQ(MultiByteToWideChar(932, 0, pair, 2, nullptr, 0) == 1, cp932);
    if (cp932) {
      // MB_ERR_INVALID_CHARS turns a lead byte without its second byte into a failure, which
      // returns 0.
      EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, pair, 1, nullptr, 0), 0);
    }
#endif
  }
}

// Full-width digits do not count, so １００ is refused like abc. Valid units run from 0 to 3; -1 and
// 4 lie just beyond each end.
TEST(ComposeLengthEntryTest, RejectsTextsWithoutAsciiDigitAndBadUnits) {
  struct Case {
    std::string text;
    int unit;
  };
  const Case cases[] = {
      {.text = "abc", .unit = 0},       {.text = "abc", .unit = 1},  {.text = "abc", .unit = 2},
      {.text = "abc", .unit = 3},       {.text = "", .unit = 0},     {.text = "１００", .unit = 0},
      {.text = "　", .unit = 1},        {.text = "100", .unit = -1}, {.text = "100", .unit = 4},
      {.text = "100", .unit = INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text) + " unit " + std::to_string(c.unit));
    EXPECT_EQ(MyFunc::ComposeLengthEntry(c.text, c.unit), std::nullopt);
  }
}

// The text is not cleaned: blanks stay. The suffix of unit 0 is empty, so 100 stays 100. Reading
// back need not give the unit passed in: 100図寸 with unit 2 becomes 100図寸ｍ, which splits as unit 3.
TEST(ComposeLengthEntryTest, AppendsSuffixToTextAsTyped) {
  struct Case {
    std::string text;
    int unit;
    std::string entry;
    // What SplitLengthUnit makes of the composed entry. Its own entry field stays empty in the
    // table; the loop supplies the composed text.
    SplitCase readBack;
  };
  // clang-format off
  const Case cases[] = {
      {.text = "100",     .unit = 0, .entry = "100",         .readBack = {.entry = "", .number = "100", .unit = 0}},
      {.text = "100",     .unit = 1, .entry = "100図寸mm",   .readBack = {.entry = "", .number = "100", .unit = 1}},
      {.text = "100",     .unit = 2, .entry = "100ｍ",       .readBack = {.entry = "", .number = "100", .unit = 2}},
      {.text = "100",     .unit = 3, .entry = "100図寸ｍ",   .readBack = {.entry = "", .number = "100", .unit = 3}},
      {.text = " 100 ",   .unit = 1, .entry = " 100 図寸mm", .readBack = {.entry = "", .number = " 100 ", .unit = 1}},
      {.text = "-5",      .unit = 0, .entry = "-5",          .readBack = {.entry = "", .number = "-5", .unit = 0}},
      // A unit word in the text itself stays and wins on reading back.
      {.text = "100mm",   .unit = 1, .entry = "100mm図寸mm", .readBack = {.entry = "", .number = "100", .unit = 0}},
      {.text = "100図寸", .unit = 2, .entry = "100図寸ｍ",   .readBack = {.entry = "", .number = "100", .unit = 3}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text) + " unit " + std::to_string(c.unit));
    const auto entry = MyFunc::ComposeLengthEntry(c.text, c.unit);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(*entry, c.entry) << Show(*entry);
    ExpectSplit({.entry = *entry, .number = c.readBack.number, .unit = c.readBack.unit});
  }
}

// Ties the captions, the suffixes and the words SplitLengthUnit looks for together: a unit changed
// in one has to match in the others.
TEST(UnitTablesTest, CaptionsAndSuffixesReadBackAsTheirUnit) {
  // The editor shows the captions; an entry ending in any of them, or in the suffix that
  // composing wrote, must select the same unit again.
  for (int unit = 0; unit < MyFunc::kUnitCount; ++unit) {
    SCOPED_TRACE(unit);
    ExpectSplit(
        {.entry = "7"s + std::string(MyFunc::kUnitCaptions[unit]), .number = "7", .unit = unit});
    ExpectSplit(
        {.entry = "7"s + std::string(MyFunc::kUnitSuffixes[unit]), .number = "7", .unit = unit});
  }
}

struct IntCase {
  std::string text;
  std::int32_t expected;
};

// The form is blanks, one optional sign, then digits up to the end of the text. Anything else
// gives 0, and so does a value outside 32 bits: 2147483648 is neither clamped nor wrapped. The
// result alone does not tell such a 0 from a typed one.
TEST(TextToIntTest, Decimal) {
  const IntCase cases[] = {
      {.text = "", .expected = 0},
      {.text = "12", .expected = 12},
      {.text = " 12", .expected = 12},
      {.text = "   +12", .expected = 12},
      {.text = "-12", .expected = -12},
      {.text = "012", .expected = 12},
      {.text = "0000000000000000000000012", .expected = 12},
      {.text = "-0", .expected = 0},
      {.text = "2147483647", .expected = INT32_MAX},
      {.text = "-2147483648", .expected = INT32_MIN},
      {.text = "2147483648", .expected = 0},
      {.text = "+2147483648", .expected = 0},
      {.text = "-2147483649", .expected = 0},
      {.text = "99999999999999999999999", .expected = 0},
      {.text = "12 ", .expected = 0},
      {.text = "1 2", .expected = 0},
      {.text = "1.0", .expected = 0},
      {.text = "\t12", .expected = 0},
      {.text = "- 12", .expected = 0},
      {.text = "+-12", .expected = 0},
      {.text = "   ", .expected = 0},
      {.text = "-", .expected = 0},
      {.text = "１２", .expected = 0},
      {.text = "12\0"s, .expected = 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text));
    EXPECT_EQ(MyFunc::TextToInt(c.text), c.expected);
  }
}

// The prefixes $, x and 0x, with x in either case, allow up to eight significant digits. The value
// is a bit pattern, so $80000000 is the smallest int and not an overflow as in decimal. The prefix
// has to match exactly: 00x10 and 0x$10 give 0.
TEST(TextToIntTest, HexadecimalIsA32BitPattern) {
  const IntCase cases[] = {
      {.text = "$10", .expected = 16},
      {.text = "0x10", .expected = 16},
      {.text = "0X10", .expected = 16},
      {.text = "x1F", .expected = 31},
      {.text = "X1f", .expected = 31},
      {.text = " $aBcD", .expected = 0xABCD},
      {.text = "$7FFFFFFF", .expected = INT32_MAX},
      {.text = "$80000000", .expected = INT32_MIN},
      {.text = "$FFFFFFFF", .expected = -1},
      {.text = "$0000000000FF", .expected = 255},  // leading zeros are not significant
      {.text = "$123456789", .expected = 0},       // nine significant digits
      {.text = "-$10", .expected = 16},            // the sign has no effect
      {.text = "+0x10", .expected = 16},
      {.text = "$", .expected = 0},
      {.text = "0x", .expected = 0},
      {.text = "x", .expected = 0},
      {.text = "$G", .expected = 0},
      {.text = "$10 ", .expected = 0},
      {.text = "$ 10", .expected = 0},
      {.text = "00x10", .expected = 0},
      {.text = "0x$10", .expected = 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text));
    EXPECT_EQ(MyFunc::TextToInt(c.text), c.expected);
  }
}

struct RealCase {
  std::string text;
  double expected;
};

// Compares bits because == takes 0.0 and -0.0 as equal. The sign of an expected zero in the tables
// therefore matters.
void ExpectReals(const std::vector<RealCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(Show(c.text.size() > 60 ? c.text.substr(0, 60) + "..." : c.text));
    const double value = MyFunc::TextToReal(c.text);
    // Exact: the result must be the nearest double, not one close to it.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(c.expected))
        << value << " instead of " << c.expected;
  }
}

// At least one digit is needed beside the point; the exponent is optional. It may have more digits
// than an int holds: 0 times any power is 0, and leading zeros in the exponent do not count.
TEST(TextToRealTest, AcceptedForm) {
  ExpectReals({
      {"0.5", 0.5},
      {".5", 0.5},
      {"5e-1", 0.5},
      {"5.", 5.0},
      {"+.5", 0.5},
      {"  -1.5", -1.5},
      {"1.5E3", 1500},
      {"5.e1", 50},
      {"1e+5", 1e5},
      {"0.1", 0.1},
      {"1e-10", 1e-10},
      {"1e10", 1e10},
      {"10000000000", 1e10},
      {"0", 0.0},
      {"0e99999999999", 0.0},
      {"1e0000000000000000000000001", 10},
  });
}

// The whole text has to fit the form: 1e and 0.5mm give 0, not the 1 and 0.5 at their front.
// std::strtod would also accept a leading tab, inf, nan and 0x10, so it is no drop-in replacement.
TEST(TextToRealTest, AnythingElseGivesZero) {
  ExpectReals({
      {"", 0},     {" ", 0},    {"-", 0},   {"+", 0},     {".", 0},     {"-.", 0},
      {"e5", 0},   {".e5", 0},  {"1e", 0},  {"1e+", 0},   {"1e+-5", 0}, {"1,5", 0},
      {"1.5.", 0}, {"1.5 ", 0}, {"\t1", 0}, {"- 1", 0},   {"++1", 0},   {"0x10", 0},
      {"inf", 0},  {"nan", 0},  {"1/2", 0}, {"0.5mm", 0}, {"１", 0},    {"1\0"s, 0},
  });
}

// 9007199254740993 is 2^53 + 1. Doubles are 2 apart there, so it lies midway between two of them.
// A 1 after 900 zeros lifts it off the tie, so late digits cannot just be cut off. In the cases
// with e901 and e-900 the zeros and the exponent cancel out; neither may be judged too large or
// too small by itself.
TEST(TextToRealTest, RoundsLongMantissasToNearest) {
  const std::string zeros(900, '0');
  ExpectReals({
      {"9007199254740993", 9007199254740992.0},  // a tie: to even
      {"9007199254740993." + zeros, 9007199254740992.0},
      {"9007199254740993." + zeros + "1", 9007199254740994.0},  // just above the tie
      {"0." + zeros + "1e901", 1.0},
      {"1" + zeros + "e-900", 1.0},
      {"0.1" + zeros, 0.1},
  });
}

// Overflow gives neither infinity nor the largest double but 0, and without the sign: -1e400
// expects +0, and the bit comparison would catch -0.
TEST(TextToRealTest, OverflowGivesZero) {
  ExpectReals({
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"-1.7976931348623157e308", -std::numeric_limits<double>::max()},
      {"1.7976931348623159e308", 0},  // rounds to infinity
      {"1e400", 0},
      {"-1e400", 0},
      {"1e99999999999999999999", 0},
  });
}

// Exact decimal of a double as digits times a power of ten.
struct Decimal {
  std::string digits;
  // Power of ten of the last digit: digits 25 and exponent -2 stand for 0.25, which Text writes as
  // 25e-2.
  int exponent;
  std::string Text() const { return digits + "e" + std::to_string(exponent); }
};

// For 0.5 the printed text is 5.000...e-01: without the point that is 801 digits with exponent -1
// - 800 = -801, and stripping 800 zeros gives 5 and -1. The value must not be negative, since a
// minus sign would move the first digit and the point away from positions 0 and 1.
Decimal ExactDecimal(double value) {
  // 800 digits hold these small doubles exactly.
  char buffer[900];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 800).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  Decimal d{std::string(text.substr(0, 1)) + std::string(text.substr(2, e - 2)),
            std::stoi(std::string(text.substr(e + 1))) - 800};
  // One digit has to stay, so that zero comes out as 0 and not as an empty text.
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  return d;
}

Decimal Halve(const Decimal& d) {  // d / 2 = (d * 5) / 10
  // One extra digit is enough: the largest step is 9 * 5 + 4 = 49, so the carry never exceeds 4.
  // Halving 5e-1 gives 5 * 5 = 25, digit 5 and carry 2, so 25e-2. The first digit may be 0, as 1
  // becomes 05.
  std::string digits(d.digits.size() + 1, '0');
  int carry = 0;
  for (std::size_t i = d.digits.size(); i-- > 0;) {
    const int t = (d.digits[i] - '0') * 5 + carry;
    digits[i + 1] = static_cast<char>('0' + t % 10);
    carry = t / 10;
  }
  digits[0] = static_cast<char>('0' + carry);
  return {digits, d.exponent - 1};
}

// Checks texts midway between the neighbouring values m and m + 1 and a hair to either side. m
// ends at 2^52 - 2, so that m + 1 is still subnormal and 2m + 1 stays below 2^53, where pattern
// and value run in step.
TEST(TextToRealTest, TinyValuesRoundToNearestSubnormal) {
  // m is the bit pattern; below 2^-1021 it is also the value in units of 2^-1074.
  std::vector<std::uint64_t> patterns = {
      0, 1, 2, 3, 12345, std::uint64_t{1} << 51, (std::uint64_t{1} << 52) - 2};
  // A fixed seed gives the same patterns in every run, so a failure can be repeated.
  std::uint64_t seed = 42;
  for (int i = 0; i < 50; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    patterns.push_back((seed >> 12) % ((std::uint64_t{1} << 52) - 1));
  }
  for (const std::uint64_t m : patterns) {
    SCOPED_TRACE(m);
    const double below = std::bit_cast<double>(m), above = std::bit_cast<double>(m + 1);
    // Half of 2m + 1 units is m + 1/2 units. For m = 2 the tie is 2.5 and goes to 2, for m = 3 it
    // is 3.5 and goes to 4, the even neighbour each time.
    const Decimal tie = Halve(ExactDecimal(std::bit_cast<double>(2 * m + 1)));
    std::string justBelow = tie.digits;
    justBelow.back() = static_cast<char>(justBelow.back() - 1);  // a tie ends in 5
    // In order: the tie; the same value with 100 more zeros; a 1 after those zeros, just above; a
    // final 4 and 100 nines instead of the 5, just below; and a negative value beyond the tie. The
    // exponent drops by one for each digit added, which keeps the size.
    ExpectReals({
        {tie.Text(), (m & 1) == 0 ? below : above},
        {tie.digits + std::string(100, '0') + "e" + std::to_string(tie.exponent - 100),
         (m & 1) == 0 ? below : above},
        {tie.digits + std::string(100, '0') + "1e" + std::to_string(tie.exponent - 101), above},
        {justBelow + std::string(100, '9') + "e" + std::to_string(tie.exponent - 100), below},
        {"-" + tie.digits + "1e" + std::to_string(tie.exponent - 1), -above},
    });
  }
}

// Covers the change from subnormal to normal: 0x000FFFFFFFFFFFFF is the largest subnormal,
// 0x0010000000000000 the smallest normal, and from 0x0020000000000000 on the spacing doubles.
TEST(TextToRealTest, ValuesAroundTheSmallestNormalsReadBackExactly) {
  std::vector<std::uint64_t> patterns = {1,
                                         0x000FFFFFFFFFFFFF,
                                         0x0010000000000000,
                                         0x0010000000000001,
                                         0x001FFFFFFFFFFFFF,
                                         0x0020000000000000,
                                         0x0020000000000001};
  std::uint64_t seed = 7;
  for (int i = 0; i < 50; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    patterns.push_back((seed >> 11) % 0x0030000000000000);
  }
  for (const std::uint64_t m : patterns) {
    SCOPED_TRACE(m);
    const double value = std::bit_cast<double>(m);
    char shortest[40];
    // Without a precision, to_chars writes the shortest text that reads back as the same double;
    // ExactDecimal adds the longest.
    const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
    ExpectReals({
        {std::string(shortest, end), value},
        {ExactDecimal(value).Text(), value},
    });
  }
}

// Half the smallest subnormal divides 0 from denorm_min. Unlike on overflow, a negative value that
// rounds to zero keeps its sign: -1e-400 gives -0.0.
TEST(TextToRealTest, FarBelowTheSmallestSubnormalGivesZero) {
  ExpectReals({
      {"2.4703282292062327e-324", 0.0},  // just below half the smallest subnormal
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"1e-99999999999999999999", 0.0},
  });
}

// What each rule stores of an entry, and what it refuses (nullopt).
TEST(AcceptEntryTest, EachRuleStoresItsFormOrRefuses) {
  using enum MyFunc::EntryRule;
  struct Case {
    MyFunc::EntryRule rule;
    std::string text;
    int unit;  // counts for Length only
    std::optional<std::string> stored;
  };
  // Limits count as inside: 1e-10 and 1e10, 2 and 10000 are stored. Outside Length, blanks go
  // before the check, so 1 0 is a split count of 10. That rule is stricter than TextToInt, which
  // reads 02, +5 and $10 as 2, 5 and 16.
  const Case cases[] = {
      // A length keeps the text as typed and appends its unit's suffix.
      {.rule = Length, .text = "100", .unit = 1, .stored = "100図寸mm"},
      {.rule = Length, .text = "100", .unit = 2, .stored = "100ｍ"},
      {.rule = Length, .text = "100", .unit = 0, .stored = "100"},
      {.rule = Length, .text = "7", .unit = 3, .stored = "7図寸ｍ"},
      {.rule = Length, .text = " 100 ", .unit = 1, .stored = " 100 図寸mm"},
      {.rule = Length, .text = "1 2", .unit = 0, .stored = "1 2"},
      {.rule = Length, .text = "100mm", .unit = 1, .stored = "100mm図寸mm"},
      {.rule = Length, .text = "0", .unit = 0, .stored = "0"},
      {.rule = Length, .text = "-5", .unit = 0, .stored = "-5"},
      {.rule = Length, .text = "abc", .unit = 1, .stored = std::nullopt},
      {.rule = Length, .text = "１００", .unit = 0, .stored = std::nullopt},
      {.rule = Length, .text = "", .unit = 0, .stored = std::nullopt},
      {.rule = Length, .text = "　", .unit = 1, .stored = std::nullopt},
      {.rule = Length, .text = "100", .unit = -1, .stored = std::nullopt},
      {.rule = Length, .text = "100", .unit = 4, .stored = std::nullopt},
      // A flatness is a real from 1e-10 to 1e10, stored without blanks.
      {.rule = Flatness, .text = "0.5", .unit = 0, .stored = "0.5"},
      {.rule = Flatness, .text = " 0. 5 ", .unit = 0, .stored = "0.5"},
      {.rule = Flatness, .text = ".5", .unit = 0, .stored = ".5"},
      {.rule = Flatness, .text = "1e-10", .unit = 0, .stored = "1e-10"},
      {.rule = Flatness, .text = "1e10", .unit = 0, .stored = "1e10"},
      {.rule = Flatness, .text = "10000000000", .unit = 0, .stored = "10000000000"},
      {.rule = Flatness, .text = "0.5", .unit = 7, .stored = "0.5"},
      {.rule = Flatness, .text = "0", .unit = 0, .stored = std::nullopt},
      {.rule = Flatness, .text = "-0.5", .unit = 0, .stored = std::nullopt},
      {.rule = Flatness, .text = "1e11", .unit = 0, .stored = std::nullopt},
      {.rule = Flatness, .text = "10000000001", .unit = 0, .stored = std::nullopt},
      {.rule = Flatness, .text = "9e-11", .unit = 0, .stored = std::nullopt},
      {.rule = Flatness, .text = "1,5", .unit = 0, .stored = std::nullopt},
      {.rule = Flatness, .text = "1/2", .unit = 0, .stored = std::nullopt},
      {.rule = Flatness, .text = "0.5mm", .unit = 0, .stored = std::nullopt},
      {.rule = Flatness, .text = "０．５", .unit = 0, .stored = std::nullopt},
      // A split count is a plain decimal from 2 to 10000.
      {.rule = SplitCount, .text = "2", .unit = 0, .stored = "2"},
      {.rule = SplitCount, .text = "10000", .unit = 0, .stored = "10000"},
      {.rule = SplitCount, .text = "1 0", .unit = 0, .stored = "10"},
      {.rule = SplitCount, .text = "1", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "0", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "10001", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "02", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "+5", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "5.0", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "$10", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "0x10", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "-3", .unit = 0, .stored = std::nullopt},
      {.rule = SplitCount, .text = "１０", .unit = 0, .stored = std::nullopt},
      // Angles and the tilt take any text with an ASCII digit, stored without blanks.
      {.rule = Digits, .text = "1 0", .unit = 0, .stored = "10"},
      {.rule = Digits, .text = " -4　5 ", .unit = 0, .stored = "-45"},
      {.rule = Digits, .text = "10@@20@30", .unit = 0, .stored = "10@@20@30"},
      {.rule = Digits, .text = "10**20*30", .unit = 0, .stored = "10**20*30"},
      {.rule = Digits, .text = "360", .unit = 0, .stored = "360"},
      {.rule = Digits, .text = "abc1", .unit = 0, .stored = "abc1"},
      {.rule = Digits, .text = "１０", .unit = 0, .stored = std::nullopt},
      {.rule = Digits, .text = "abc", .unit = 0, .stored = std::nullopt},
      {.rule = Digits, .text = "x", .unit = 0, .stored = std::nullopt},
      {.rule = Digits, .text = "", .unit = 0, .stored = std::nullopt},
      // A digit's byte as the second byte of a double-byte character is no digit.
      {.rule = Digits, .text = "\x81\x30", .unit = 0, .stored = std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.text) + " rule " + std::to_string(static_cast<int>(c.rule)) + " unit " +
                 std::to_string(c.unit));
    EXPECT_EQ(MyFunc::AcceptEntry(c.rule, c.text, c.unit), c.stored);
  }
}

}  // namespace
