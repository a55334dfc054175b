// A direction or displacement in 3-D.
#pragma once

#include <cmath>

#include <mora/GeometryConstants.h>

namespace mora {

class R3Vector {
public:
  double x = 0, y = 0, z = 0;

  constexpr R3Vector() = default;
  constexpr R3Vector(double x, double y, double z) : x(x), y(y), z(z) {}

  // Coordinate by axis number: 0 x, 1 y, 2 z.
  double operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  double &operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }

  double Length() const { return std::sqrt(x * x + y * y + z * z); }
  double Dot(const R3Vector &v) const { return x * v.x + y * v.y + z * v.z; }
  // Right-handed: x cross y is z.
  R3Vector Cross(const R3Vector &v) const
  {
    return R3Vector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
  }
  // Divides by the length; only an exactly zero vector is left unchanged.
  void Normalize()
  {
    double length = Length();
    if (length == 0) {
      // The squares of a tiny but non-zero vector underflow: scale it up first.
      double m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
      if (m == 0) return;
      x /= m; y /= m; z /= m;
      length = Length();
    }
    x /= length; y /= length; z /= length;
  }
  // Rotates about the unit vector axis by angle radians, counter-clockwise
  // when looking against the axis: v' = c v + (1 - c)(k.v) k + s (k x v).
  void RotateAboutAxis(const R3Vector &axis, double angle)
  {
    double c = std::cos(angle), s = std::sin(angle);
    double kv = axis.Dot(*this);
    R3Vector kxv = axis.Cross(*this);
    x = c * x + (1 - c) * kv * axis.x + s * kxv.x;
    y = c * y + (1 - c) * kv * axis.y + s * kxv.y;
    z = c * z + (1 - c) * kv * axis.z + s * kxv.z;
  }

  R3Vector operator-() const { return R3Vector(-x, -y, -z); }
  R3Vector &operator+=(const R3Vector &v) { x += v.x; y += v.y; z += v.z; return *this; }
  R3Vector &operator-=(const R3Vector &v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
  R3Vector &operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
  R3Vector &operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
};

inline R3Vector operator+(const R3Vector &a, const R3Vector &b) { return R3Vector(a.x + b.x, a.y + b.y, a.z + b.z); }
inline R3Vector operator-(const R3Vector &a, const R3Vector &b) { return R3Vector(a.x - b.x, a.y - b.y, a.z - b.z); }
inline R3Vector operator*(const R3Vector &v, double s) { return R3Vector(v.x * s, v.y * s, v.z * s); }
inline R3Vector operator*(double s, const R3Vector &v) { return v * s; }
inline R3Vector operator/(const R3Vector &v, double s) { return R3Vector(v.x / s, v.y / s, v.z / s); }

// The unit vector +z.
inline constexpr R3Vector R3_POSITIVE_Z(0, 0, 1);

// The angle in [0, pi] between a and b; 0 when either is shorter than
// R3_EPSILON. A cosine rounded beyond +-1 gives exactly 0 or pi, never NaN.
inline double AngleBetween(const R3Vector &a, const R3Vector &b)
{
  double la = a.Length(), lb = b.Length();
  if (IsZeroWithinEpsilon(la) || IsZeroWithinEpsilon(lb)) return 0;
  double c = a.Dot(b) / (la * lb);
  if (c >= 1) return 0;
  if (c <= -1) return R3_PI;
  return std::acos(c);
}

// 4 (x >= 0) + 2 (y >= 0) + (z >= 0): the octant 0..7 that v points into,
// zero counting as non-negative. Box corners use the same numbering.
inline int Octant(const R3Vector &v) { return 4 * (v.x >= 0) + 2 * (v.y >= 0) + (v.z >= 0); }

// Every coordinate difference within R3_EPSILON.
inline bool ApproximatelyEqual(const R3Vector &a, const R3Vector &b)
{
  return IsZeroWithinEpsilon(a.x - b.x) && IsZeroWithinEpsilon(a.y - b.y) && IsZeroWithinEpsilon(a.z - b.z);
}

}  // namespace mora
