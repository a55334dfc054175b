/*
 * Answers distance, containment and contact questions for a sphere, mostly by reducing them to its
 * center and then allowing for the radius. Containment and contact with an arbitrary shape are
 * turned round and sent to that shape with this sphere as the typed argument, so the other class's
 * override does the work. Many comparisons allow R3_EPSILON of slack, and several contact tests
 * tell touching from overlap. Nothing derived is stored, so a change of center or radius needs no
 * refresh.
 */
#include <mora/R3Sphere.h>

#include <mora/GeometryDrawing.h>
#include <mora/PointTests.h>
#include <mora/PrimitiveDistances.h>
#include <mora/R3Box.h>
#include <mora/R3Transformation.h>
#include <mora/Report.h>

namespace mora {

namespace {

// Turns a negative gap, which arises when the target is nearer to the center than the radius, into
// distance 0.
double Clamped(double x) { return x > 0 ? x : 0; }

}  // namespace

// The lower bound keeps a clearly negative radius, which means empty, from counting as a point.
bool R3Sphere::DegeneratesToPoint() const { return radius >= -R3_EPSILON && radius <= R3_EPSILON; }

double R3Sphere::SurfaceArea() const { return 12.566370614359172 * radius * radius; }

double R3Sphere::EnclosedVolume() const { return 4.188790204786286 * radius * radius * radius; }

R3Box R3Sphere::BoundingBox() const
{
  // The empty sphere, with radius -1 at the origin, gives (1, 1, 1) and then (-1, -1, -1), so its
  // corners come out inverted.
  return R3Box(center.x - radius, center.y - radius, center.z - radius, center.x + radius, center.y + radius,
               center.z + radius);
}

void R3Sphere::ApplyTransformation(const R3Transformation &t, ReportSink *warnings)
{
  t.TransformPoint(center);
  // The sink is optional and the warning stops nothing: the result is still a sphere, scaled by
  // one factor.
  if (!t.IsIsotropic() && warnings) ReportWarning(*warnings, "Sphere transformed by anisotropic transformation");
  radius *= t.ScaleFactor();
}

void R3Sphere::Render(unsigned int flags) const { RequireGeometryDrawing().DrawSphere(*this, flags); }

double R3Sphere::DistanceToShape(const R3Shape &shape) const { return Clamped(shape.DistanceToPoint(center) - radius); }

double R3Sphere::DistanceToSphere(const R3Sphere &sphere) const { return SphereSphereDistance(*this, sphere); }

double R3Sphere::DistanceToBox(const R3Box &box) const { return Clamped(PointBoxDistance(center, box) - radius); }

double R3Sphere::DistanceToHalfspace(const R3Halfspace &halfspace) const
{
  // Only a center behind the boundary has a gap: s = -5 with radius 2 gives 3, while s = 1 gives
  // 0.
  double s = halfspace.SignedDistance(center);
  return Clamped((s < -R3_EPSILON ? -s : 0) - radius);
}

double R3Sphere::DistanceToPlane(const R3Plane &plane) const
{
  double x = SignedPlaneSphereDistance(plane, *this);
  if (x > R3_EPSILON) return x;
  if (x < -R3_EPSILON) return -x;
  return 0;
}

double R3Sphere::DistanceToSegment(const R3LineSegment &segment) const
{
  return Clamped(PointSegmentDistance(center, segment) - radius);
}

double R3Sphere::DistanceToRay(const R3DirectedLine &ray) const { return Clamped(PointRayDistance(center, ray) - radius); }

double R3Sphere::DistanceToLine(const R3DirectedLine &line) const { return LineSphereDistance(line, *this); }

double R3Sphere::DistanceToPoint(const R3Point &point) const { return Clamped(R3Distance(point, center) - radius); }

double R3Sphere::SignedDistanceToPlane(const R3Plane &plane) const { return SignedPlaneSphereDistance(plane, *this); }

int R3Sphere::EnclosesShape(const R3Shape &shape) const { return shape.LiesWithinSphere(*this); }

int R3Sphere::EnclosesSphere(const R3Sphere &sphere) const
{
  // With radii 3 and 1, centers 1 apart give -1 and count as enclosed; centers 2 apart give 0,
  // touching from inside, and do not.
  return R3Distance(center, sphere.center) + sphere.radius - radius < -R3_EPSILON;
}

int R3Sphere::EnclosesBox(const R3Box &box) const
{
  // The corner on the side facing away from the sphere's center is the farthest one, so when it is
  // inside the other corners are too.
  return PointInSphere(box.CornerByOctant(Octant(box.Center() - center)), *this);
}

int R3Sphere::EnclosesHalfspace(const R3Halfspace &) const { return IsBounded(radius) ? 0 : 1; }
int R3Sphere::EnclosesPlane(const R3Plane &) const { return IsBounded(radius) ? 0 : 1; }

int R3Sphere::EnclosesSegment(const R3LineSegment &segment) const
{
  // A sphere is convex, so two ends inside mean that the whole segment is.
  return PointInSphere(segment.start, *this) && PointInSphere(segment.end, *this);
}

int R3Sphere::EnclosesRay(const R3DirectedLine &) const { return IsBounded(radius) ? 0 : 1; }
int R3Sphere::EnclosesLine(const R3DirectedLine &) const { return IsBounded(radius) ? 0 : 1; }
int R3Sphere::EnclosesPoint(const R3Point &point) const { return PointInSphere(point, *this); }

int R3Sphere::LiesWithinShape(const R3Shape &shape) const { return shape.EnclosesSphere(*this); }

// The qualified call bypasses virtual dispatch, so an override in a class derived from R3Sphere
// would not run here.
int R3Sphere::LiesWithinSphere(const R3Sphere &sphere) const { return sphere.R3Sphere::EnclosesSphere(*this); }

int R3Sphere::LiesWithinBox(const R3Box &box) const { return box.R3Box::EnclosesSphere(*this); }

int R3Sphere::LiesWithinHalfspace(const R3Halfspace &halfspace) const
{
  return halfspace.SignedDistance(center) - radius >= -R3_EPSILON;
}

// Only a sphere shrunk to a point can lie within a plane, segment, ray, line or point, so these
// tests check that first.
int R3Sphere::LiesWithinPlane(const R3Plane &plane) const { return DegeneratesToPoint() && PointOnPlane(center, plane); }

int R3Sphere::LiesWithinSegment(const R3LineSegment &segment) const
{
  return DegeneratesToPoint() && PointOnSegment(center, segment);
}

int R3Sphere::LiesWithinRay(const R3DirectedLine &ray) const { return DegeneratesToPoint() && PointOnRay(center, ray); }

int R3Sphere::LiesWithinLine(const R3DirectedLine &line) const
{
  return DegeneratesToPoint() && PointOnLine(center, line);
}

int R3Sphere::LiesWithinPoint(const R3Point &point) const
{
  return DegeneratesToPoint() && PointsCoincide(center, point);
}

int R3Sphere::IntersectShape(const R3Shape &shape) const { return shape.IntersectSphere(*this); }

int R3Sphere::IntersectSphere(const R3Sphere &sphere) const
{
  R3Vector v = center - sphere.center;
  double r = radius + sphere.radius;
  // Compares squares and so avoids a square root; the tolerance applies to squared lengths. Radii
  // 1 and 2 with centers 3 apart give 9 - 9 = 0, touching; 2 apart give 4 - 9 = -5, overlapping.
  double b = v.Dot(v) - r * r;
  if (b > R3_EPSILON) return 0;
  return b >= -R3_EPSILON ? 1 : -1;
}

int R3Sphere::IntersectBox(const R3Box &box) const { return box.R3Box::IntersectSphere(*this); }

int R3Sphere::IntersectHalfspace(const R3Halfspace &halfspace) const
{
  // This is how far the sphere reaches in front of the boundary: center at -3 with radius 3 gives
  // 0, touching.
  double x = halfspace.SignedDistance(center) + radius;
  if (x < -R3_EPSILON) return 0;
  return x <= R3_EPSILON ? 1 : -1;
}

int R3Sphere::IntersectPlane(const R3Plane &plane) const
{
  double b = plane.SignedDistance(center);
  if (!(b > R3_EPSILON)) b = b < -R3_EPSILON ? -b : 0;
  b -= radius;
  if (b > R3_EPSILON) return 0;
  return b >= -R3_EPSILON ? 1 : -1;
}

int R3Sphere::IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint, R3Vector *hitNormal, double *hitT) const
{
  if (PointInSphere(ray.point, *this)) {
    if (hitPoint) *hitPoint = ray.point;
    if (hitNormal) *hitNormal = ray.direction;
    if (hitT) *hitT = 0;
    return 4;
  }
  // Here s is the distance along the ray to the point nearest the center, which needs a unit
  // direction, and f is the squared half chord. From the origin along x to center (5, 3, 0) with
  // radius 5: s = 5, f = 25 - (34 - 25) = 16, t = 5 - 4 = 1.
  R3Vector w = center - ray.point;
  double s = w.Dot(ray.direction);
  // The start is outside, so a center that is not ahead means the ray moves away from the sphere.
  if (s <= R3_EPSILON) return 0;
  double f = radius * radius - (w.Dot(w) - s * s);
  if (f < -R3_EPSILON) return 0;
  // A ray passing within R3_EPSILON outside counts as tangent.
  double t = s - std::sqrt(f > 0 ? f : 0);
  R3Point p = ray.PointAt(t);
  if (hitPoint) *hitPoint = p;
  if (hitNormal) *hitNormal = (p - center) / radius;
  if (hitT) *hitT = t;
  return IsZeroWithinEpsilon(f) ? 1 : 4;
}

int R3Sphere::IntersectLine(const R3DirectedLine &line) const
{
  if (PointInSphere(line.point, *this)) return 4;
  double distance = PointLineDistance(center, line);
  double e = radius * radius - distance * distance;
  if (e < -R3_EPSILON) return 0;
  return e <= R3_EPSILON ? 1 : 4;
}

int R3Sphere::IntersectPoint(const R3Point &point) const { return PointInSphere(point, *this); }

void R3Sphere::MakeEmpty()
{
  center = R3Point(0, 0, 0);
  radius = -1;
}

}  // namespace mora
