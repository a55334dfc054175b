// A position in 3-D.
#pragma once

#include "R3Vector.h"

class R3Point {
public:
  double x = 0, y = 0, z = 0;

  R3Point() = default;
  R3Point(double x, double y, double z) : x(x), y(y), z(z) {}

  R3Vector Vector() const { return R3Vector(x, y, z); }
  R3Point &operator+=(const R3Vector &v) { x += v.x; y += v.y; z += v.z; return *this; }
  R3Point &operator-=(const R3Vector &v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
};

inline R3Point operator+(const R3Point &p, const R3Vector &v) { return R3Point(p.x + v.x, p.y + v.y, p.z + v.z); }
inline R3Point operator-(const R3Point &p, const R3Vector &v) { return R3Point(p.x - v.x, p.y - v.y, p.z - v.z); }
inline R3Vector operator-(const R3Point &a, const R3Point &b) { return R3Vector(a.x - b.x, a.y - b.y, a.z - b.z); }
inline double R3Distance(const R3Point &a, const R3Point &b) { return (a - b).Length(); }
