// A 2-D disk; a negative radius means empty (the empty circle has center
// (0, 0) and radius -1).
#pragma once

#include <mora/R2Shape.h>

namespace mora {

class ReportSink;

class R2Circle : public R2Solid {
public:
  R2Point center;
  double radius = -1;

  R2Circle() = default;  // the empty circle
  R2Circle(const R2Point &center, double radius) : center(center), radius(radius) {}

  // Moves the center; the radius scales by |t (1, 1)| / 1.4142136, with the
  // warning "Circle transformed by anisotropic transformation" when t is not
  // isotropic.
  void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr) override;
  void Render(unsigned int flags) const override;
};

}  // namespace mora
