// The plane a*x + b*y + c*z + d = 0; (a, b, c) is its normal and n.p + d the
// signed distance of p (a true distance when the normal has unit length).
#pragma once

#include <mora/R3Point.h>

namespace mora {

class R3Transformation;

class R3Plane {
public:
  double a = 0, b = 0, c = 0, d = 0;

  R3Plane() = default;
  R3Plane(double a, double b, double c, double d) : a(a), b(b), c(c), d(d) {}
  // Through three points: normal (p1 - p0) x (p2 - p0) made unit length
  // unless it is zero (collinear points give normal 0 and d 0), d = -n.p0.
  R3Plane(const R3Point &p0, const R3Point &p1, const R3Point &p2)
  {
    R3Vector n = (p1 - p0).Cross(p2 - p0);
    n.Normalize();
    a = n.x; b = n.y; c = n.z;
    d = -(a * p0.x + b * p0.y + c * p0.z);
  }
  // Through a point with the given normal, used as it is (not normalised).
  R3Plane(const R3Point &p, const R3Vector &n) : a(n.x), b(n.y), c(n.z), d(-(n.x * p.x + n.y * p.y + n.z * p.z)) {}

  R3Vector Normal() const { return R3Vector(a, b, c); }
  double SignedDistance(const R3Point &p) const { return a * p.x + b * p.y + c * p.z + d; }

  // Negates normal and offset: the same points, the other side in front.
  void Flip() { a = -a; b = -b; c = -c; d = -d; }
  // Moves the foot of the origin (origin - d n) with t.TransformPoint, the
  // normal with t.TransformNormal, makes the normal unit length unless it is
  // zero and recomputes d from the moved foot.
  void Transform(const R3Transformation &t);
};

// A plane read as the points on or in front of it: n.p + d >= -R3_EPSILON.
class R3Halfspace : public R3Plane {
public:
  using R3Plane::R3Plane;
  R3Halfspace() = default;
  explicit R3Halfspace(const R3Plane &plane) : R3Plane(plane) {}
};

}  // namespace mora
