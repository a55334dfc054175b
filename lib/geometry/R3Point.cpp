/*
 * Rotates only the offset from the line's point, so that point itself stays put.
 */
#include <mora/R3Point.h>

#include <mora/R3DirectedLine.h>

namespace mora {

void R3Point::RotateAboutLine(const R3DirectedLine &line, double angle)
{
  R3Vector v = *this - line.point;
  v.RotateAboutAxis(line.direction, angle);
  *this = line.point + v;
}

}  // namespace mora
