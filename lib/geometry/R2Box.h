// An axis-aligned 2-D box. The empty box has min (1e6, 1e6) and max
// (-1e6, -1e6).
#pragma once

#include <mora/R2Shape.h>

namespace mora {

class ReportSink;

class R2Box : public R2Solid {
public:
  R2Point min{R3_RANGE_LIMIT, R3_RANGE_LIMIT};
  R2Point max{-R3_RANGE_LIMIT, -R3_RANGE_LIMIT};

  R2Box() = default;  // the empty box
  R2Box(const R2Point &min, const R2Point &max) : min(min), max(max) {}

  bool IsEmpty() const { return min.x > max.x || min.y > max.y; }
  // x from max when q has bit 2, y when bit 1; any q outside 0..3 is fatal
  // "Invalid quadrant for box corner".
  R2Point CornerByQuadrant(int quadrant) const;
  void GrowToPoint(const R2Point &p);

  // The box of the four transformed corners; an empty box stays as it is.
  void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr) override;
  void Render(unsigned int flags) const override;
};

}  // namespace mora
