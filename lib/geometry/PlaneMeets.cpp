/*
 * Classifies how rays, lines and segments meet a plane, and clips segments to its front side,
 * using signed distances and the dot product of direction and normal. Values within R3_EPSILON of
 * zero count as on the plane or parallel. The meeting functions write their output pointers, which
 * may be null, only when they return 1.
 */
#include <mora/PlaneMeets.h>

#include <mora/PointTests.h>

namespace mora {

int RayPlaneMeet(const R3DirectedLine &ray, const R3Plane &plane, R3Point *hitPoint, double *hitT)
{
  R3Vector n = plane.Normal();
  double g = ray.direction.Dot(n);
  if (g > R3_EPSILON) return 0;
  if (g >= -R3_EPSILON) return PointOnPlane(ray.point, plane) ? 3 : 0;
  // g is negative here, so a start 3 in front of the plane with g = -0.5 gives t = 6, while a
  // start behind it gives a negative t.
  double t = -plane.SignedDistance(ray.point) / g;
  if (t < -R3_EPSILON) return 0;
  if (hitPoint) *hitPoint = ray.PointAt(t);
  if (hitT) *hitT = t;
  return 1;
}

int LinePlaneMeet(const R3DirectedLine &line, const R3Plane &plane, R3Point *hitPoint)
{
  double g = line.direction.Dot(plane.Normal());
  if (IsZeroWithinEpsilon(g)) return PointOnPlane(line.point, plane) ? 2 : 0;
  double s = plane.SignedDistance(line.point) / g;
  if (hitPoint) *hitPoint = line.point - line.direction * s;
  return 1;
}

namespace {

int Report(const R3Point &point, double t, R3Point *hitPoint, double *hitT)
{
  if (hitPoint) *hitPoint = point;
  if (hitT) *hitT = t;
  return 1;
}

// The crossing of the segment with signed distances m at the start and l at the end.
int ReportCrossing(const R3LineSegment &segment, double m, double l, R3Point *hitPoint, double *hitT)
{
  // The callers pass distances of opposite sign, so m - l is not zero: m = 3, l = -1 and length 8
  // give t = 6.
  double t = m * segment.length / (m - l);
  return Report(segment.start + segment.direction * t, t, hitPoint, hitT);
}

}  // namespace

int SegmentPlaneMeet(const R3LineSegment &segment, const R3Plane &plane, R3Point *hitPoint, double *hitT)
{
  double m = plane.SignedDistance(segment.start);
  double l = plane.SignedDistance(segment.end);
  if (m > R3_EPSILON) {
    if (l > R3_EPSILON) return 0;
    if (l < 0) return ReportCrossing(segment, m, l, hitPoint, hitT);
    return Report(segment.end, segment.length, hitPoint, hitT);
  }
  if (m < -R3_EPSILON) {
    if (l < -R3_EPSILON) return 0;
    if (l > 0) return ReportCrossing(segment, m, l, hitPoint, hitT);
    return Report(segment.end, segment.length, hitPoint, hitT);
  }
  // The start lies within R3_EPSILON of the plane.
  if (l > R3_EPSILON) {
    if (m < 0) return ReportCrossing(segment, m, l, hitPoint, hitT);
    return Report(segment.start, 0, hitPoint, hitT);
  }
  if (l < -R3_EPSILON) {
    if (m > 0) return ReportCrossing(segment, m, l, hitPoint, hitT);
    return Report(segment.start, 0, hitPoint, hitT);
  }
  return 4;
}

int ClipSegmentByPlane(R3LineSegment &segment, const R3Plane &plane)
{
  const R3Point a = segment.start, b = segment.end;
  double h = plane.SignedDistance(a);
  double g = plane.SignedDistance(b);
  // Weighted by the signed distances, the crossing lies on the plane.
  auto crossing = [&]() {
    // Used only when h and g have opposite signs, so h - g is not zero; h = 3 and g = -1 give (3b
    // + a) / 4, three quarters of the way to b.
    return R3Point((h * b.x - g * a.x) / (h - g), (h * b.y - g * a.y) / (h - g), (h * b.z - g * a.z) / (h - g));
  };
  if (h < -R3_EPSILON) {
    if (g < -R3_EPSILON) {
      segment = R3LineSegment(a, a);
      return 0;
    }
    if (g > R3_EPSILON) {
      segment = R3LineSegment(crossing(), b);
      return 4;
    }
    segment = R3LineSegment(b, b);
    return 1;
  }
  if (h > R3_EPSILON) {
    if (g < -R3_EPSILON) segment = R3LineSegment(a, crossing());
    return 4;
  }
  // The start is on the plane: a segment that stays in the plane or leads to the front is kept
  // whole, and one that leads behind shrinks to its start.
  if (g >= -R3_EPSILON) return 4;
  segment = R3LineSegment(a, a);
  return 1;
}

}  // namespace mora
