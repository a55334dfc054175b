#include "R3DirectedLine.h"

#include "R3Transformation.h"

void R3DirectedLine::Transform(const R3Transformation &t)
{
  t.TransformPoint(point);
  t.TransformVector(direction);
  direction.Normalize();
}
