// A circular arc from startAngle to stopAngle (radians, counter-clockwise).
// After construction 0 <= startAngle < 2 pi and
// startAngle <= stopAngle < startAngle + 2 pi.
#pragma once

#include <mora/R2Circle.h>

namespace mora {

class ReportSink;

class R2Arc : public R2Curve {
public:
  R2Circle circle;
  double startAngle = 0;
  double stopAngle = 0;

  R2Arc() = default;
  R2Arc(const R2Point &center, double radius, double startAngle, double stopAngle);

  // Transforms the circle, then fatal "Not implemented": the angles cannot follow.
  void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr) override;
  void Render(unsigned int flags) const override;
};

}  // namespace mora
