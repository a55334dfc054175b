// The plane a*x + b*y + c*z + d = 0; (a, b, c) is its normal.
#pragma once

#include "R3Point.h"

class R3Plane {
public:
  double a = 0, b = 0, c = 0, d = 0;

  R3Plane() = default;
  R3Plane(double a, double b, double c, double d) : a(a), b(b), c(c), d(d) {}
  // Through three points: unit normal along (p1 - p0) x (p2 - p0) unless it
  // is zero, offset putting p0 on the plane.
  R3Plane(const R3Point &p0, const R3Point &p1, const R3Point &p2)
  {
    R3Vector n = (p1 - p0).Cross(p2 - p0);
    n.Normalize();
    a = n.x; b = n.y; c = n.z;
    d = -(a * p0.x + b * p0.y + c * p0.z);
  }
  // Through a point with the given normal, used as it is.
  R3Plane(const R3Point &p, const R3Vector &n) : a(n.x), b(n.y), c(n.z), d(-(n.x * p.x + n.y * p.y + n.z * p.z)) {}

  R3Vector Normal() const { return R3Vector(a, b, c); }
  double SignedDistance(const R3Point &p) const { return a * p.x + b * p.y + c * p.z + d; }
};
