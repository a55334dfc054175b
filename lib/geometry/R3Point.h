// A position in 3-D.
#pragma once

#include <mora/R3Vector.h>

namespace mora {

class R3DirectedLine;

class R3Point {
public:
  double x = 0, y = 0, z = 0;

  constexpr R3Point() = default;
  constexpr R3Point(double x, double y, double z) : x(x), y(y), z(z) {}

  // Coordinate by axis number: 0 x, 1 y, 2 z.
  double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  double &operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

  R3Vector Vector() const { return R3Vector(x, y, z); }
  R3Point &operator+=(const R3Vector &v) { x += v.x; y += v.y; z += v.z; return *this; }
  R3Point &operator-=(const R3Vector &v) { x -= v.x; y -= v.y; z -= v.z; return *this; }

  // p := line.point + (p - line.point) rotated about line.direction by angle.
  void RotateAboutLine(const R3DirectedLine &line, double angle);
};

inline R3Point operator+(const R3Point &p, const R3Vector &v) { return R3Point(p.x + v.x, p.y + v.y, p.z + v.z); }
inline R3Point operator-(const R3Point &p, const R3Vector &v) { return R3Point(p.x - v.x, p.y - v.y, p.z - v.z); }
inline R3Vector operator-(const R3Point &a, const R3Point &b) { return R3Vector(a.x - b.x, a.y - b.y, a.z - b.z); }
inline double R3Distance(const R3Point &a, const R3Point &b) { return (a - b).Length(); }

// (a + b) / 2 per coordinate.
inline R3Point Midpoint(const R3Point &a, const R3Point &b)
{
  return R3Point((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
}

// The point (0, 0, 0).
inline constexpr R3Point R3_ORIGIN(0, 0, 0);

// Every coordinate difference within R3_EPSILON.
inline bool ApproximatelyEqual(const R3Point &a, const R3Point &b) { return ApproximatelyEqual(a - b, R3Vector()); }

}  // namespace mora
