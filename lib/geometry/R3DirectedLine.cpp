/*
 * Carries a line through a transformation, keeping its parameter a distance along the line.
 */
#include <mora/R3DirectedLine.h>

#include <mora/R3Transformation.h>

namespace mora {

void R3DirectedLine::Transform(const R3Transformation &t)
{
  t.TransformPoint(point);
  t.TransformVector(direction);
  direction.Normalize();
}

}  // namespace mora
