/*
 * Checks the way from parameter texts to a drawn ellipse in three stages: the parsers for one
 * angle, length or scale, then Interpret, which yields a Figure or an Error for a whole parameter
 * set, then the DXF and SVG text made from a Figure. The interpretation tests build their input
 * with Params and mostly unwrap the result with MustInterpret. The output tests fill a Figure by
 * hand, so a parsing failure does not disturb them. They read the written text back into numbers
 * and compare these with ToDxf, PointAt or angles worked out from the figure. No test leaves state
 * for another, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "drawcmd/Interpret.h"
#include "drawcmd/Output.h"
#include "tests/TestText.h"

namespace {

using k318draw::Figure;

constexpr double kPi = 3.14159265358979323846;
// Absolute tolerance, used for degrees, lengths and ratios alike. Values expected to come through
// without rounding are compared with EXPECT_EQ instead.
constexpr double kEps = 1e-9;

// A parameter set with every text the placeholder except those given, by kind 1 to 8.
Unit2z::ParameterSet Params(std::initializer_list<std::pair<int, std::string>> texts,
                            int radiusMode = 0, int angleMode = 0) {
  // The defaults go in first, so that the given texts and both modes are written over them. Kind n
  // is the text that Interpret reports as line n + 1.
  Unit2z::ParameterSet p;
  p.SetDefaults();
  for (const auto& [kind, text] : texts) p.Text(kind) = text;
  p.RadiusMode = radiusMode;
  p.AngleMode = angleMode;
  return p;
}

// Unwraps a result that should be a figure. GoogleTest's fatal assertions need a function
// returning void, so an error is recorded with ADD_FAILURE and an empty Figure returned; the
// caller's own checks then still run and may fail as well.
Figure MustInterpret(const Unit2z::ParameterSet& p, double scale = 1) {
  auto r = k318draw::Interpret(p, scale);
  if (auto* e = std::get_if<k318draw::Error>(&r)) {
    ADD_FAILURE() << "line " << e->LineNumber << ": " << e->Message;
    return {};
  }
  return std::get<Figure>(r);
}

// Minutes and seconds are added whatever the sign of d, so a negative angle is written with the
// minus outside: -Deg(10, 30) is -10.5, while Deg(-10, 30) would be -9.5.
double Deg(double d, double m = 0, double s = 0) { return d + m / 60 + s / 3600; }

// A doubled sign closes the degrees and a single one the minutes, so 10@@20@30 is 10 + 20/60 +
// 30/3600. The row -0**30 needs the sign taken from the text, since a degree value of -0 does not
// compare below zero. 400@@0 stays 400: reduction to one turn is not the parser's work.
TEST(ParseAngleTest, ReadsDegreesAndBothDmsForms) {
  const std::pair<const char*, double> cases[] = {
      {"45", 45},
      {"-45", -45},
      {"+90", 90},
      {".5", 0.5},
      {"1e1", 10},
      {" 1 0 ", 10},  // blanks go first, as in the palette's entries
      {"10@@20@30", Deg(10, 20, 30)},
      {"10**20*30", Deg(10, 20, 30)},
      {"10@@20", Deg(10, 20)},
      {"10**20", Deg(10, 20)},
      {"10@@0@0", 10},
      {"-10@@30", -Deg(10, 30)},  // the sign covers the whole angle
      {"-0**30", -0.5},
      {"10@@20.5", Deg(10, 20.5)},
      {"10@@20@30.5", Deg(10, 20, 30.5)},
      {"400@@0", 400},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    auto r = k318draw::ParseAngle(text);
    // The streamed text is evaluated only when the assertion fails. On success the variant holds a
    // double, and std::get<std::string> would throw.
    ASSERT_TRUE(std::holds_alternative<double>(r)) << std::get<std::string>(r);
    EXPECT_NEAR(std::get<double>(r), expected, 1e-12);
  }
}

// Rules the rows pin down: minutes and seconds stay below 60, a fraction may stand only in the
// last part, the two separator styles do not mix, and no part may be empty. Full-width digits are
// refused here although Interpret accepts them, so the change to ASCII has to happen before this
// parser is called.
TEST(ParseAngleTest, RefusesWhatIsNoAngle) {
  for (const char* text :
       {"abc",         "１０",    "1,5",       "10°",     "1e",           "-",         ".",
        "10@@",        "10@@20@", "@@20",      "10@20",   "10@@20*30",    "10**20@30", "10.5@@20",
        "10@@20.5@30", "10@@60",  "10@@20@60", "10@@-20", "10@@20@30@40", "5x"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(std::holds_alternative<std::string>(k318draw::ParseAngle(text)));
  }
}

// Without a unit the number is millimetres, and only 図寸 brings in the scale: 2図寸ｍ is 2 x 1000 x 50
// = 100000, while 2実寸ｍ stays 2000. The unit letter m is read in either width, even when the parser
// is called directly.
TEST(ParseLengthTest, UnitsAndDrawingScale) {
  const double scale = 50;
  const std::pair<const char*, double> cases[] = {
      {"100", 100},        {"100mm", 100},     {"100実寸mm", 100},    {"100図寸mm", 5000},
      {"2ｍ", 2000},       {"2m", 2000},       {"2実寸m", 2000},      {"2実寸ｍ", 2000},
      {"2図寸ｍ", 100000}, {"2図寸m", 100000}, {" 100 図寸mm", 5000}, {"1.5e2", 150},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    auto r = k318draw::ParseLength(text, scale);
    ASSERT_TRUE(std::holds_alternative<double>(r)) << std::get<std::string>(r);
    EXPECT_DOUBLE_EQ(std::get<double>(r), expected);
  }
}

// A length has to be above zero, finite, and followed by at most one known unit. The last check
// multiplies 1e300 by 1000 for metres and by 1e10 for the scale; 1e313 lies above the largest
// double, about 1.8e308, so the range has to be checked after the multiplication too.
TEST(ParseLengthTest, RefusesNonPositiveAndMalformed) {
  for (const char* text :
       {"0", "-5", "0図寸mm", "abc", "図寸mm", "100mmx", "5mm図寸mm", "1e400", "１００", "100cm"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(std::holds_alternative<std::string>(k318draw::ParseLength(text, 1)));
  }
  // Finite input that the scale pushes past the double range.
  EXPECT_TRUE(std::holds_alternative<std::string>(k318draw::ParseLength("1e300図寸ｍ", 1e10)));
}

// The result is the second number divided by the first: 1:50 gives 50 and 2:1 gives 0.5. A zero on
// either side is refused, which rules out both a division by zero and a scale that would shrink
// every length to nothing.
TEST(ParseScaleTest, ReadsRatios) {
  EXPECT_EQ(k318draw::ParseScale("1:50"), 50.0);
  EXPECT_EQ(k318draw::ParseScale("2:1"), 0.5);
  EXPECT_EQ(k318draw::ParseScale("1:0.5"), 0.5);
  for (const char* text : {"50", "1:0", "0:1", "-1:50", "1:abc", "1:50:2", ":50", ""}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(k318draw::ParseScale(text));
  }
}

// The X radius is the one text a figure cannot do without; ErrorsNameTheLineAndKeepTheTextAsRead
// shows the refusal when it is missing.
TEST(InterpretTest, PlaceholdersTakeDefaults) {
  Figure f = MustInterpret(Params({{1, "100"}}));
  EXPECT_EQ(f.Rx, 100);
  EXPECT_EQ(f.Ry, 100);  // flatness 1
  EXPECT_TRUE(f.Full);
  EXPECT_EQ(f.TiltDeg, 0);
  EXPECT_EQ(f.Copies, 1);
  // Y radius mode without a Y radius: a circle too. An empty text counts as not given.
  f = MustInterpret(Params({{1, "100"}, {3, ""}, {5, " "}}, 1, 0));
  EXPECT_EQ(f.Ry, 100);
  EXPECT_TRUE(f.Full);
}

TEST(InterpretTest, RadiusModes) {
  // Mode 0: flatness in force, a broken Y radius text is not looked at; mode 1 the other way.
  Figure f = MustInterpret(Params({{1, "100図寸mm"}, {2, "0.5"}, {3, "junk"}}, 0), 2);
  // The X radius takes the scale first and the flatness then applies to the result: 100 x 2 = 200,
  // and 200 x 0.5 = 100.
  EXPECT_DOUBLE_EQ(f.Rx, 200);
  EXPECT_DOUBLE_EQ(f.Ry, 100);
  // Each radius follows its own unit: the plain 100 ignores the scale of 50, while 3図寸mm becomes
  // 150.
  f = MustInterpret(Params({{1, "100"}, {2, "junk"}, {3, "3図寸mm"}}, 1), 50);
  EXPECT_DOUBLE_EQ(f.Rx, 100);
  EXPECT_DOUBLE_EQ(f.Ry, 150);
}

// The sweep is end minus start brought into one turn: 300 to 30 gives -270 + 360 = 90, and 120 to
// 30 gives 270. Ends in the same direction, such as 10 and 370, mean the full ellipse and not an
// arc of no length. The junk in text 6 shows that the arc angle is not read in this mode.
TEST(InterpretTest, EndAngleModeRunsCounterClockwiseFromStartToEnd) {
  struct Case {
    const char *start, *end;
    bool full;
    double startDeg, sweep;
  } cases[] = {
      {.start = "30", .end = "120", .full = false, .startDeg = 30, .sweep = 90},
      {.start = "300", .end = "30", .full = false, .startDeg = 300, .sweep = 90},
      {.start = "120", .end = "30", .full = false, .startDeg = 120, .sweep = 270},
      {.start = "-90", .end = "0", .full = false, .startDeg = 270, .sweep = 90},
      {.start = "10", .end = "370", .full = true, .startDeg = 0, .sweep = 0},
      {.start = "45", .end = "45", .full = true, .startDeg = 0, .sweep = 0},
      {.start = "45", .end = "(無指定)", .full = true, .startDeg = 0, .sweep = 0},
      {.start = "10@@30", .end = "10**30*0", .full = true, .startDeg = 0, .sweep = 0},
      {.start = "(無指定)", .end = "90", .full = false, .startDeg = 0, .sweep = 90},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " -> " + c.end);
    Figure f = MustInterpret(Params({{1, "10"}, {4, c.start}, {5, c.end}, {6, "junk"}}));
    EXPECT_EQ(f.Full, c.full);
    // For a full ellipse the start and sweep in the table are fillers and are not compared.
    if (!c.full) {
      EXPECT_NEAR(f.StartDeg, c.startDeg, kEps);
      EXPECT_NEAR(f.SweepDeg, c.sweep, kEps);
    }
  }
}

// Here the sign of the sweep is kept and gives the direction, negative being clockwise. From 360
// degrees up in either direction the figure is full, while 359.9 is still an arc. The end angle is
// not read in this mode, hence its junk.
TEST(InterpretTest, ArcAngleSignAndFullEllipse) {
  struct Case {
    const char* arc;
    bool full;
    double sweep;
  } cases[] = {
      {.arc = "90", .full = false, .sweep = 90},
      {.arc = "-90", .full = false, .sweep = -90},
      {.arc = "359.9", .full = false, .sweep = 359.9},
      {.arc = "-359.9", .full = false, .sweep = -359.9},
      {.arc = "360", .full = true, .sweep = 0},
      {.arc = "-360", .full = true, .sweep = 0},
      {.arc = "720", .full = true, .sweep = 0},
      {.arc = "(無指定)", .full = true, .sweep = 0},
      {.arc = "-10@@30", .full = false, .sweep = -10.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arc);
    Figure f = MustInterpret(Params({{1, "10"}, {4, "30"}, {5, "junk"}, {6, c.arc}}, 0, 1));
    EXPECT_EQ(f.Full, c.full);
    if (!c.full) {
      // The start stays where it was given for a clockwise arc too; swapping the ends for DXF is
      // left to ToDxf.
      EXPECT_EQ(f.StartDeg, 30);
      EXPECT_NEAR(f.SweepDeg, c.sweep, kEps);
    }
  }
}

// The tilt is reduced to one turn, so -30 becomes 330 and 390 becomes 30. With its blanks removed,
// "1 0 000" is 10000, the largest count accepted: 10001 is among the refused texts further down.
TEST(InterpretTest, TiltAndSplitCount) {
  const std::pair<const char*, double> tilts[] = {
      {"30", 30}, {"-30", 330}, {"390", 30}, {"10**30", 10.5}};
  for (const auto& [text, expected] : tilts) {
    SCOPED_TRACE(text);
    EXPECT_NEAR(MustInterpret(Params({{1, "10"}, {8, text}})).TiltDeg, expected, kEps);
  }
  EXPECT_EQ(MustInterpret(Params({{1, "10"}, {7, "3"}})).Copies, 3);
  EXPECT_EQ(MustInterpret(Params({{1, "10"}, {7, "1 0 000"}})).Copies, 10000);
}

TEST(InterpretTest, ErrorsNameTheLineAndKeepTheTextAsRead) {
  // clang-format off
  struct Case {
    Unit2z::ParameterSet params;
    int line;
    std::string text;
  } cases[] = {
      {.params = Params({}),                                         .line = 2,  .text = "(無指定)"},
      {.params = Params({{1, " abc "}}),                             .line = 2,  .text = " abc "},
      {.params = Params({{1, "-5"}}),                                .line = 2,  .text = "-5"},
      {.params = Params({{1, "0"}}),                                 .line = 2,  .text = "0"},
      {.params = Params({{1, "10"}, {2, "0"}}),                      .line = 3,  .text = "0"},
      {.params = Params({{1, "10"}, {2, "1/2"}}),                    .line = 3,  .text = "1/2"},
      {.params = Params({{1, "10"}, {3, "-1"}}, 1),                  .line = 4,  .text = "-1"},
      {.params = Params({{1, "10"}, {4, "10@@70"}}),                 .line = 5,  .text = "10@@70"},
      {.params = Params({{1, "10"}, {5, "x"}}),                      .line = 6,  .text = "x"},
      {.params = Params({{1, "10"}, {4, "5"}, {5, "5.0000000001"}}), .line = 6,  .text = "5.0000000001"},
      {.params = Params({{1, "10"}, {6, "0"}}, 0, 1),                .line = 7,  .text = "0"},
      {.params = Params({{1, "10"}, {6, "-0.0"}}, 0, 1),             .line = 7,  .text = "-0.0"},
      {.params = Params({{1, "10"}, {7, "1"}}),                      .line = 8,  .text = "1"},
      {.params = Params({{1, "10"}, {7, "02"}}),                     .line = 8,  .text = "02"},
      {.params = Params({{1, "10"}, {7, "2.0"}}),                    .line = 8,  .text = "2.0"},
      {.params = Params({{1, "10"}, {7, "-3"}}),                     .line = 8,  .text = "-3"},
      {.params = Params({{1, "10"}, {7, "１．５"}}),                 .line = 8,  .text = "１．５"},
      {.params = Params({{1, "10"}, {7, "10001"}}),                  .line = 8,  .text = "10001"},
      {.params = Params({{1, "10"}, {7, "99999999999999999999"}}),   .line = 8,  .text = "99999999999999999999"},
      {.params = Params({{1, "10"}, {8, "abc"}}),                    .line = 9,  .text = "abc"},
      {.params = Params({{1, "10"}}, 2, 0),                          .line = 10, .text = "2"},
      {.params = Params({{1, "10"}}, 0, -1),                         .line = 11, .text = "-1"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = k318draw::Interpret(c.params, 1);
    ASSERT_TRUE(std::holds_alternative<k318draw::Error>(r));
    const auto& e = std::get<k318draw::Error>(r);
    EXPECT_EQ(e.LineNumber, c.line);
    // The text comes back with its blanks, as " abc " shows, so it must be kept from before any
    // clean-up for parsing.
    EXPECT_EQ(e.Text, c.text);
    EXPECT_FALSE(e.Message.empty());
  }
}

// The point that a DXF reader computes from the entity at parameter t.
void DxfPoint(const k318draw::DxfEllipse& e, double t, double& x, double& y) {
  // Minor axis: the major one turned a quarter counter-clockwise, scaled by the ratio.
  x = std::cos(t) * e.MajorX - std::sin(t) * e.Ratio * e.MajorY;
  // With the major axis (0, 100), ratio 0.5 and t = 3 pi / 2, x is 1 x 0.5 x 100 = 50 and y is 0:
  // the end of the shorter axis on the positive X side.
  y = std::cos(t) * e.MajorY + std::sin(t) * e.Ratio * e.MajorX;
}

// atan2 gives -180 to 180; negative results move up a turn, so -90 is returned as 270.
double PolarDeg(double x, double y) {
  double d = std::atan2(y, x) * 180 / kPi;
  return d < 0 ? d + 360 : d;
}

// Compares directions across the wrap: 359.9 and 0.1 differ by 359.8, and the smaller of that and
// its rest to 360 is 0.2. The arguments may lie outside one turn, as start plus sweep plus tilt
// does in some rows.
double AngleGap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::fmin(d, 360 - d);
}

// The palette stores what was typed, and an IME types digits, signs and unit letters full-width.
TEST(InterpretTest, FullWidthDigitsSignsAndUnitLettersReadAsTheirAsciiForms) {
  // Read at scale 2, the radii are 50 x 2 = 100 and half of that. The start of -10.5 degrees is
  // reduced to 349.5, and the sweep up to 90 is 100.5.
  Figure f = MustInterpret(Params({{1, "５０図寸ｍｍ"},
                                   {2, "０．５"},
                                   {4, "－１０＠＠３０"},
                                   {5, "＋９０"},
                                   {7, "３"},
                                   {8, "１０＊＊２０＊３０"}}),
                           2);
  EXPECT_NEAR(f.Rx, 100, kEps);
  EXPECT_NEAR(f.Ry, 50, kEps);
  EXPECT_NEAR(f.StartDeg, 360 - Deg(10, 30), kEps);
  EXPECT_NEAR(f.SweepDeg, 90 + Deg(10, 30), kEps);
  EXPECT_EQ(f.Copies, 3);
  EXPECT_NEAR(f.TiltDeg, Deg(10, 20, 30), kEps);
  // Metres are metres in either width, millimetres in either width are millimetres.
  EXPECT_NEAR(MustInterpret(Params({{1, "２ｍ"}})).Rx, 2000, kEps);
  // A unit of two full-width letters must not be taken for metres by its first or last letter,
  // which would give 2000.
  EXPECT_NEAR(MustInterpret(Params({{1, "２ｍｍ"}})).Rx, 2, kEps);
  EXPECT_NEAR(MustInterpret(Params({{1, "1"}, {3, "１．５実寸ｍ"}}, 1)).Ry, 1500, kEps);
  // A text that is no number in any width is refused as read.
  auto r = k318draw::Interpret(Params({{1, "５ｘ"}}), 1);
  ASSERT_TRUE(std::holds_alternative<k318draw::Error>(r));
  // The error carries the full-width text, not the ASCII form it was changed to for reading.
  EXPECT_EQ(std::get<k318draw::Error>(r).Text, "５ｘ");
}

// The rows cover either axis as the longer one, a circle, both directions and sweeps beyond half a
// turn. In the 100 by 1 row the polar angles 89 and 91 correspond to parameters of about 89.99 and
// 90.01 degrees, so taking one for the other shows clearly.
TEST(DxfTest, ArcEndsLieAtTheGivenPolarAnglesAfterTilt) {
  struct Case {
    double rx, ry, tilt, start, sweep;
  } cases[] = {
      {.rx = 100, .ry = 50, .tilt = 0, .start = 0, .sweep = 90},
      {.rx = 100, .ry = 50, .tilt = 0, .start = 45, .sweep = 90},
      {.rx = 100, .ry = 50, .tilt = 30, .start = 45, .sweep = -120},
      {.rx = 50, .ry = 100, .tilt = 0, .start = 0, .sweep = 90},
      {.rx = 50, .ry = 100, .tilt = 20, .start = 200, .sweep = 300},
      {.rx = 50, .ry = 100, .tilt = 300, .start = 10, .sweep = -350},
      {.rx = 70, .ry = 70, .tilt = 45, .start = 90, .sweep = 180},
      {.rx = 100, .ry = 1, .tilt = 0, .start = 89, .sweep = 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rx << " " << c.ry << " tilt " << c.tilt << " start "
                                    << c.start << " sweep " << c.sweep);
    Figure f;
    f.Rx = c.rx, f.Ry = c.ry, f.TiltDeg = c.tilt, f.Full = false, f.StartDeg = c.start,
    f.SweepDeg = c.sweep;
    k318draw::DxfEllipse e = k318draw::ToDxf(f, 1);
    EXPECT_NEAR(std::hypot(e.MajorX, e.MajorY), std::fmax(c.rx, c.ry), kEps);
    EXPECT_NEAR(e.Ratio, std::fmin(c.rx, c.ry) / std::fmax(c.rx, c.ry), kEps);
    // DXF runs counter-clockwise, so a clockwise arc starts at its end.
    double from = c.sweep > 0 ? c.start : c.start + c.sweep;
    // For start 45 and sweep -120 the entity runs from -75 to 45, the same curve drawn the other
    // way.
    double to = c.sweep > 0 ? c.start + c.sweep : c.start;
    double x, y;
    DxfPoint(e, e.StartParam, x, y);
    // The tolerance is wider than kEps because on the 100 by 1 ellipse the polar angle near 90
    // degrees moves about 100 times as fast as the parameter, which magnifies rounding.
    EXPECT_NEAR(AngleGap(PolarDeg(x, y), from + c.tilt), 0, 1e-7);
    DxfPoint(e, e.EndParam, x, y);
    EXPECT_NEAR(AngleGap(PolarDeg(x, y), to + c.tilt), 0, 1e-7);
    // The counter-clockwise span in the parameter covers as much of the curve as the sweep.
    double span = std::fmod(e.EndParam - e.StartParam + 4 * kPi, 2 * kPi);
    // Half a turn in polar angle is half a turn in the parameter on any ellipse, so both spans
    // must fall on the same side of it even where their values differ. Adding 4 pi keeps the
    // dividend of fmod positive when the end parameter is below the start.
    EXPECT_EQ(span > kPi, std::fabs(c.sweep) > 180);
  }
}

TEST(DxfTest, ParameterIsEccentricAnomalyNotPolarAngle) {
  Figure f;
  f.Rx = 100, f.Ry = 50, f.Full = false, f.StartDeg = 45, f.SweepDeg = 45;
  k318draw::DxfEllipse e = k318draw::ToDxf(f, 1);
  EXPECT_NEAR(e.StartParam, std::atan(2.0), 1e-12);  // the point (x, x) has tan t = 2
  EXPECT_NEAR(e.EndParam, kPi / 2, 1e-12);
  // Y longer: the major axis runs along Y and the parameter counts from there.
  f.Rx = 50, f.Ry = 100, f.StartDeg = 0, f.SweepDeg = 90;
  e = k318draw::ToDxf(f, 1);
  // Exact on purpose: the cosine of 90 degrees computed in doubles is about 6e-17, so an axis
  // direction worked out that way would not give 0.
  EXPECT_EQ(e.MajorX, 0);
  EXPECT_EQ(e.MajorY, 100);
  EXPECT_EQ(e.Ratio, 0.5);
  // Parameter 0 is now the point (0, 100). Polar angle 0 is the point (50, 0), a quarter turn
  // before it, hence 3 pi / 2; polar angle 90 is the axis end itself. The end parameter may
  // therefore be smaller than the start.
  EXPECT_NEAR(e.StartParam, 3 * kPi / 2, 1e-12);
  EXPECT_NEAR(e.EndParam, 0, 1e-12);
}

// A DXF file as its group code and value pairs.
std::vector<std::pair<int, std::string>> Groups(const std::string& dxf) {
  EXPECT_TRUE(dxf.empty() || dxf.back() == '\n') << "last line without LF";
  // Lines are split at LF alone, so a CR in the file would stay in the values and break
  // comparisons such as the one with "SECTION".
  const std::vector<std::string> lines = testtext::LinesOf(dxf, "\n");
  EXPECT_EQ(lines.size() % 2, 0u);
  std::vector<std::pair<int, std::string>> groups;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    groups.emplace_back(std::stoi(lines[i]), lines[i + 1]);
  }
  return groups;
}

double ToDouble(const std::string& s) {
  double v = 0;
  // from_chars ignores the locale and takes neither leading blanks nor a plus sign. The end
  // pointer is checked as well, because "1,5" would otherwise pass as 1.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == s.data() + s.size()) << s;
  return v;
}

TEST(DxfTest, FileHoldsOneEllipseEntityPerCopy) {
  Figure f;
  f.Rx = 90, f.Ry = 30, f.TiltDeg = 30, f.Full = false, f.StartDeg = 10, f.SweepDeg = -100;
  f.Copies = 3;
  auto g = Groups(k318draw::MakeDxf(f));
  ASSERT_GE(g.size(), 4u);
  EXPECT_EQ(g.front(), (std::pair<int, std::string>{0, "SECTION"}));
  EXPECT_EQ(g.back(), (std::pair<int, std::string>{0, "EOF"}));
  bool version = false;
  // A header variable is a pair of groups, the name and then its value, so the version is looked
  // for in two neighbouring entries.
  for (std::size_t i = 0; i + 1 < g.size(); ++i) {
    version = version || (g[i].second == "$ACADVER" && g[i + 1].second == "AC1015");
  }
  EXPECT_TRUE(version);

  int k = 0;
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i] != std::pair<int, std::string>{0, "ELLIPSE"}) continue;
    // k counts the entities and is also the copy number given to ToDxf, so the copies must be
    // written from the smallest to the largest: major radii 30, 60, 90.
    ++k;
    k318draw::DxfEllipse want = k318draw::ToDxf(f, k);
    std::map<int, double> v;
    for (std::size_t j = i + 1; j < g.size() && g[j].first != 0; ++j) {
      if (g[j].first >= 10 && g[j].first != 100) v[g[j].first] = ToDouble(g[j].second);
    }
    EXPECT_EQ(v[10], 0);
    EXPECT_EQ(v[20], 0);
    EXPECT_EQ(v[230], 1);
    // Values read back exactly; copy k has k/3 of the radii.
    EXPECT_EQ(v[11], want.MajorX);
    EXPECT_EQ(v[21], want.MajorY);
    EXPECT_NEAR(std::hypot(v[11], v[21]), 90.0 * k / 3, 1e-9);
    EXPECT_EQ(v[40], want.Ratio);
    EXPECT_EQ(v[41], want.StartParam);
    EXPECT_EQ(v[42], want.EndParam);
  }
  EXPECT_EQ(k, 3);

  // The start and sweep of the arc are still set in f; Full has to override them and give the
  // parameters 0 to 2 pi.
  f.Full = true;
  f.Copies = 1;
  g = Groups(k318draw::MakeDxf(f));
  std::map<int, std::string> v;
  // A later group replaces an earlier one of the same code, so with several copies just the last
  // entity's values would remain.
  for (const auto& [code, value] : g) v[code] = value;
  EXPECT_EQ(ToDouble(v[41]), 0);
  // Doubles near 2 pi lie about 8.9e-16 apart, so this allows one step of rounding at most.
  EXPECT_NEAR(ToDouble(v[42]), 2 * kPi, 1e-15);
}

// The numbers of the attribute name="..." at or after pos.
std::vector<double> Attribute(const std::string& svg, const std::string& name, std::size_t pos) {
  // The blank before the name keeps a short name such as d from matching the end of a longer one,
  // such as id.
  std::size_t a = svg.find(" " + name + "=\"", pos);
  EXPECT_NE(a, std::string::npos) << name;
  std::vector<double> out;
  if (a == std::string::npos) return out;
  // Skips the blank, the name, the equals sign and the opening quote: five characters for rx.
  a += name.size() + 3;
  std::size_t b = svg.find('"', a);
  std::string body = svg.substr(a, b - a);
  for (char& c : body) {
    // Everything that cannot belong to a number becomes a blank, so path letters and brackets
    // separate numbers too. rotate(90) leaves a lone e and 90. The e has to stay because exponents
    // use it.
    if (!(c == '-' || c == '.' || c == 'e' || c == '+' || (c >= '0' && c <= '9'))) c = ' ';
  }
  std::size_t i = 0;
  while (i < body.size()) {
    while (i < body.size() && body[i] == ' ') ++i;
    std::size_t j = body.find(' ', i);
    if (j == std::string::npos) j = body.size();
    // Letters of words such as "rotate" leave stray e's behind; numbers start otherwise.
    if (j > i && body[i] != 'e') out.push_back(ToDouble(body.substr(i, j - i)));
    i = j;
  }
  return out;
}

TEST(SvgTest, ArcPathEndsAndFlags) {
  struct Case {
    double sweep, large, flag;
  } cases[] = {{.sweep = 90, .large = 0, .flag = 1},
               {.sweep = 270, .large = 1, .flag = 1},
               {.sweep = -90, .large = 0, .flag = 0},
               {.sweep = -270, .large = 1, .flag = 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sweep);
    Figure f;
    f.Rx = 80, f.Ry = 20, f.TiltDeg = 15, f.Full = false, f.StartDeg = 30, f.SweepDeg = c.sweep;
    std::string svg = k318draw::MakeSvg(f);
    // Y up inside the drawing, so that the sweep flag 1 is counter-clockwise as in CAD.
    EXPECT_NE(svg.find("transform=\"scale(1,-1)\""), std::string::npos);
    std::vector<double> d = Attribute(svg, "d", svg.find("<path"));
    // Two numbers for the start point and seven for the arc: radii, rotation, two flags and the
    // end point. The indexes below rely on all nine, so the test stops here otherwise.
    ASSERT_EQ(d.size(), 9u);
    double x1, y1, x2, y2;
    // PointAt takes the angle before the tilt and returns the tilted point. Comparing exactly is
    // possible because Number writes text that reads back to the same double.
    k318draw::PointAt(f, 1, 30, x1, y1);
    k318draw::PointAt(f, 1, 30 + c.sweep, x2, y2);
    EXPECT_EQ(d[0], x1);
    EXPECT_EQ(d[1], y1);
    EXPECT_EQ(d[2], 80);
    EXPECT_EQ(d[3], 20);
    EXPECT_EQ(d[4], 15);
    EXPECT_EQ(d[5], c.large);
    EXPECT_EQ(d[6], c.flag);
    EXPECT_EQ(d[7], x2);
    EXPECT_EQ(d[8], y2);
    // The checks above hold the path against PointAt; this one holds PointAt against a known
    // direction, 30 + 15 = 45 degrees.
    EXPECT_NEAR(AngleGap(PolarDeg(x1, y1), 45), 0, 1e-9);
  }
}

TEST(SvgTest, FullEllipsesOnePerCopyInsideTheViewBox) {
  Figure f;
  f.Rx = 100, f.Ry = 40, f.TiltDeg = 90, f.Copies = 4;
  std::string svg = k318draw::MakeSvg(f);
  std::size_t pos = 0;
  int k = 0;
  while ((pos = svg.find("<ellipse", pos)) != std::string::npos) {
    ++k;
    EXPECT_DOUBLE_EQ(Attribute(svg, "rx", pos).at(0), 100.0 * k / 4);
    EXPECT_DOUBLE_EQ(Attribute(svg, "ry", pos).at(0), 40.0 * k / 4);
    EXPECT_EQ(Attribute(svg, "transform", pos).at(0), 90);
    // Steps past the tag just found; without it the same tag would be found for ever.
    ++pos;
  }
  EXPECT_EQ(k, 4);
  // Turned upright, the figure is 80 wide and 200 high; the view box holds it with a margin.
  std::vector<double> box = Attribute(svg, "viewBox", 0);
  ASSERT_EQ(box.size(), 4u);
  EXPECT_GT(box[2], 80);
  EXPECT_LT(box[2], 100);
  EXPECT_GT(box[3], 200);
  EXPECT_LT(box[3], 240);
  // The box is centred on the origin, where the ellipses have their centre.
  EXPECT_EQ(box[0], -box[2] / 2);
}

TEST(NumberTest, ShortestRoundTripWithPoint) {
  for (double v : {0.1, 1.0 / 3, 1e-20, 12345678.875, -2.5, 6.283185307179586}) {
    EXPECT_EQ(ToDouble(k318draw::Number(v)), v);
  }
  // A negative zero is written without its sign, and a whole number without a decimal point.
  EXPECT_EQ(k318draw::Number(-0.0), "0");
  EXPECT_EQ(k318draw::Number(100), "100");
}

// An angle a hair below a whole turn comes out of the reduction as 360 exactly; the figure says 0
// for it, so that every angle it gives lies in [0, 360) and an end that falls on the start draws
// the full ellipse.
TEST(InterpretTest, AnAngleThatRoundsToAWholeTurnIsZero) {
  // Doubles just below 360 are about 5.7e-14 apart, so 360 - 1e-14 rounds to 360 itself. Adding a
  // turn to a negative angle is therefore not enough to stay below 360.
  for (const char* text : {"-1e-14", "-5e-15", "-1e-300"}) {
    SCOPED_TRACE(text);
    // In the arc-angle mode, the start is given as read.
    const Figure arc = MustInterpret(Params({{1, "10"}, {4, text}, {6, "90"}, {8, text}}, 0, 1));
    EXPECT_EQ(arc.StartDeg, 0);
    EXPECT_EQ(arc.TiltDeg, 0);
    EXPECT_FALSE(arc.Full);
    // The end a hair before the start: no sweep of a whole turn, but the full ellipse.
    const Figure end = MustInterpret(Params({{1, "10"}, {4, "0"}, {5, text}}));
    EXPECT_TRUE(end.Full);
    // Both ends reduce to exactly 0 here, which makes them the same direction; the end 1e-10 past
    // the start in the error table stays a different one.
    EXPECT_EQ(end.SweepDeg, 0);
  }
}

}  // namespace
