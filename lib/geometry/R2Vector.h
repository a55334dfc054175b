// A direction or displacement in 2-D.
#pragma once

#include <cmath>

#include <mora/GeometryConstants.h>

namespace mora {

class R2Vector {
public:
  double x = 0, y = 0;

  R2Vector() = default;
  R2Vector(double x, double y) : x(x), y(y) {}

  double operator[](int axis) const { return axis == 0 ? x : y; }
  double &operator[](int axis) { return axis == 0 ? x : y; }

  double Length() const { return std::sqrt(x * x + y * y); }
  double Dot(const R2Vector &v) const { return x * v.x + y * v.y; }
  // The z component of the 3-D cross product.
  double Cross(const R2Vector &v) const { return x * v.y - y * v.x; }
  // Divides by the length; only an exactly zero vector is left unchanged.
  void Normalize()
  {
    double length = Length();
    if (length == 0) {
      // The squares of a tiny but non-zero vector underflow: scale it up first.
      double m = std::fmax(std::fabs(x), std::fabs(y));
      if (m == 0) return;
      x /= m; y /= m;
      length = Length();
    }
    x /= length; y /= length;
  }

  R2Vector operator-() const { return R2Vector(-x, -y); }
  R2Vector &operator+=(const R2Vector &v) { x += v.x; y += v.y; return *this; }
  R2Vector &operator-=(const R2Vector &v) { x -= v.x; y -= v.y; return *this; }
  R2Vector &operator*=(double s) { x *= s; y *= s; return *this; }
  R2Vector &operator/=(double s) { x /= s; y /= s; return *this; }
};

inline R2Vector operator+(const R2Vector &a, const R2Vector &b) { return R2Vector(a.x + b.x, a.y + b.y); }
inline R2Vector operator-(const R2Vector &a, const R2Vector &b) { return R2Vector(a.x - b.x, a.y - b.y); }
inline R2Vector operator*(const R2Vector &v, double s) { return R2Vector(v.x * s, v.y * s); }
inline R2Vector operator*(double s, const R2Vector &v) { return v * s; }
inline R2Vector operator/(const R2Vector &v, double s) { return R2Vector(v.x / s, v.y / s); }

// Every coordinate difference within R3_EPSILON.
inline bool ApproximatelyEqual(const R2Vector &a, const R2Vector &b)
{
  return IsZeroWithinEpsilon(a.x - b.x) && IsZeroWithinEpsilon(a.y - b.y);
}

}  // namespace mora
