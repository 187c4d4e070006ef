#include "drawcmd/Output.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <utility>

namespace k318draw {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kPi = kTwoPi / 2;

double Radius(double r, const Figure& fig, int k) {
  return k == fig.Copies ? r : r * k / fig.Copies;
}

// The eccentric anomaly of the point at polar angle deg of an ellipse with radii a (along X) and
// b: the point is (a cos t, b sin t). Exact at the axes.
double ParamOfPolar(double deg, double a, double b) {
  double s, c;
  SinCosDeg(deg, s, c);
  double t = std::atan2(a * s, b * c);
  return t < 0 ? t + kTwoPi : t;
}

double WrapParam(double t) {
  t = std::fmod(t, kTwoPi);
  if (t < 0) t += kTwoPi;
  return t >= kTwoPi ? 0 : t;
}

void Append(std::string& out, std::string_view a) { out.append(a); }

}  // namespace

std::string Number(double v) {
  if (v == 0) return "0";
  // The fewest of 15 to 17 significant digits that read back exactly (17 always do). printf
  // rather than the shortest to_chars, whose tables would add a fifth to the Windows program;
  // the program never leaves the "C" locale, so the point is ".".
  char buf[64];
  int n = 0;
  for (int precision = 15; precision <= 17; ++precision) {
    n = std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    double back = 0;
    std::from_chars(buf, buf + n, back);
    if (back == v) break;
  }
  return std::string(buf, static_cast<std::size_t>(n));
}

void PointAt(const Figure& fig, int k, double deg, double& x, double& y) {
  double a = Radius(fig.Rx, fig, k), b = Radius(fig.Ry, fig, k);
  double t = ParamOfPolar(deg, a, b);
  double lx = a * std::cos(t), ly = b * std::sin(t);
  double s, c;
  SinCosDeg(deg, s, c);
  // Exact on the axes, where cos or sin of t is exactly 0 in theory.
  if (s == 0) ly = 0;
  if (c == 0) lx = 0;
  double ts, tc;
  SinCosDeg(fig.TiltDeg, ts, tc);
  x = lx * tc - ly * ts;
  y = lx * ts + ly * tc;
}

DxfEllipse ToDxf(const Figure& fig, int k) {
  double a = Radius(fig.Rx, fig, k), b = Radius(fig.Ry, fig, k);
  double ts, tc;
  SinCosDeg(fig.TiltDeg, ts, tc);
  DxfEllipse e;
  // DXF wants the major axis; when Y is longer it lies along the figure's Y axis, and the
  // parameter then counts from there: s = t - pi/2.
  bool yMajor = b > a;
  double major = yMajor ? b : a;
  e.Ratio = yMajor ? a / b : b / a;
  e.MajorX = yMajor ? -major * ts : major * tc;
  e.MajorY = yMajor ? major * tc : major * ts;
  if (fig.Full) {
    e.StartParam = 0;
    e.EndParam = kTwoPi;
    return e;
  }
  double shift = yMajor ? -kPi / 2 : 0;
  double from = fig.StartDeg, to = fig.StartDeg + fig.SweepDeg;
  // DXF always runs counter-clockwise: a clockwise arc is the same curve from its end.
  if (fig.SweepDeg < 0) std::swap(from, to);
  e.StartParam = WrapParam(ParamOfPolar(from, a, b) + shift);
  e.EndParam = WrapParam(ParamOfPolar(to, a, b) + shift);
  return e;
}

std::string MakeSvg(const Figure& fig) {
  double ts, tc;
  SinCosDeg(fig.TiltDeg, ts, tc);
  // Half the extent of the outermost ellipse along the world axes, plus a margin.
  double hw = std::hypot(fig.Rx * tc, fig.Ry * ts), hh = std::hypot(fig.Rx * ts, fig.Ry * tc);
  double margin = 0.05 * std::fmax(hw, hh);
  hw += margin;
  hh += margin;
  double stroke = 0.004 * std::fmax(hw, hh);

  std::string out;
  out.reserve(200 + 120 * static_cast<std::size_t>(fig.Copies));
  Append(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  Append(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(2 * hw) +
                  "mm\" height=\"" + Number(2 * hh) + "mm\" viewBox=\"" + Number(-hw) + " " +
                  Number(-hh) + " " + Number(2 * hw) + " " + Number(2 * hh) + "\">\n");
  // Y up inside the group, as in the CAD drawing: counter-clockwise stays counter-clockwise.
  Append(out, "<g transform=\"scale(1,-1)\" fill=\"none\" stroke=\"black\" stroke-width=\"" +
                  Number(stroke) + "\">\n");
  const std::string tilt = Number(fig.TiltDeg);
  for (int k = 1; k <= fig.Copies; ++k) {
    std::string rx = Number(Radius(fig.Rx, fig, k)), ry = Number(Radius(fig.Ry, fig, k));
    if (fig.Full) {
      Append(out, "<ellipse cx=\"0\" cy=\"0\" rx=\"" + rx + "\" ry=\"" + ry +
                      "\" transform=\"rotate(" + tilt + ")\"/>\n");
      continue;
    }
    double x1, y1, x2, y2;
    PointAt(fig, k, fig.StartDeg, x1, y1);
    PointAt(fig, k, fig.StartDeg + fig.SweepDeg, x2, y2);
    // Opposite points stay opposite under the polar-to-parameter map, so the polar sweep decides.
    const char* large = std::fabs(fig.SweepDeg) > 180 ? "1" : "0";
    const char* sweep = fig.SweepDeg > 0 ? "1" : "0";
    Append(out, "<path d=\"M " + Number(x1) + " " + Number(y1) + " A " + rx + " " + ry + " " +
                    tilt + " " + large + " " + sweep + " " + Number(x2) + " " + Number(y2) +
                    "\"/>\n");
  }
  Append(out, "</g>\n</svg>\n");
  return out;
}

std::string MakeDxf(const Figure& fig) {
  std::string out;
  out.reserve(300 + 260 * static_cast<std::size_t>(fig.Copies));
  auto group = [&out](int code, std::string_view value) {
    out += std::to_string(code);
    out += '\n';
    out.append(value);
    out += '\n';
  };
  auto hex = [](unsigned v) {
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
    for (char* p = buf; p != r.ptr; ++p) {
      if (*p >= 'a' && *p <= 'f') *p = static_cast<char>(*p - 'a' + 'A');
    }
    return std::string(buf, r.ptr);
  };
  // ELLIPSE needs at least the 2000 format; millimetres as the drawing unit.
  const unsigned firstHandle = 0x100;
  group(0, "SECTION");
  group(2, "HEADER");
  group(9, "$ACADVER");
  group(1, "AC1015");
  group(9, "$INSUNITS");
  group(70, "4");
  group(9, "$HANDSEED");
  group(5, hex(firstHandle + static_cast<unsigned>(fig.Copies)));
  group(0, "ENDSEC");
  group(0, "SECTION");
  group(2, "ENTITIES");
  for (int k = 1; k <= fig.Copies; ++k) {
    DxfEllipse e = ToDxf(fig, k);
    group(0, "ELLIPSE");
    group(5, hex(firstHandle + static_cast<unsigned>(k - 1)));
    group(100, "AcDbEntity");
    group(8, "0");
    group(100, "AcDbEllipse");
    group(10, "0");
    group(20, "0");
    group(30, "0");
    group(11, Number(e.MajorX));
    group(21, Number(e.MajorY));
    group(31, "0");
    group(210, "0");
    group(220, "0");
    group(230, "1");
    group(40, Number(e.Ratio));
    group(41, Number(e.StartParam));
    group(42, Number(e.EndParam));
  }
  group(0, "ENDSEC");
  group(0, "EOF");
  return out;
}

}  // namespace k318draw
