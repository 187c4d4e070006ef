#include "rules/MyFunc.h"

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace MyFunc {

// The entry rules pair bytes by a lead-byte test wider than CP932's own: 0x80 and 0xFD open a
// pair too.
bool IsEntryLead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD); }

bool IsCp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

namespace {

// Bytes taken by the character at i: 2 for a lead byte with a partner, else 1.
std::size_t CharLength(std::string_view text, std::size_t i, bool (*isLead)(unsigned char)) {
  return isLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

// Leftmost occurrence of word that starts on a CP932 character boundary, so that a unit word is
// never found inside a double-byte character (many kanji have "m" as their second byte).
std::size_t FindAtCharBoundary(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i, IsCp932Lead)) {
    if (text.substr(i).starts_with(word)) return i;
  }
  return std::string_view::npos;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::size_t SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

// --- Exact conversion of tiny decimals -------------------------------------------------------
//
// Some libstdc++ versions report result_out_of_range for every result below DBL_MIN, subnormals
// included, and leave the value unset. Values that small are therefore rounded here, exactly,
// on every platform, with a little unsigned big-integer arithmetic.

// Little-endian 32-bit limbs without leading zero limbs; empty is zero.
using BigInt = std::vector<std::uint32_t>;

void MulAdd(BigInt& n, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (auto& limb : n) {
    const std::uint64_t t = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(t);
    carry = t >> 32;
  }
  if (carry != 0) n.push_back(static_cast<std::uint32_t>(carry));
}

void ShiftLeft(BigInt& n, unsigned bits) {
  if (n.empty()) return;
  const unsigned limbs = bits / 32, rest = bits % 32;
  if (rest != 0) {
    std::uint32_t carry = 0;
    for (auto& limb : n) {
      const std::uint32_t next = limb >> (32 - rest);
      limb = (limb << rest) | carry;
      carry = next;
    }
    if (carry != 0) n.push_back(carry);
  }
  n.insert(n.begin(), limbs, 0);
}

void ShiftRightOne(BigInt& n) {
  for (std::size_t i = 0; i < n.size(); ++i) {
    n[i] = (n[i] >> 1) | (i + 1 < n.size() ? n[i + 1] << 31 : 0);
  }
  if (!n.empty() && n.back() == 0) n.pop_back();
}

int Compare(const BigInt& a, const BigInt& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// a -= b, where a >= b.
void Subtract(BigInt& a, const BigInt& b) {
  std::int64_t borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::int64_t t = static_cast<std::int64_t>(a[i]) - borrow - (i < b.size() ? b[i] : 0);
    borrow = t < 0 ? 1 : 0;
    a[i] = static_cast<std::uint32_t>(t + (borrow << 32));
  }
  while (!a.empty() && a.back() == 0) a.pop_back();
}

BigInt FromDecimal(std::string_view digits) {
  BigInt n;
  for (std::size_t i = 0; i < digits.size();) {
    std::uint32_t chunk = 0, scale = 1;
    for (int k = 0; k < 9 && i < digits.size(); ++k, ++i) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digits[i] - '0');
      scale *= 10;
    }
    MulAdd(n, scale, chunk);
  }
  return n;
}

BigInt PowerOfFive(unsigned exponent) {
  BigInt n{1};
  for (; exponent >= 13; exponent -= 13) MulAdd(n, 1220703125u, 0);  // 5^13
  std::uint32_t rest = 1;
  while (exponent-- > 0) rest *= 5;
  MulAdd(n, rest, 0);
  return n;
}

constexpr int kSubnormalShift = 1074;  // the smallest subnormal is 2^-1074

// digits * 10^-scale rounded to a multiple of 2^-1074, half to even. Such multiples are exact
// doubles up to 2^-1021 (the bit pattern of the multiplier is the double itself); for values
// from there on the result is nullopt and the caller takes the ordinary path.
std::optional<double> RoundTiny(std::string_view digits, unsigned scale) {
  // digits * 2^1074 / (5^scale * 2^scale), with the powers of two cancelled.
  BigInt num = FromDecimal(digits);
  BigInt den = PowerOfFive(scale);
  if (scale <= kSubnormalShift) {
    ShiftLeft(num, kSubnormalShift - scale);
  } else {
    ShiftLeft(den, scale - kSubnormalShift);
  }
  BigInt step = den;
  ShiftLeft(step, 53);
  if (Compare(num, step) >= 0) return std::nullopt;

  std::uint64_t quotient = 0;
  for (int bit = 52; bit >= 0; --bit) {
    ShiftRightOne(step);
    if (Compare(num, step) >= 0) {
      Subtract(num, step);
      quotient |= std::uint64_t{1} << bit;
    }
  }
  ShiftLeft(num, 1);
  const int half = Compare(num, den);
  if (half > 0 || (half == 0 && (quotient & 1) != 0)) ++quotient;
  return std::bit_cast<double>(quotient);
}

// Significant digits kept. A double's halfway points need at most 768 of them, so a longer
// mantissa is cut here and a 1 appended in its place, which keeps it above any such point.
constexpr std::size_t kMaxDigits = 800;

}  // namespace

std::string NormaliseEntry(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(text, i, IsEntryLead);
    const std::string_view ch = text.substr(i, length);
    if (length == 2) {
      if (ch != kFullWidthSpace) result.append(ch);
    } else if (static_cast<unsigned char>(ch[0]) > 0x20) {
      result.append(ch);
    }
    i += length;
  }
  return result;
}

std::string ExtractDigits(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = CharLength(text, i, IsEntryLead);
    // A lead byte without a partner is no digit either, so length 1 suffices as the test.
    if (length == 1 && IsDigit(text[i])) result.push_back(text[i]);
    i += length;
  }
  return result;
}

SplitLength SplitLengthUnit(std::string_view entry) {
  struct Step {
    std::string_view word;
    int unit;
  };
  // Longer words first; each later match cuts further and overrides the unit.
  static constexpr Step kSteps[] = {
      {.word = kActualMm, .unit = 0}, {.word = kDrawingMm, .unit = 1},
      {.word = kActualM, .unit = 2},  {.word = kActualFullM, .unit = 2},
      {.word = kDrawingM, .unit = 3}, {.word = kDrawingFullM, .unit = 3},
      {.word = kMm, .unit = 0},       {.word = kM, .unit = 2},
      {.word = kFullM, .unit = 2},
  };
  std::string_view number = entry;
  int unit = 0;
  for (const Step& step : kSteps) {
    const std::size_t at = FindAtCharBoundary(number, step.word);
    if (at != std::string_view::npos) {
      number = number.substr(0, at);
      unit = step.unit;
    }
  }
  return {std::string(number), unit};
}

std::optional<std::string> ComposeLengthEntry(std::string_view text, int unitIndex) {
  if (ExtractDigits(text).empty()) return std::nullopt;
  if (NormaliseEntry(text).empty()) return std::nullopt;
  if (unitIndex < 0 || unitIndex >= kUnitCount) return std::nullopt;
  std::string entry(text);
  entry.append(kUnitSuffixes[unitIndex]);
  return entry;
}

std::optional<std::string> AcceptEntry(EntryRule rule, std::string_view text, int unitIndex) {
  if (rule == EntryRule::Length) return ComposeLengthEntry(text, unitIndex);
  if (ExtractDigits(text).empty()) return std::nullopt;
  std::string normal = NormaliseEntry(text);
  if (normal.empty()) return std::nullopt;
  if (rule == EntryRule::Flatness) {
    const double v = TextToReal(normal);
    if (!(v >= 1e-10 && v <= 1e10)) return std::nullopt;
  } else if (rule == EntryRule::SplitCount) {
    const std::int32_t v = TextToInt(normal);
    // Only the plain decimal spelling counts: no sign, leading zero, point or hex form.
    if (std::to_string(v) != normal || v < 2 || v > 10000) return std::nullopt;
  }
  return normal;
}

std::int32_t TextToInt(std::string_view text) {
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string_view body = text.substr(i);
  if (body.empty()) return 0;

  std::string_view hex;
  bool isHex = false;
  if (body[0] == '$' || body[0] == 'x' || body[0] == 'X') {
    hex = body.substr(1);
    isHex = true;
  } else if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
    hex = body.substr(2);
    isHex = true;
  }

  if (isHex) {
    // A 32-bit pattern: the sign is ignored, leading zeros are not significant.
    if (hex.empty()) return 0;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : hex) {
      const int digit = HexValue(c);
      if (digit < 0) return 0;
      if (significant > 0 || digit != 0) ++significant;
      if (significant > 8) return 0;
      value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(value);
  }

  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t value = 0;
  for (char c : body) {
    if (!IsDigit(c)) return 0;
    value = value * 10 + (c - '0');
    if (value > kLimit) return 0;
  }
  if (negative) value = -value;
  if (value >= kLimit) return 0;
  return static_cast<std::int32_t>(value);
}

double TextToReal(std::string_view text) {
  const std::size_t n = text.size();
  std::size_t i = SkipBlanks(text);
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The mantissa's digits without the point; value = digits * 10^(exponent - fractionDigits).
  std::string digits;
  std::int64_t fractionDigits = 0;
  while (i < n && IsDigit(text[i])) digits.push_back(text[i++]);
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && IsDigit(text[i])) {
      digits.push_back(text[i++]);
      ++fractionDigits;
    }
  }
  if (digits.empty()) return 0.0;

  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    if (i >= n || !IsDigit(text[i])) return 0.0;
    while (i < n && IsDigit(text[i])) {
      // Saturate: far beyond any double either way, and no overflow for absurd exponents.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (i != n) return 0.0;

  const double zero = negative ? -0.0 : 0.0;
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return zero;
  const std::size_t last = digits.find_last_not_of('0');

  // Canonical form: significant digits only, value = significant * 10^scaleExponent.
  std::string significant = digits.substr(first, last - first + 1);
  std::int64_t scaleExponent =
      exponent - fractionDigits + static_cast<std::int64_t>(digits.size() - 1 - last);
  if (significant.size() > kMaxDigits) {
    scaleExponent += static_cast<std::int64_t>(significant.size() - kMaxDigits - 1);
    significant.resize(kMaxDigits);
    significant.push_back('1');
  }
  // Decimal exponent of the leading digit: 10^leading <= value < 10^(leading + 1).
  const std::int64_t leading = scaleExponent + static_cast<std::int64_t>(significant.size()) - 1;

  if (leading > 308) return 0.0;    // beyond DBL_MAX
  if (leading < -324) return zero;  // below half the smallest subnormal
  if (leading <= -308) {
    // Near or below DBL_MIN; scaleExponent <= -308 here.
    if (auto tiny = RoundTiny(significant, static_cast<unsigned>(-scaleExponent))) {
      return negative ? -*tiny : *tiny;
    }
  }

  char exponentText[24];
  const auto written =
      std::to_chars(exponentText, exponentText + sizeof exponentText, scaleExponent);
  significant.push_back('e');
  significant.append(exponentText, written.ptr);
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(significant.data(), significant.data() + significant.size(), value);
  // Underflow was handled above, so a range error here is an overflow.
  if (error != std::errc{} || end != significant.data() + significant.size()) return 0.0;
  return negative ? -value : value;
}

}  // namespace MyFunc
