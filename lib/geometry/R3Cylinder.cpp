/*
 * Represents a closed cylinder as an axis segment plus two cap circles, and hands half-space
 * tests, bounds and much of the updating to the caps. The radius is read from the base and the
 * height from the axis, so each change must reach the axis and both caps together. Ray hits come
 * from clipping the ray to the endless cylinder around the axis, then comparing that stretch with
 * the two cap planes.
 */
#include <mora/R3Cylinder.h>

#include <mora/GeometryDrawing.h>
#include <mora/PrimitiveDistances.h>
#include <mora/R3Box.h>
#include <mora/R3Sphere.h>
#include <mora/R3Transformation.h>

namespace mora {

// With radius -1, distance minus radius is at least 1, so the point and ray tests below report a
// miss.
R3Cylinder::R3Cylinder() : R3Cylinder(R3_ORIGIN, R3_ORIGIN, -1) {}

// The caps take their normals from axis.direction, so axis must be initialised, and thus declared,
// before them.
R3Cylinder::R3Cylinder(const R3Point &basePoint, const R3Point &topPoint, double radius)
  : axis(basePoint, topPoint), base(basePoint, radius, -axis.direction), top(topPoint, radius, axis.direction)
{
}

const R3Cylinder &R3EmptyCylinder()
{
  static const R3Cylinder empty;
  return empty;
}

bool R3Cylinder::DegeneratesToPoint() const { return Radius() == 0 && Height() == 0; }

double R3Cylinder::SurfaceArea() const { return R3_TWO_PI * Radius() * (Height() + Radius()); }

double R3Cylinder::EnclosedVolume() const { return R3_PI * Radius() * Radius() * Height(); }

R3Box R3Cylinder::BoundingBox() const
{
  R3Box box = base.BoundingBox();
  box.GrowToBox(top.BoundingBox());
  return box;
}

R3Sphere R3Cylinder::BoundingSphere() const
{
  // Half the height and the radius are the legs of a right triangle reaching the rim: radius 3 and
  // height 8 give 5.
  double h = Height() / 2;
  return R3Sphere(CenterPoint(), std::sqrt(Radius() * Radius() + h * h));
}

void R3Cylinder::ApplyTransformation(const R3Transformation &t, ReportSink *warnings)
{
  // Line() carries just the start and direction, so the end is moved separately before the length
  // is measured again.
  t.TransformPoint(axis.end);
  R3DirectedLine line = axis.Line();
  line.Transform(t);
  axis.start = line.point;
  axis.direction = line.direction;
  axis.length = R3Distance(axis.start, axis.end);
  base.ApplyTransformation(t, warnings);
  top.ApplyTransformation(t, warnings);
}

void R3Cylinder::Render(unsigned int flags) const { RequireGeometryDrawing().DrawCylinder(*this, flags); }

int R3Cylinder::EnclosesPoint(const R3Point &point) const
{
  double h = Height();
  // The axial parameter is deliberately taken at single precision.
  double t = (h == 0) ? 0 : static_cast<float>((point - axis.start).Dot(axis.direction));
  if (t < -R3_EPSILON || t - h > R3_EPSILON) return 0;
  return R3Distance(point, axis.start + axis.direction * t) - Radius() <= R3_EPSILON;
}

int R3Cylinder::LiesWithinShape(const R3Shape &shape) const { return shape.EnclosesShape(*this); }

int R3Cylinder::LiesWithinHalfspace(const R3Halfspace &halfspace) const
{
  // The cylinder is the convex hull of its caps, so a half-space holding both holds everything
  // between them.
  return base.LiesWithinHalfspace(halfspace) && top.LiesWithinHalfspace(halfspace);
}

int R3Cylinder::IntersectHalfspace(const R3Halfspace &halfspace) const
{
  return (base.IntersectHalfspace(halfspace) || top.IntersectHalfspace(halfspace)) ? -1 : 0;
}

namespace {

// The ray parameter where the ray crosses the plane (the ray must not run
// parallel to it).
double CrossingParameter(const R3DirectedLine &ray, const R3Plane &plane)
{
  // Solves signed distance + t (direction . normal) = 0. A start 6 in front of the plane with a
  // dot product of -0.5 gives t = 12; a plane behind the start gives a negative t.
  return -plane.SignedDistance(ray.point) / ray.direction.Dot(plane.Normal());
}

int ReportHit(const R3DirectedLine &ray, double t, const R3Vector &normal, R3Point *hitPoint, R3Vector *hitNormal,
              double *hitT)
{
  if (hitPoint) *hitPoint = ray.PointAt(t);
  if (hitNormal) *hitNormal = normal;
  if (hitT) *hitT = t;
  return 1;
}

}  // namespace

int R3Cylinder::IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint, R3Vector *hitNormal, double *hitT) const
{
  const R3Point &a = axis.start;
  const R3Vector &v = axis.direction;
  const R3Point &o = ray.point;
  const R3Vector &u = ray.direction;
  double r = Radius();

  // Where the ray runs inside the infinite cylinder around the axis.
  double tEnter, tExit;
  R3Vector k = u.Cross(v);
  double kLength = k.Length();
  // Parallel to the axis, the ray stays inside or outside for its whole length. Inside, 1e6 serves
  // as the far end of the stretch, so a cap farther along than that is a miss.
  if (IsZeroWithinEpsilon(kLength)) {
    if (PointLineDistance(o, axis.Line()) - r > R3_EPSILON) return 0;
    tEnter = 0;
    tExit = 1e6;
  } else {
    R3Vector kUnit = k / kLength;
    R3Vector w = o - a;
    double delta = std::fabs(kUnit.Dot(w));
    if (delta - r > R3_EPSILON) return 0;
    // Closest approach of the two lines (u and v are unit vectors).
    double b = u.Dot(v);
    // 1 - b * b equals kLength squared, which the parallel branch has kept away from zero.
    double t0 = (b * v.Dot(w) - u.Dot(w)) / (1 - b * b);
    double chord2 = r * r - delta * delta;
    double halfChord = 0;
    if (chord2 > R3_EPSILON) {
      R3Vector m = kUnit.Cross(v);
      // The half chord of the circular cross-section is stretched by the slant of the ray;
      // m.Dot(u) is the sine of its angle to the axis. Radius 5, delta 3 and sine 0.5 give 4 / 0.5
      // = 8.
      halfChord = std::sqrt(chord2) / std::fabs(m.Dot(u));
    }
    tExit = t0 + halfChord;
    if (tExit < -R3_EPSILON) return 0;
    tEnter = t0 - halfChord;
    // A start already inside the endless cylinder enters at the start itself.
    if (tEnter < 0) tEnter = 0;
  }

  // The caps: a ray from beyond a cap plane may hit that cap first.
  double g = u.Dot(v);
  const R3Plane &topPlane = top.plane;
  const R3Plane &basePlane = base.plane;
  if (topPlane.SignedDistance(o) > R3_EPSILON) {
    if (!(g < -R3_EPSILON)) return 0;
    double tq = CrossingParameter(ray, topPlane);
    // Reaching the near cap plane after tExit passes over the cylinder; crossing the far one
    // before tEnter passes beyond its other end. Otherwise the later of tq and tEnter is the hit.
    // For base z = 0, top z = 2 and a ray down the axis from z = 5, tq is 3 and tEnter 0, so the
    // top is hit at t = 3.
    if (tq - tExit > R3_EPSILON) return 0;
    double tp = CrossingParameter(ray, basePlane);
    if (tp < tEnter - R3_EPSILON) return 0;
    if (tq - tEnter > R3_EPSILON) return ReportHit(ray, tq, topPlane.Normal(), hitPoint, hitNormal, hitT);
  } else if (basePlane.SignedDistance(o) > R3_EPSILON) {
    if (!(g > R3_EPSILON)) return 0;
    double tq = CrossingParameter(ray, basePlane);
    if (tq - tExit > R3_EPSILON) return 0;
    double tp = CrossingParameter(ray, topPlane);
    if (tp < tEnter - R3_EPSILON) return 0;
    if (tq - tEnter > R3_EPSILON) return ReportHit(ray, tq, basePlane.Normal(), hitPoint, hitNormal, hitT);
  } else if (!IsZeroWithinEpsilon(g)) {
    // Between the cap planes: leaving through a cap before reaching the side misses.
    double tq = CrossingParameter(ray, g > R3_EPSILON ? topPlane : basePlane);
    if (tq < tEnter - R3_EPSILON) return 0;
  }

  // The side.
  R3Point p = ray.PointAt(tEnter);
  // Removing the axial part leaves the offset from the axis, about r long on the side surface and
  // shorter for a start inside.
  R3Vector radial = p - a - v * (p - a).Dot(v);
  return ReportHit(ray, tEnter, radial / r, hitPoint, hitNormal, hitT);
}

void R3Cylinder::MakeEmpty() { *this = R3EmptyCylinder(); }

void R3Cylinder::Shift(const R3Vector &v)
{
  // Both ends move alike, so direction and length stay valid.
  axis.start += v;
  axis.end += v;
  base.Shift(v);
  top.Shift(v);
}

void R3Cylinder::SetAxis(const R3LineSegment &segment)
{
  axis = segment;
  base.MoveCenter(segment.start);
  // MoveCenter computes d with the old normal; SetNormal then replaces it using the new normal and
  // the moved center, so it must come second.
  base.SetNormal(-segment.direction);
  top.MoveCenter(segment.end);
  top.SetNormal(segment.direction);
}

void R3Cylinder::SetRadius(double r)
{
  base.SetRadius(r);
  // Radius() reads the base alone, but bounds and half-space tests also use the top's radius.
  top.SetRadius(r);
}

}  // namespace mora
