// A direction or displacement in 3-D.
#pragma once

#include <cmath>

class R3Vector {
public:
  double x = 0, y = 0, z = 0;

  R3Vector() = default;
  R3Vector(double x, double y, double z) : x(x), y(y), z(z) {}

  double Length() const { return std::sqrt(x * x + y * y + z * z); }
  double Dot(const R3Vector &v) const { return x * v.x + y * v.y + z * v.z; }
  R3Vector Cross(const R3Vector &v) const
  {
    return R3Vector(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
  }
  // Divides by the length; a zero vector is left unchanged.
  void Normalize()
  {
    double length = Length();
    if (length != 0) { x /= length; y /= length; z /= length; }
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
