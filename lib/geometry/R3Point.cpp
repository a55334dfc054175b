#include "R3Point.h"

#include "R3DirectedLine.h"

void R3Point::RotateAboutLine(const R3DirectedLine &line, double angle)
{
  R3Vector v = *this - line.point;
  v.RotateAboutAxis(line.direction, angle);
  *this = line.point + v;
}
