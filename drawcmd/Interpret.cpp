/*
 * Turns the texts of one parameter set into an ellipse description, or into the first error met.
 * Interpret works on a half-width copy of the texts, checks the two modes, then goes through
 * radii, angles, split count and tilt in that order, returning at the first bad one. ParseLength
 * and ParseAngle normalise a text and pass back either a number or the tail of a message, which
 * Interpret completes with the parameter's name and line. Plain numbers go through StrictReal,
 * which checks the syntax before the lenient converter sees the text. Nothing is kept between
 * calls.
 */
#include "drawcmd/Interpret.h"

#include <charconv>
#include <cmath>

#include "rules/MyFunc.h"

namespace k318draw {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A smaller arc has ends that a CAD program cannot tell apart, and it would read a full ellipse.
constexpr double kMinSweepDeg = 1e-6;

// Plain comparison also works for the negative char values that double-byte text can produce,
// where std::isdigit would need a cast first.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one point and at least one digit: the form minutes and seconds take.
bool IsUnsignedDecimal(std::string_view s) {
  // "5." and ".5" pass; an empty text and a lone "." fail for want of a digit, and "1.2.3" fails
  // at its second point. Signs and exponents are refused here, so callers strip them first.
  bool digit = false, point = false;
  for (char c : s) {
    if (IsDigit(c)) {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

// The whole text as one real number; TextToReal alone cannot tell "0" from "abc".
std::optional<double> StrictReal(std::string_view s) {
  // i marks the start of the mantissa and m its end. For "-1.5e3", i is 1 and m is 4, so "1.5" is
  // checked as the mantissa and "3" as the exponent. Words such as "inf" or "nan" fail the
  // mantissa check.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t m = i;
  while (m < s.size() && s[m] != 'e' && s[m] != 'E') ++m;
  if (!IsUnsignedDecimal(s.substr(i, m - i))) return std::nullopt;
  if (m < s.size()) {
    std::size_t e = m + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    // An exponent mark with no digits after it, as in "1e" or "1e+", is not a number.
    if (e == s.size()) return std::nullopt;
    for (std::size_t k = e; k < s.size(); ++k) {
      if (!IsDigit(s[k])) return std::nullopt;
    }
  }
  double v = MyFunc::TextToReal(s);
  // TextToReal gives 0 beyond the double range; a mantissa with a non-zero digit is no 0.
  if (v == 0) {
    // Only the mantissa counts: "0e5" is a true 0, while a 0 that came from "1e-999" is refused
    // because of its 1.
    for (std::size_t k = i; k < m; ++k) {
      if (s[k] >= '1' && s[k] <= '9') return std::nullopt;
    }
  }
  return v;
}

std::string Fail(std::string message) { return message; }

// The text with the full-width forms of ASCII characters (digits, signs, the point, letters such
// as the m of a unit, @ and *) as ASCII: the palette stores what the user typed, and an IME types
// them full-width. Other double-byte characters stay as they are.
std::string HalfWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // A lead byte at the very end has no partner, so it is copied alone and text[i + 1] is never
    // read past the text.
    if (!MyFunc::IsCp932Lead(lead) || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    char ascii = 0;
    // The full-width ranges run in ASCII order, so an offset is enough: 0x82 0x51 gives '0' + 2,
    // which is '2'.
    if (lead == 0x82 && trail >= 0x4F && trail <= 0x58) {
      ascii = static_cast<char>('0' + (trail - 0x4F));
    } else if (lead == 0x82 && trail >= 0x60 && trail <= 0x79) {
      ascii = static_cast<char>('A' + (trail - 0x60));
    } else if (lead == 0x82 && trail >= 0x81 && trail <= 0x9A) {
      ascii = static_cast<char>('a' + (trail - 0x81));
    } else if (lead == 0x81) {
      struct Sign {
        unsigned char trail;
        char ascii;
      };
      static constexpr Sign kSigns[] = {
          {.trail = 0x7B, .ascii = '+'}, {.trail = 0x7C, .ascii = '-'},
          {.trail = 0x44, .ascii = '.'}, {.trail = 0x97, .ascii = '@'},
          {.trail = 0x96, .ascii = '*'}, {.trail = 0x46, .ascii = ':'}};
      for (const Sign& sign : kSigns) {
        if (sign.trail == trail) ascii = sign.ascii;
      }
    }
    if (ascii) {
      out += ascii;
    } else {
      out.append(text.substr(i, 2));
    }
    // Steps over the trail byte as well. Otherwise it would be looked at as a character of its
    // own, and could even pass for a lead byte and pair up with the following character.
    ++i;
  }
  return out;
}

double NormaliseDeg(double deg) {
  // fmod keeps the sign of its first argument, so -90 stays -90 and becomes 270 below, while 450
  // gives 90. The result lies in [0, 360) for finite input.
  double r = std::fmod(deg, 360.0);
  if (r < 0) {
    // A hair below 0 comes to 360 only once rounded to a double. The 32-bit Windows build
    // computes in the x87's wider registers, where the sum stays below 360 until it is stored:
    // the store through volatile rounds it before the test.
    volatile double sum = r + 360.0;
    r = sum;
  }
  return r >= 360.0 ? 0.0 : r;
}

std::string Decimal(std::int32_t v) {
  // The longest value, "-2147483648", takes 11 characters, so to_chars cannot run out of room. It
  // writes no terminator, hence the length taken from r.ptr.
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

bool IsUnspecified(std::string_view text) {
  return text == Unit2z::kUnspecified || MyFunc::NormaliseEntry(text).empty();
}

std::optional<double> ParseScale(std::string_view text) {
  // "1:50" gives 50 and "2:1" gives 0.5. The text is not normalised here, so a blank beside the
  // colon makes it fail, and so does a second colon.
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  auto a = StrictReal(text.substr(0, colon));
  auto b = StrictReal(text.substr(colon + 1));
  if (!a || !b || !(*a > 0) || !(*b > 0)) return std::nullopt;
  double f = *b / *a;
  // Two valid numbers can still have a quotient that overflows or falls to 0, as with
  // "1e-200:1e200".
  if (!std::isfinite(f) || !(f > 0)) return std::nullopt;
  return f;
}

std::variant<double, std::string> ParseLength(std::string_view text, double scale) {
  MyFunc::SplitLength split = MyFunc::SplitLengthUnit(text);
  // SplitLengthUnit drops whatever follows the first unit word; only one unit word may follow.
  std::string tail = MyFunc::NormaliseEntry(text.substr(split.NumberText.size()));
  if (!tail.empty()) {
    bool oneWord = false;
    for (std::string_view w :
         {MyFunc::kActualMm, MyFunc::kDrawingMm, MyFunc::kActualM, MyFunc::kActualFullM,
          MyFunc::kDrawingM, MyFunc::kDrawingFullM, MyFunc::kMm, MyFunc::kM, MyFunc::kFullM}) {
      oneWord = oneWord || tail == w;
    }
    if (!oneWord) return Fail("is not a number followed by one unit");
  }
  std::optional<double> v = StrictReal(MyFunc::NormaliseEntry(split.NumberText));
  if (!v) return Fail("is not a number (with a unit)");
  if (!(*v > 0)) return Fail("must be greater than 0");
  // Indexed by UnitIndex, which must stay within 0 to 3: entries 2 and 3 convert metres to mm, and
  // 1 and 3 are the drawing-size units that also take the scale. With scale 50, a 2 under index 3
  // becomes 2 * 1000 * 50 = 100000 mm.
  static constexpr double kFactor[] = {1.0, 1.0, 1000.0, 1000.0};
  double mm = *v * kFactor[split.UnitIndex];
  if (split.UnitIndex == 1 || split.UnitIndex == 3) mm *= scale;
  // The number was in range, but the factors can push the product out of it, so both ends are
  // tested again.
  if (!std::isfinite(mm)) return Fail("is too large");
  if (!(mm > 0)) return Fail("is too small");
  return mm;
}

std::variant<double, std::string> ParseAngle(std::string_view text) {
  std::string n = MyFunc::NormaliseEntry(text);
  bool at = n.find('@') != std::string::npos;
  bool star = n.find('*') != std::string::npos;
  if (!at && !star) {
    std::optional<double> v = StrictReal(n);
    if (!v) return Fail("is not an angle in degrees");
    return *v;
  }
  if (at && star) return Fail("mixes the @ and * forms");
  const char mark = at ? '@' : '*';
  const char twoMarks[] = {mark, mark, '\0'};
  std::string_view s = n;
  double sign = 1.0;
  // The sign is taken from the text and applied to the finished sum. "-0@@30" therefore gives
  // -0.5; a sign left on the degrees would be lost with the 0.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    sign = s[0] == '-' ? -1.0 : 1.0;
    s.remove_prefix(1);
  }
  std::size_t p = s.find(twoMarks);
  if (p == std::string_view::npos) return Fail("is not of the form D@@M@S or D**M*S");
  std::string_view deg = s.substr(0, p), min = s.substr(p + 2), sec;
  // A third mark separates minutes from seconds. Any further mark stays inside sec and is refused
  // there as a non-digit.
  std::size_t q = min.find(mark);
  bool hasSec = q != std::string_view::npos;
  if (hasSec) {
    sec = min.substr(q + 1);
    min = min.substr(0, q);
  }
  auto isWhole = [](std::string_view t) { return t.find('.') == std::string_view::npos; };
  // Degrees must be whole because minutes always follow, and minutes only when seconds follow:
  // "12@@30.5" passes, "12@@30.5@10" does not.
  if (!IsUnsignedDecimal(deg) || !isWhole(deg) || !IsUnsignedDecimal(min) ||
      (hasSec && (!isWhole(min) || !IsUnsignedDecimal(sec)))) {
    return Fail("is not of the form D@@M@S or D**M*S (whole degrees and minutes)");
  }
  double d = MyFunc::TextToReal(deg), m = MyFunc::TextToReal(min);
  double sc = hasSec ? MyFunc::TextToReal(sec) : 0.0;
  if (!(m < 60) || !(sc < 60)) return Fail("has minutes or seconds of 60 or more");
  // "-12@@30@36" gives -(12 + 0.5 + 0.01) = -12.51.
  double v = sign * (d + m / 60.0 + sc / 3600.0);
  if (!std::isfinite(v)) return Fail("is too large");
  return v;
}

void SinCosDeg(double deg, double& s, double& c) {
  double r = NormaliseDeg(deg);
  // kPi is rounded, so std::sin at 180 degrees would give a tiny non-zero value. Exact comparison
  // works because multiples of 90 are exact doubles and fmod adds no rounding; -90 arrives here as
  // 270.
  if (r == 0) {
    s = 0, c = 1;
  } else if (r == 90) {
    s = 1, c = 0;
  } else if (r == 180) {
    s = 0, c = -1;
  } else if (r == 270) {
    s = -1, c = 0;
  } else {
    s = std::sin(r * kPi / 180.0);
    c = std::cos(r * kPi / 180.0);
  }
}

std::variant<Figure, Error> Interpret(const Unit2z::ParameterSet& asRead, double scale) {
  // Read in half-width; an error quotes the text as read.
  Unit2z::ParameterSet params = asRead;
  for (std::string* t : {&params.XRadius, &params.Flatness, &params.YRadius, &params.StartAngle,
                         &params.EndAngle, &params.ArcAngle, &params.SplitCount, &params.Tilt}) {
    *t = HalfWidth(*t);
  }
  auto error = [](int line, std::string_view text, std::string message) {
    return Error{line, std::string(text), std::move(message)};
  };
  if (params.RadiusMode != 0 && params.RadiusMode != 1) {
    return error(kLineRadiusMode, Decimal(asRead.RadiusMode),
                 "radius mode must be 0 (flatness) or 1 (Y radius)");
  }
  if (params.AngleMode != 0 && params.AngleMode != 1) {
    return error(kLineAngleMode, Decimal(asRead.AngleMode),
                 "angle mode must be 0 (end angle) or 1 (arc angle)");
  }

  Figure fig;
  if (IsUnspecified(params.XRadius)) {
    return error(kLineXRadius, asRead.XRadius, "X radius is not given");
  }
  auto x = ParseLength(params.XRadius, scale);
  if (auto* e = std::get_if<std::string>(&x))
    return error(kLineXRadius, asRead.XRadius, "X radius " + *e);
  fig.Rx = std::get<double>(x);
  // Stands when neither flatness nor Y radius is given, which makes a circle.
  fig.Ry = fig.Rx;

  if (params.RadiusMode == 0) {
    if (!IsUnspecified(params.Flatness)) {
      std::optional<double> f = StrictReal(MyFunc::NormaliseEntry(params.Flatness));
      if (!f) return error(kLineFlatness, asRead.Flatness, "flatness is not a number");
      if (!(*f > 0))
        return error(kLineFlatness, asRead.Flatness, "flatness must be greater than 0");
      fig.Ry = fig.Rx * *f;
      // Rx and the flatness are each valid by now, but their product can still overflow or fall to
      // 0.
      if (!std::isfinite(fig.Ry) || !(fig.Ry > 0)) {
        return error(kLineFlatness, asRead.Flatness, "flatness gives a Y radius out of range");
      }
    }
  } else if (!IsUnspecified(params.YRadius)) {
    auto y = ParseLength(params.YRadius, scale);
    if (auto* e = std::get_if<std::string>(&y)) {
      return error(kLineYRadius, asRead.YRadius, "Y radius " + *e);
    }
    fig.Ry = std::get<double>(y);
  }

  double start = 0;
  if (!IsUnspecified(params.StartAngle)) {
    auto a = ParseAngle(params.StartAngle);
    if (auto* e = std::get_if<std::string>(&a)) {
      return error(kLineStart, asRead.StartAngle, "start angle " + *e);
    }
    start = std::get<double>(a);
  }
  fig.StartDeg = NormaliseDeg(start);

  if (params.AngleMode == 0) {
    if (!IsUnspecified(params.EndAngle)) {
      auto a = ParseAngle(params.EndAngle);
      if (auto* e = std::get_if<std::string>(&a)) {
        return error(kLineEnd, asRead.EndAngle, "end angle " + *e);
      }
      // Wrapping the difference keeps the sweep counter-clockwise across 0: start 350 and end 10
      // give -340, which becomes 20.
      double sweep = NormaliseDeg(std::get<double>(a) - start);
      if (sweep > 0 && sweep < kMinSweepDeg) {
        return error(kLineEnd, asRead.EndAngle, "end angle is too close to the start angle");
      }
      fig.Full = sweep == 0;
      fig.SweepDeg = fig.Full ? 0 : sweep;
    }
  } else if (!IsUnspecified(params.ArcAngle)) {
    auto a = ParseAngle(params.ArcAngle);
    if (auto* e = std::get_if<std::string>(&a)) {
      return error(kLineArc, asRead.ArcAngle, "arc angle " + *e);
    }
    double arc = std::get<double>(a);
    if (std::fabs(arc) < kMinSweepDeg) {
      return error(kLineArc, asRead.ArcAngle, "arc angle 0 draws nothing");
    }
    // The arc is not passed through NormaliseDeg, since its sign is the direction: -90 would turn
    // into 270 and draw a different arc.
    fig.Full = std::fabs(arc) >= 360;
    fig.SweepDeg = fig.Full ? 0 : arc;
  }
  // Must come after both branches, as Full may keep its default when no end or arc is given. A
  // start angle is still parsed in that case, so a malformed one is reported even for a full
  // ellipse.
  if (fig.Full) fig.StartDeg = 0;

  if (!IsUnspecified(params.SplitCount)) {
    std::string n = MyFunc::NormaliseEntry(params.SplitCount);
    // Refuses signs, points and leading zeros, so "010" fails; "1" passes here and is caught by
    // the count < 2 test.
    bool plain = !n.empty() && n[0] != '0';
    for (char c : n) plain = plain && IsDigit(c);
    if (!plain) {
      return error(kLineSplit, asRead.SplitCount,
                   "split count must be a whole number of 2 or more");
    }
    // With no leading zero, six or more digits are at least 100000. Such a text is over the limit
    // without being converted, so its length can never overflow the integer.
    std::int32_t count = n.size() > 5 ? kMaxSplitCount + 1 : MyFunc::TextToInt(n);
    if (count < 2) {
      return error(kLineSplit, asRead.SplitCount,
                   "split count must be a whole number of 2 or more");
    }
    if (count > kMaxSplitCount) {
      return error(kLineSplit, asRead.SplitCount, "split count is above the limit of 10000");
    }
    fig.Copies = count;
  }

  if (!IsUnspecified(params.Tilt)) {
    auto a = ParseAngle(params.Tilt);
    if (auto* e = std::get_if<std::string>(&a)) return error(kLineTilt, asRead.Tilt, "tilt " + *e);
    // A tilt of -30 is stored as 330, the same rotation.
    fig.TiltDeg = NormaliseDeg(std::get<double>(a));
  }
  return fig;
}

}  // namespace k318draw
