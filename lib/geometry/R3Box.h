// An axis-aligned box given by its min and max corners.
#pragma once

#include "R3Point.h"

// The largest single-precision value, held as a double: the library's infinity.
constexpr double R3_INFINITY = 3.4028234663852886e38;

class R3Box {
public:
  R3Point min{R3_INFINITY, R3_INFINITY, R3_INFINITY};
  R3Point max{-R3_INFINITY, -R3_INFINITY, -R3_INFINITY};

  R3Box() = default;  // the empty box
  R3Box(const R3Point &min, const R3Point &max) : min(min), max(max) {}
  virtual ~R3Box() = default;

  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  void MakeEmpty() { *this = R3Box(); }
  // Per axis: lowers min and raises max to take in p.
  void GrowToPoint(const R3Point &p)
  {
    if (p.x < min.x) min.x = p.x;
    if (p.x > max.x) max.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.y > max.y) max.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.z > max.z) max.z = p.z;
  }
  double XLength() const { return max.x - min.x; }
  double YLength() const { return max.y - min.y; }
  double ZLength() const { return max.z - min.z; }
};
