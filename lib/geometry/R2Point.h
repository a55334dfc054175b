// A position in 2-D.
#pragma once

#include <mora/R2Vector.h>

namespace mora {

// Keeps positions apart from displacements: subtracting two points gives an R2Vector, and only
// vectors can be added to a point. Distance and approximate equality are both built on that
// difference.
class R2Point {
public:
  double x = 0, y = 0;

  R2Point() = default;
  R2Point(double x, double y) : x(x), y(y) {}

  // Axis 0 is x and any other value is y; the index is not range-checked.
  double operator[](int axis) const { return axis == 0 ? x : y; }
  double &operator[](int axis) { return axis == 0 ? x : y; }

  // The displacement from the origin to this point.
  R2Vector Vector() const { return R2Vector(x, y); }
  R2Point &operator+=(const R2Vector &v) { x += v.x; y += v.y; return *this; }
  R2Point &operator-=(const R2Vector &v) { x -= v.x; y -= v.y; return *this; }
};

inline R2Point operator+(const R2Point &p, const R2Vector &v) { return R2Point(p.x + v.x, p.y + v.y); }
inline R2Point operator-(const R2Point &p, const R2Vector &v) { return R2Point(p.x - v.x, p.y - v.y); }
inline R2Vector operator-(const R2Point &a, const R2Point &b) { return R2Vector(a.x - b.x, a.y - b.y); }
inline double R2Distance(const R2Point &a, const R2Point &b) { return (a - b).Length(); }

// Every coordinate difference within R3_EPSILON.
inline bool ApproximatelyEqual(const R2Point &a, const R2Point &b) { return ApproximatelyEqual(a - b, R2Vector()); }

}  // namespace mora
