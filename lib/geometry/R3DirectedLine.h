// A line through a point with a unit direction. Read as a ray, the point is
// its start and only the points point + s direction with s >= 0 belong to it.
#pragma once

#include <mora/R3Point.h>

namespace mora {

class R3Transformation;

class R3DirectedLine {
public:
  R3Point point;
  R3Vector direction;

  R3DirectedLine() = default;
  // The direction is the vector made unit length (unless it is zero).
  R3DirectedLine(const R3Point &point, const R3Vector &vector) : point(point), direction(vector) { direction.Normalize(); }
  // Through (x1, y1, z1) towards (x2, y2, z2).
  R3DirectedLine(double x1, double y1, double z1, double x2, double y2, double z2)
    : R3DirectedLine(R3Point(x1, y1, z1), R3Vector(x2 - x1, y2 - y1, z2 - z1)) {}

  R3Point PointAt(double s) const { return point + direction * s; }
  // t.TransformPoint on the point, t.TransformVector on the direction, which
  // is then made unit length again (unless it is zero).
  void Transform(const R3Transformation &t);
};

}  // namespace mora
