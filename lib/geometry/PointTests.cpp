/*
 * Decides whether points lie on or in primitives by comparing distances, signed plane distances or
 * coordinate differences with R3_EPSILON. The line, ray and segment tests take their distances
 * from PrimitiveDistances, while PointInTriangle builds on PointInBox and PointOnPlane, so a
 * change to either of those also changes triangle results. No state is kept between calls.
 */
#include <mora/PointTests.h>

#include <mora/PrimitiveDistances.h>
#include <mora/R3Box.h>
#include <mora/R3Sphere.h>
#include <mora/R3Triangle.h>

namespace mora {

bool PointsCoincide(const R3Point &p, const R3Point &q) { return ApproximatelyEqual(q, p); }

bool PointOnLine(const R3Point &p, const R3DirectedLine &line)
{
  return IsZeroWithinEpsilon(PointLineDistance(p, line));
}

bool PointOnRay(const R3Point &p, const R3DirectedLine &ray) { return IsZeroWithinEpsilon(PointRayDistance(p, ray)); }

bool PointOnSegment(const R3Point &p, const R3LineSegment &segment)
{
  // With both ends in one place, the test compares coordinates and does not depend on the
  // segment's direction.
  if (segment.length == 0) return PointsCoincide(p, segment.start);
  return IsZeroWithinEpsilon(PointSegmentDistance(p, segment));
}

bool PointOnPlane(const R3Point &p, const R3Plane &plane) { return IsZeroWithinEpsilon(plane.SignedDistance(p)); }

bool PointInHalfspace(const R3Point &p, const R3Halfspace &halfspace)
{
  return halfspace.SignedDistance(p) >= -R3_EPSILON;
}

bool PointInBox(const R3Point &p, const R3Box &box)
{
  // A box inverted by less than R3_EPSILON could otherwise pass both tolerance tests below.
  if (box.IsEmpty()) return false;
  for (int axis = 0; axis < 3; axis++) {
    if (p[axis] - box.min[axis] < -R3_EPSILON) return false;
    if (p[axis] - box.max[axis] > R3_EPSILON) return false;
  }
  return true;
}

bool PointInSphere(const R3Point &p, const R3Sphere &sphere)
{
  R3Vector v = p - sphere.center;
  return v.Dot(v) - sphere.radius * sphere.radius <= R3_EPSILON;
}

bool PointInTriangle(const R3Point &p, const R3Triangle &triangle)
{
  if (!PointInBox(p, triangle.box)) return false;
  if (!PointOnPlane(p, triangle.plane)) return false;
  R3Vector n = triangle.plane.Normal();
  // Edge i runs from vertex i to vertex i + 1; its plane passes through the
  // edge's end vertex and faces the inside.
  for (int i = 0; i < 3; i++) {
    const R3Point &from = triangle.Position(i);
    const R3Point &to = triangle.Position((i + 1) % 3);
    R3Vector m = n.Cross(to - from);
    // Unit length makes the signed distance comparable with R3_EPSILON. For n = (0, 0, 1) and an
    // edge along (1, 0, 0), m is (0, 1, 0), the left side of the edge.
    m.Normalize();
    if (R3Halfspace(to, m).SignedDistance(p) < -R3_EPSILON) return false;
  }
  return true;
}

}  // namespace mora
