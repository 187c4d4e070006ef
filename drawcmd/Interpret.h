// How k318draw reads the palette's parameter set: texts in, ellipse geometry out. Pure: no files,
// no clock; every failure comes back as a value that names the line and the text.
//
// The choices made here:
// - Every text is normalised first (blanks, full-width spaces and control characters dropped). A
//   text that is empty then, or the placeholder "(無指定)", is not given.
// - Lengths (X and Y radius) carry a unit as the palette composes them: none or "mm" actual-size
//   mm, "図寸mm" drawing-size mm, "ｍ"/"m" actual-size m, "図寸ｍ" drawing-size m. Drawing-size
//   values are multiplied by the drawing scale (1:N gives N). The result is in actual-size mm and
//   must be greater than 0 and finite.
// - Numbers are decimal reals with "." as the point (sign, fraction and exponent allowed). A text
//   that is not entirely a number is an error, never 0.
// - Flatness is Y radius / X radius, greater than 0. Radius mode 0 takes X radius and flatness,
//   1 takes X radius and Y radius; the text of the alternative not in force is not looked at.
// - Angles are degrees, counter-clockwise, measured from the figure's own X axis: a plain number,
//   or degrees-minutes-seconds as D@@M@S or D**M*S, also D@@M and D**M (no mixing of @ and *).
//   Minutes and seconds are unsigned and below 60; a sign goes before the degrees and applies to
//   the whole angle; only the last part given may have a fraction.
// - Start and end/arc angles are polar angles of the points on the ellipse (as a user picks them),
//   not the ellipse's parameter. Angle mode 0 draws counter-clockwise from start to end; equal
//   angles (modulo 360) draw the full ellipse. Mode 1 draws from the start by the arc angle:
//   counter-clockwise when positive, clockwise when negative, the full ellipse from |arc| >= 360;
//   an arc angle of 0 draws nothing and is refused. So is any arc below 1e-6 degrees, whose ends a
//   CAD program could not tell apart (it would draw the full ellipse).
// - Tilt rotates the whole figure counter-clockwise about its centre, which is the origin.
// - Not given: X radius is refused; flatness 1 (a circle) and Y radius = X radius; start 0; end
//   and arc the full ellipse; tilt 0; split count 1.
// - Split count N (a plain whole number 2 to 10000): N concentric ellipses whose radii divide the
//   given ones into N equal steps (k/N for k = 1..N, the outermost the given one), all with the
//   same angles and tilt. Larger counts are refused, so a drawing always finishes quickly.
// - Modes other than 0 and 1 are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "store/ParameterFile.h"

namespace k318draw {

// Lines of the parameter file, for messages.
enum Line {
  kLineXRadius = 2,
  kLineFlatness,
  kLineYRadius,
  kLineStart,
  kLineEnd,
  kLineArc,
  kLineSplit,
  kLineTilt,
  kLineRadiusMode,
  kLineAngleMode
};

inline constexpr int kMaxSplitCount = 10000;

struct Error {
  int LineNumber = 0;
  std::string Text;     // the text as read
  std::string Message;  // ASCII
};

struct Figure {
  double Rx = 0, Ry = 0;  // actual-size mm along the figure's own X and Y axes
  double TiltDeg = 0;     // counter-clockwise rotation of the whole figure
  bool Full = true;       // the whole ellipse; the angles below then mean nothing
  double StartDeg = 0;    // polar angle in the figure's frame, in [0, 360)
  double SweepDeg = 0;    // signed, 0 < |SweepDeg| < 360; positive is counter-clockwise
  int Copies = 1;         // concentric ellipses, radii k/Copies of Rx and Ry
};

// Drawing scale "A:B" (A drawing units stand for B actual units): B/A; nullopt unless both are
// positive numbers.
std::optional<double> ParseScale(std::string_view text);

// A length text in actual-size mm, or an error message.
std::variant<double, std::string> ParseLength(std::string_view text, double scale);

// An angle text in degrees, or an error message.
std::variant<double, std::string> ParseAngle(std::string_view text);

// True for the placeholder or a text that is empty once normalised.
bool IsUnspecified(std::string_view text);

// The texts are read with the full-width forms of ASCII characters as ASCII (an IME types them);
// an error quotes the text as read.
std::variant<Figure, Error> Interpret(const Unit2z::ParameterSet& asRead, double scale);

// Angles in degrees with exact values at multiples of 90, so axis-aligned figures stay exact.
void SinCosDeg(double deg, double& s, double& c);

}  // namespace k318draw
