// The 32 points on the unit circle that circle and arc outlines are drawn
// through: evenly spaced from angle 0, counter-clockwise, with texture
// coordinates (0.5 + 0.5 cos, 0.5 + 0.5 sin).
#pragma once

#include <mora/R2Point.h>

namespace mora {

constexpr int UNIT_CIRCLE_POINTS = 32;

// Point k (0 <= k < UNIT_CIRCLE_POINTS) at angle 2 pi k / 32.
const R2Point &UnitCirclePoint(int k);
const R2Point &UnitCircleTexCoord(int k);

}  // namespace mora
