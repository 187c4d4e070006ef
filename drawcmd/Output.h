// The drawing as files: SVG to look at, DXF for a CAD program. Both are text with LF line ends;
// the caller decides how the lines reach the disk.
#pragma once

#include <string>

#include "drawcmd/Interpret.h"

namespace k318draw {

// One ELLIPSE entity as DXF holds it: the major axis as a vector from the centre (the longer of
// the two radii, rotated by the tilt), minor/major ratio in (0, 1], and start and end as the
// ellipse's parameter (eccentric anomaly, radians in [0, 2pi)), always counter-clockwise from
// start to end. A full ellipse runs from 0 to 2pi.
struct DxfEllipse {
  double MajorX = 0, MajorY = 0;
  double Ratio = 1;
  double StartParam = 0, EndParam = 0;
};

// Copy k of 1..fig.Copies, whose radii are k/Copies of the figure's.
DxfEllipse ToDxf(const Figure& fig, int k);

// The point of copy k at the polar angle deg of the figure's frame, in world coordinates.
void PointAt(const Figure& fig, int k, double deg, double& x, double& y);

// A short text that reads back exactly as v, with "." as the point; -0 is written as 0.
std::string Number(double v);

std::string MakeSvg(const Figure& fig);
std::string MakeDxf(const Figure& fig);

}  // namespace k318draw
