#!/usr/bin/env python3
"""Reads a DXF written by k318draw with ezdxf and checks its ellipses against the figure asked for.

The expectations are worked out here from the figure itself (radii, tilt and polar angles), not
from the writer's formulas: the arc ends must lie where the polar angles point, on the ellipse.
"""
import argparse
import math
import sys

import ezdxf


def angle_gap(a, b):
    d = abs(a - b) % 360.0
    return min(d, 360.0 - d)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dxf")
    ap.add_argument("--rx", type=float, required=True, help="X radius of the outermost, mm")
    ap.add_argument("--ry", type=float, required=True)
    ap.add_argument("--tilt", type=float, default=0.0)
    ap.add_argument("--copies", type=int, default=1)
    ap.add_argument("--start", type=float, help="polar start angle in the figure's frame")
    ap.add_argument("--sweep", type=float, help="signed sweep; omit both for a full ellipse")
    a = ap.parse_args()

    doc = ezdxf.readfile(a.dxf)
    auditor = doc.audit()
    problems = []
    if auditor.has_errors:
        problems.append("audit errors: %s" % [str(e) for e in auditor.errors])
    ellipses = list(doc.modelspace().query("ELLIPSE"))
    if len(ellipses) != a.copies:
        problems.append("%d ELLIPSE entities, expected %d" % (len(ellipses), a.copies))
    full = a.sweep is None
    tol = 1e-7
    # Entities come outermost last; sort by size so the order in the file does not matter.
    ellipses.sort(key=lambda e: e.dxf.major_axis.magnitude)
    for k, e in enumerate(ellipses, start=1):
        rx, ry = a.rx * k / a.copies, a.ry * k / a.copies
        tag = "ellipse %d" % k
        c = e.dxf.center
        if abs(c.x) > tol or abs(c.y) > tol or abs(c.z) > tol:
            problems.append("%s: centre %s" % (tag, c))
        major = e.dxf.major_axis
        if abs(major.magnitude - max(rx, ry)) > tol * max(rx, ry):
            problems.append("%s: major axis %g, expected %g" % (tag, major.magnitude, max(rx, ry)))
        if abs(e.dxf.ratio - min(rx, ry) / max(rx, ry)) > tol:
            problems.append("%s: ratio %g" % (tag, e.dxf.ratio))
        # The major axis lies along the figure's X axis, or its Y axis when Y is longer.
        want_dir = a.tilt + (90.0 if ry > rx else 0.0)
        got_dir = math.degrees(math.atan2(major.y, major.x))
        if angle_gap(got_dir, want_dir) > 1e-6 and angle_gap(got_dir, want_dir + 180) > 1e-6:
            problems.append("%s: major axis at %g degrees, expected %g" % (tag, got_dir, want_dir))
        if full:
            span = (e.dxf.end_param - e.dxf.start_param) % (2 * math.pi)
            if not (span < 1e-9 or abs(span - 2 * math.pi) < 1e-9):
                problems.append("%s: not a full ellipse (params %g to %g)"
                                % (tag, e.dxf.start_param, e.dxf.end_param))
            continue
        # DXF runs counter-clockwise: a clockwise arc starts at its end.
        frm = a.start if a.sweep > 0 else a.start + a.sweep
        to = a.start + a.sweep if a.sweep > 0 else a.start
        for name, p, polar in (("start", e.start_point, frm), ("end", e.end_point, to)):
            got = math.degrees(math.atan2(p.y, p.x))
            if angle_gap(got, polar + a.tilt) > 1e-6:
                problems.append("%s: %s point %s at %g degrees, expected %g"
                                % (tag, name, p, got, polar + a.tilt))
            # On the ellipse: back into the figure's frame.
            t = math.radians(a.tilt)
            lx = p.x * math.cos(t) + p.y * math.sin(t)
            ly = -p.x * math.sin(t) + p.y * math.cos(t)
            if abs((lx / rx) ** 2 + (ly / ry) ** 2 - 1) > 1e-9:
                problems.append("%s: %s point %s is off the ellipse" % (tag, name, p))
        span = math.degrees((e.dxf.end_param - e.dxf.start_param) % (2 * math.pi))
        if (span > 180) != (abs(a.sweep) > 180):
            problems.append("%s: parameter span %g for a sweep of %g" % (tag, span, a.sweep))
    for p in problems:
        print("%s: %s" % (a.dxf, p), file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
