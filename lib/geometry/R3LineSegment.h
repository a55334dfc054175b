// The segment from start to end; direction is (end - start) / length.
#pragma once

#include <mora/R3DirectedLine.h>

namespace mora {

class R3LineSegment {
public:
  R3Point start;
  R3Vector direction;
  R3Point end;
  double length = 0;

  R3LineSegment() = default;
  // A segment shorter than R3_EPSILON keeps the raw difference as direction.
  R3LineSegment(const R3Point &start, const R3Point &end) : start(start), end(end)
  {
    direction = end - start;
    length = direction.Length();
    if (!IsZeroWithinEpsilon(length)) direction /= length;
  }

  // The line (or ray from start) carrying the segment, direction unchanged.
  R3DirectedLine Line() const
  {
    R3DirectedLine line;
    line.point = start;
    line.direction = direction;
    return line;
  }
};

}  // namespace mora
