/*
 * Computes gaps between points, lines, boxes, spheres and planes from dot products, cross products
 * and per-axis differences. Directions and plane normals need unit length for the results to be
 * true distances. The functions are stateless, and both PointTests and R3Box rely on their
 * tolerances.
 */
#include <mora/PrimitiveDistances.h>

#include <mora/R3Box.h>
#include <mora/R3Sphere.h>

namespace mora {

double PointLineDistance(const R3Point &p, const R3DirectedLine &line)
{
  return line.direction.Cross(p - line.point).Length();
}

double PointRayDistance(const R3Point &p, const R3DirectedLine &ray)
{
  R3Vector delta = p - ray.point;
  if (delta.Dot(ray.direction) < -R3_EPSILON) return delta.Length();
  return delta.Cross(ray.direction).Length();
}

double PointSegmentDistance(const R3Point &p, const R3LineSegment &segment)
{
  R3Vector delta = p - segment.start;
  if (delta.Dot(segment.direction) < -R3_EPSILON) return delta.Length();
  R3Vector beyond = p - segment.end;
  if (beyond.Dot(segment.direction) > R3_EPSILON) return beyond.Length();
  return PointLineDistance(p, segment.Line());
}

double PointBoxDistance(const R3Point &p, const R3Box &box)
{
  // Axes on which p lies within the box keep a zero component. For a box from 0 to 1 on each axis
  // and p = (4, 5, 0.5), the separation is (3, 4, 0) and the distance 5.
  R3Vector separation;
  for (int axis = 0; axis < 3; axis++) {
    if (p[axis] - box.max[axis] > R3_EPSILON) separation[axis] = p[axis] - box.max[axis];
    else if (p[axis] - box.min[axis] < -R3_EPSILON) separation[axis] = box.min[axis] - p[axis];
  }
  return separation.Length();
}

double BoxBoxDistance(const R3Box &a, const R3Box &b)
{
  R3Vector separation;
  for (int axis = 0; axis < 3; axis++) {
    if (a.min[axis] - b.max[axis] > R3_EPSILON) separation[axis] = a.min[axis] - b.max[axis];
    else if (b.min[axis] - a.max[axis] > R3_EPSILON) separation[axis] = b.min[axis] - a.max[axis];
  }
  return separation.Length();
}

double LineSphereDistance(const R3DirectedLine &line, const R3Sphere &sphere)
{
  double d = PointLineDistance(sphere.center, line) - sphere.radius;
  return d > 0 ? d : 0;
}

double SphereSphereDistance(const R3Sphere &a, const R3Sphere &b)
{
  double e = R3Distance(a.center, b.center) - a.radius;
  // Stops a center of b deep inside a from carrying a negative gap into the next subtraction.
  if (e < 0) e = 0;
  e -= b.radius;
  return e > 0 ? e : 0;
}

double SignedPlaneSphereDistance(const R3Plane &plane, const R3Sphere &sphere)
{
  double s = plane.SignedDistance(sphere.center);
  // The radius moves the distance toward zero without crossing it: with radius 2, a center at -5
  // gives -3 and one at -1 gives 0.
  if (s < 0) return s + sphere.radius <= 0 ? s + sphere.radius : 0;
  if (s > 0) return s - sphere.radius >= 0 ? s - sphere.radius : 0;
  return 0;
}

double SignedPlaneBoxDistance(const R3Plane &plane, const R3Box &box)
{
  int octant = Octant(plane.Normal());
  // 7 - octant flips all three corner bits, giving the corner farthest back against the normal. If
  // that corner is not behind the plane, no corner is.
  double s = plane.SignedDistance(box.CornerByOctant(7 - octant));
  if (s >= -R3_EPSILON) return s;
  double s2 = plane.SignedDistance(box.CornerByOctant(octant));
  return s2 < -R3_EPSILON ? s2 : 0;
}

}  // namespace mora
