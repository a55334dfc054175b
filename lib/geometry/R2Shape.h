// The root of the 2-D shape classes. The 2-D shapes lie in the z = 0 plane
// of the 3-D transformations.
#pragma once

#include <mora/R2Point.h>

namespace mora {

class ReportSink;

class R3Transformation;

class R2Shape {
public:
  virtual ~R2Shape() = default;

  // Default: fatal "Not Implemented".
  // A transformation the shape cannot follow exactly is said in the
  // warnings, when given.
  virtual void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr);
  // Draws through the installed GeometryDrawing. Default: fatal "Not Implemented".
  virtual void Render(unsigned int flags) const;
};

class R2Solid : public R2Shape {};
class R2Curve : public R2Shape {};

// t applied to the 2-D point (or vector), read in the z = 0 plane.
R2Point TransformedPoint(const R3Transformation &t, const R2Point &p);
R2Vector TransformedVector(const R3Transformation &t, const R2Vector &v);

}  // namespace mora
