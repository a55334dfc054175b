// Coordinate frames: three axes and an origin. In a viewing frame the axes
// are right, up and back (back is opposite to the viewing direction).
#pragma once

#include <mora/R3Matrix.h>

namespace mora {

class R3Axes {
public:
  R3Vector xAxis{1, 0, 0};
  R3Vector yAxis{0, 1, 0};
  R3Vector zAxis{0, 0, 1};

  R3Axes() = default;
  R3Axes(const R3Vector &xAxis, const R3Vector &yAxis, const R3Vector &zAxis)
    : xAxis(xAxis), yAxis(yAxis), zAxis(zAxis) {}

  // Each axis made unit length on its own (zero ones skipped); the axes are
  // not made orthogonal.
  void Normalize()
  {
    xAxis.Normalize();
    yAxis.Normalize();
    zAxis.Normalize();
  }
};

class R3Frame {
public:
  R3Point origin;
  R3Axes axes;

  R3Frame() = default;
  R3Frame(const R3Point &origin, const R3Axes &axes) : origin(origin), axes(axes) {}
};

// z = -towards, x = up x z (each made unit length unless zero), y = z x x.
// Orthonormal even when up is not perpendicular to towards.
R3Axes FrameFromTowardsUp(const R3Vector &towards, const R3Vector &up);

// Rows (x axis, 0), (y axis, 0), (z axis, 0), (0, 0, 0, 1), post-multiplied
// by a translation by -origin: maps world coordinates into the frame's.
R3Matrix WorldToFrameMatrix(const R3Frame &frame);

}  // namespace mora
