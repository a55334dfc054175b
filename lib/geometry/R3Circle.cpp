/*
 * Keeps a disk's center, radius and plane in step and answers half-space and ray queries on it.
 * The half-space tests try a cheap bound from the center's signed distance and the radius first,
 * then the exact extent across the plane. The ray test lets the plane meeting pick between a
 * crossing and an in-plane ray. The setters recompute plane.d from the normal, since the plane and
 * ray tests rely on it matching the center.
 */
#include <mora/R3Circle.h>

#include <mora/GeometryDrawing.h>
#include <mora/PlaneMeets.h>
#include <mora/PointTests.h>
#include <mora/R3Box.h>
#include <mora/R3Sphere.h>
#include <mora/R3Transformation.h>
#include <mora/Report.h>

namespace mora {

double R3Circle::PerimeterLength() const { return R3_TWO_PI * radius; }

double R3Circle::SurfaceArea() const { return R3_PI * radius * radius; }

R3Box R3Circle::BoundingBox() const { return R3Sphere(center, radius).BoundingBox(); }

R3Sphere R3Circle::BoundingSphere() const { return R3Sphere(center, radius); }

void R3Circle::ApplyTransformation(const R3Transformation &t, ReportSink *warnings)
{
  t.TransformPoint(center);
  plane.Transform(t);
  // The warning doesn't stop the change: one factor scales the radius, so the disk stays round.
  if (!t.IsIsotropic() && warnings) ReportWarning(*warnings, "Circle transformed by anisotropic transformation");
  radius *= t.ScaleFactor();
}

void R3Circle::Render(unsigned int flags) const { RequireGeometryDrawing().DrawCircle(*this, flags); }

int R3Circle::LiesWithinShape(const R3Shape &shape) const { return shape.EnclosesShape(*this); }

double CircleExtentAcross(const R3Circle &circle, const R3Plane &plane)
{
  // The absolute cosine makes opposite normals count alike. With radius 2 and normals 60 degrees
  // apart, l is 0.5 and the extent is 2 * sqrt(0.75), about 1.73. Rounding can push l above 1,
  // hence the clamp before the square root.
  double l = std::fabs(plane.Normal().Dot(circle.Normal()));
  double sine2 = 1 - l * l;
  return circle.radius * std::sqrt(sine2 > 0 ? sine2 : 0);
}

int R3Circle::LiesWithinHalfspace(const R3Halfspace &halfspace) const
{
  double s = halfspace.SignedDistance(center);
  if (s < -R3_EPSILON) return 0;
  if (s - radius > R3_EPSILON) return 1;
  return s - CircleExtentAcross(*this, halfspace) >= -R3_EPSILON;
}

int R3Circle::IntersectHalfspace(const R3Halfspace &halfspace) const
{
  double s = halfspace.SignedDistance(center);
  if (s >= -R3_EPSILON) return -1;
  // Even a full radius towards the plane falls short here, so the exact extent isn't needed.
  if (s + radius < -R3_EPSILON) return 0;
  return s + CircleExtentAcross(*this, halfspace) >= -R3_EPSILON ? -1 : 0;
}

int R3Circle::IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint, R3Vector *hitNormal, double *hitT) const
{
  // The default radius of -1 would square to 1 below and accept hits, so it has to be turned away
  // first.
  if (radius < 0) return 0;
  R3Point p;
  double t = 0;
  switch (RayPlaneMeet(ray, plane, &p, &t)) {
  case 0:
    return 0;
  case 1: {
    R3Vector v = p - center;
    if (v.Dot(v) - radius * radius > R3_EPSILON) return 0;
    if (hitPoint) *hitPoint = p;
    if (hitNormal) *hitNormal = Normal();
    if (hitT) *hitT = t;
    return 1;
  }
  case 3: {
    // The ray runs in the circle's plane: it meets the disk where it enters
    // the circle (at its start when that lies inside).
    R3Vector w = center - ray.point;
    double along = w.Dot(ray.direction);
    // f is the squared half chord: radius squared less the squared distance from center to line.
    // With w = (5, 3), direction +x and radius 5, along is 5, f is 25 - (34 - 25) = 16 and t is 5
    // - 4 = 1.
    double f = radius * radius - (w.Dot(w) - along * along);
    if (w.Dot(w) - radius * radius <= R3_EPSILON) {
      t = 0;
    } else {
      // From outside, a center that isn't ahead means the ray leads away from the disk.
      if (along <= R3_EPSILON || f < -R3_EPSILON) return 0;
      t = along - std::sqrt(f > 0 ? f : 0);
    }
    if (hitPoint) *hitPoint = ray.PointAt(t);
    if (hitNormal) *hitNormal = Normal();
    if (hitT) *hitT = t;
    return 4;
  }
  default:
    ReportFatal("Invalid intersection result");
  }
}

void R3Circle::MoveCenter(const R3Point &p)
{
  center = p;
  plane.d = -Normal().Dot(p.Vector());
}

void R3Circle::Shift(const R3Vector &v)
{
  center += v;
  // The plane's point nearest the origin is moved by v, and d is taken from it.
  R3Point foot = R3_ORIGIN + Normal() * (-plane.d) + v;
  plane.d = -Normal().Dot(foot.Vector());
}

void R3Circle::SetNormal(const R3Vector &n)
{
  plane.a = n.x;
  plane.b = n.y;
  plane.c = n.z;
  plane.d = -n.Dot(center.Vector());
}

void R3Circle::SetCircle(const R3Point &newCenter, double newRadius, const R3Vector &normal)
{
  center = newCenter;
  radius = newRadius;
  // SetNormal derives d from the stored center, so the new center must already be in place.
  SetNormal(normal);
}

}  // namespace mora
