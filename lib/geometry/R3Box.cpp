/*
 * Answers distance, containment and intersection queries for a 3-D axis-aligned box and edits its
 * corners. Queries on a general R3Shape are handed back to that shape with this box as the
 * argument, so the shape's own type selects the concrete method. Many plane and half-space tests
 * need only one or two corners, chosen by the octant of the normal. Intersection methods return 0
 * for no contact and a nonzero code otherwise. An empty box is one with min above max on some
 * axis, and several methods must check for it first.
 */
#include <mora/R3Box.h>

#include <mora/GeometryDrawing.h>
#include <mora/PointTests.h>
#include <mora/PrimitiveDistances.h>
#include <mora/R3Sphere.h>
#include <mora/R3Transformation.h>
#include <mora/Report.h>

namespace mora {

const R3Box &R3EmptyBox()
{
  // One instance is built on first use and shared by all callers.
  static const R3Box empty;
  return empty;
}

bool R3Box::IsFiniteBox() const
{
  if (IsEmpty()) return false;
  for (int axis = 0; axis < 3; axis++) {
    if (!IsBounded(min[axis]) || !IsBounded(max[axis])) return false;
  }
  return true;
}

int R3Box::ExtentCount() const
{
  int count = 0;
  for (int axis = 0; axis < 3; axis++) {
    // An inverted axis makes the whole box empty, whatever the other axes hold. Otherwise the
    // count is 0 for a point, 1 for a line, 2 for a rectangle and 3 for a solid.
    if (max[axis] < min[axis]) return -1;
    if (max[axis] > min[axis]) count++;
  }
  return count;
}

R3Point R3Box::CornerByOctant(int octant) const
{
  if (octant < 0 || octant > 7) ReportFatal("Invalid octant for box corner");
  // Bit 4 selects x, bit 2 y and bit 1 z. Octant 5 is therefore (max.x, min.y, max.z), and 7 - 5 =
  // 2 is the opposite corner.
  return R3Point((octant & 4) ? max.x : min.x, (octant & 2) ? max.y : min.y, (octant & 1) ? max.z : min.z);
}

bool R3Box::DegeneratesToPoint() const { return max.x == min.x && max.y == min.y && max.z == min.z; }

double R3Box::SurfaceArea() const
{
  double dx = XLength(), dy = YLength(), dz = ZLength();
  return 2 * (dx * dy + dy * dz + dx * dz);
}

double R3Box::EnclosedVolume() const { return XLength() * YLength() * ZLength(); }

// Half the diagonal reaches every corner from the center.
R3Sphere R3Box::BoundingSphere() const { return R3Sphere(Center(), (max - min).Length() / 2); }

void R3Box::ApplyTransformation(const R3Transformation &t, ReportSink *)
{
  // Transforming the inverted corners of an empty box would produce a non-empty one.
  if (IsEmpty()) return;
  R3Box box;
  for (int octant = 0; octant < 8; octant++) {
    R3Point corner = CornerByOctant(octant);
    t.TransformPoint(corner);
    box.GrowToPoint(corner);
  }
  // Assigned only after the loop, because CornerByOctant reads the old corners throughout it.
  // After a rotation the new box may be larger than the rotated original.
  SetCorners(box.min, box.max);
}

void R3Box::Render(unsigned int flags) const { RequireGeometryDrawing().DrawBox(*this, flags); }

double R3Box::DistanceToShape(const R3Shape &shape) const { return shape.DistanceToBox(*this); }

double R3Box::DistanceToSphere(const R3Sphere &sphere) const
{
  double d = PointBoxDistance(sphere.center, *this) - sphere.radius;
  return d > 0 ? d : 0;
}

double R3Box::DistanceToBox(const R3Box &box) const { return BoxBoxDistance(*this, box); }

double R3Box::DistanceToPlane(const R3Plane &plane) const
{
  double x = SignedPlaneBoxDistance(plane, *this);
  // SignedPlaneBoxDistance can return values within R3_EPSILON unchanged; they become 0 here, and
  // the side of the plane is dropped.
  if (x > R3_EPSILON) return x;
  if (x < -R3_EPSILON) return -x;
  return 0;
}

double R3Box::DistanceToPoint(const R3Point &point) const { return PointBoxDistance(point, *this); }

double R3Box::SignedDistanceToPlane(const R3Plane &plane) const { return SignedPlaneBoxDistance(plane, *this); }

int R3Box::EnclosesShape(const R3Shape &shape) const { return shape.LiesWithinBox(*this); }

int R3Box::EnclosesSphere(const R3Sphere &sphere) const
{
  // The order matters: an empty box encloses nothing, not even an empty sphere, while a non-empty
  // box encloses any sphere of negative radius.
  if (IsEmpty()) return 0;
  if (sphere.radius < 0) return 1;
  for (int axis = 0; axis < 3; axis++) {
    if (sphere.center[axis] - sphere.radius - min[axis] < -R3_EPSILON) return 0;
    if (sphere.center[axis] + sphere.radius - max[axis] > R3_EPSILON) return 0;
  }
  return 1;
}

int R3Box::EnclosesBox(const R3Box &box) const
{
  // Tested before the argument, so an empty box does not enclose another empty box.
  if (IsEmpty()) return 0;
  if (box.IsEmpty()) return 1;
  for (int axis = 0; axis < 3; axis++) {
    if (box.min[axis] - min[axis] < -R3_EPSILON) return 0;
    if (box.max[axis] - max[axis] > R3_EPSILON) return 0;
  }
  return 1;
}

int R3Box::EnclosesHalfspace(const R3Halfspace &halfspace) const
{
  // A half-space reaches without bound along its normal: a box bounded that
  // way cannot hold it.
  R3Point corner = CornerByOctant(Octant(halfspace.Normal()));
  if (IsBounded(corner.x) && IsBounded(corner.y) && IsBounded(corner.z)) return 0;
  ReportFatal("Not Implemented");
}

int R3Box::EnclosesPlane(const R3Plane &) const
{
  if (IsFiniteBox()) return 0;
  ReportFatal("Not Implemented");
}

int R3Box::EnclosesSegment(const R3LineSegment &segment) const
{
  // A box is convex, so holding both ends means holding everything between them.
  return PointInBox(segment.start, *this) && PointInBox(segment.end, *this);
}

// The plane passed on is a placeholder that EnclosesPlane ignores. A finite box cannot hold an
// unbounded ray, and any other box ends in the fatal report.
int R3Box::EnclosesRay(const R3DirectedLine &) const { return EnclosesPlane(R3Plane()); }

int R3Box::EnclosesLine(const R3DirectedLine &) const { return EnclosesPlane(R3Plane()); }

int R3Box::EnclosesPoint(const R3Point &point) const { return PointInBox(point, *this); }

int R3Box::LiesWithinShape(const R3Shape &shape) const { return shape.EnclosesBox(*this); }

int R3Box::LiesWithinSphere(const R3Sphere &sphere) const
{
  // Tests only the corner farthest from the sphere's center. On one axis, with the box from 0 to 4
  // and the sphere centered at 1, the box center 2 lies on the positive side, so 4 is chosen: 3
  // away, against 1 for the other end.
  return PointInSphere(CornerByOctant(Octant(Center() - sphere.center)), sphere);
}

// The qualified name calls this class's version directly, without virtual dispatch.
int R3Box::LiesWithinBox(const R3Box &box) const { return box.R3Box::EnclosesBox(*this); }

int R3Box::LiesWithinHalfspace(const R3Halfspace &halfspace) const
{
  // This corner lies farthest back against the normal; once it is inside, the other corners are
  // too.
  return PointInHalfspace(CornerByOctant(7 - Octant(halfspace.Normal())), halfspace);
}

int R3Box::LiesWithinPlane(const R3Plane &plane) const
{
  return ExtentCount() < 3 && PointOnPlane(min, plane) && PointOnPlane(max, plane);
}

int R3Box::LiesWithinSegment(const R3LineSegment &segment) const
{
  R3DirectedLine line = segment.Line();
  return DegeneratesToLine() && PointOnLine(min, line) && PointOnLine(max, line) && PointOnSegment(min, segment) &&
         PointOnSegment(max, segment);
}

int R3Box::LiesWithinRay(const R3DirectedLine &ray) const
{
  // With the box known to be on the line, only its rearmost corner along the ray can fall behind
  // the start.
  return DegeneratesToLine() && PointOnLine(min, ray) && PointOnLine(max, ray) &&
         PointOnRay(CornerByOctant(7 - Octant(ray.direction)), ray);
}

int R3Box::LiesWithinLine(const R3DirectedLine &line) const
{
  return DegeneratesToLine() && PointOnLine(min, line) && PointOnLine(max, line);
}

int R3Box::LiesWithinPoint(const R3Point &point) const { return DegeneratesToPoint() && PointsCoincide(min, point); }

int R3Box::IntersectShape(const R3Shape &shape) const { return shape.IntersectBox(*this); }

int R3Box::IntersectSphere(const R3Sphere &sphere) const
{
  double x = PointBoxDistance(sphere.center, *this) - sphere.radius;
  // The first test accepts any depth of overlap, the second a gap small enough to count as
  // touching.
  return (x <= 0 || IsZeroWithinEpsilon(x)) ? 1 : 0;
}

int R3Box::IntersectBox(const R3Box &box) const
{
  for (int axis = 0; axis < 3; axis++) {
    // A gap on a single axis is enough to separate two axis-aligned boxes.
    if (min[axis] - box.max[axis] > R3_EPSILON) return 0;
    if (box.min[axis] - max[axis] > R3_EPSILON) return 0;
  }
  return -1;
}

int R3Box::IntersectHalfspace(const R3Halfspace &halfspace) const
{
  return PointInHalfspace(CornerByOctant(Octant(halfspace.Normal())), halfspace) ? -1 : 0;
}

int R3Box::IntersectPlane(const R3Plane &plane) const
{
  int octant = Octant(plane.Normal());
  // If the corner farthest along the normal is behind the plane, the whole box is. The next test
  // is the mirror case, with the rearmost corner in front.
  if (plane.SignedDistance(CornerByOctant(octant)) < 0) return 0;
  if (plane.SignedDistance(CornerByOctant(7 - octant)) > 0) return 0;
  return -1;
}

// Tries, axis by axis, the face through which the line would enter, and accepts the crossing if
// its other two coordinates lie within the box. For a box from 0 to 1 and a line from (-1, 0.5,
// 0.5) along (1, 0, 0), the min x face gives t = 1, point (0, 0.5, 0.5) and normal (-1, 0, 0). The
// outputs may be null and are written only on a hit.
bool R3Box::HitFace(const R3DirectedLine &line, bool ray, R3Point *hitPoint, R3Vector *hitNormal, double *hitT) const
{
  const R3Point &o = line.point;
  const R3Vector &u = line.direction;
  for (int axis = 0; axis < 3; axis++) {
    // A line nearly parallel to this pair of faces would make the division below blow up.
    if (IsZeroWithinEpsilon(u[axis])) continue;
    bool minFace = u[axis] > R3_EPSILON;
    double face = minFace ? min[axis] : max[axis];
    // For a ray, an entry face behind the start cannot be hit; a full line also accepts negative
    // t.
    if (ray && (minFace ? face - o[axis] < 0 : face - o[axis] > 0)) continue;
    double t = (face - o[axis]) / u[axis];
    R3Point p = line.PointAt(t);
    // Puts the point exactly on the face, removing rounding error from PointAt.
    p[axis] = face;
    bool within = true;
    for (int other = 0; other < 3; other++) {
      if (other == axis) continue;
      if (p[other] < min[other] - R3_EPSILON || p[other] > max[other] + R3_EPSILON) within = false;
    }
    if (!within) continue;
    if (hitPoint) *hitPoint = p;
    if (hitNormal) {
      *hitNormal = R3Vector();
      (*hitNormal)[axis] = minFace ? -1 : 1;
    }
    if (hitT) *hitT = t;
    return true;
  }
  return false;
}

int R3Box::IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint, R3Vector *hitNormal, double *hitT) const
{
  if (IsEmpty()) return 0;
  // A start inside the box is itself the hit, at t = 0. No face is crossed there, so the ray's
  // direction is reported as the normal.
  if (PointInBox(ray.point, *this)) {
    if (hitPoint) *hitPoint = ray.point;
    if (hitNormal) *hitNormal = ray.direction;
    if (hitT) *hitT = 0;
    return 4;
  }
  return HitFace(ray, true, hitPoint, hitNormal, hitT) ? 4 : 0;
}

int R3Box::IntersectLine(const R3DirectedLine &line) const
{
  if (PointInBox(line.point, *this)) return 4;
  return HitFace(line, false, nullptr, nullptr, nullptr) ? 4 : 0;
}

int R3Box::IntersectPoint(const R3Point &point) const { return PointInBox(point, *this); }

void R3Box::MakeEmpty()
{
  // Inverted bounds let the first point grown into the box replace both min and max.
  min = R3Point(R3_INFINITY, R3_INFINITY, R3_INFINITY);
  max = R3Point(-R3_INFINITY, -R3_INFINITY, -R3_INFINITY);
}

void R3Box::ScaleAboutCenter(double s)
{
  if (IsEmpty()) return;
  R3Point c = Center();
  R3Vector half = max - c;
  // Scaling by 2 turns the range 0 to 4, with center 2 and half-extent 2, into -2 to 6. A negative
  // s would swap the corners.
  SetCorners(c - half * s, c + half * s);
}

void R3Box::Shift(const R3Vector &v)
{
  min += v;
  max += v;
}

// Grows by the shape's bounding box, which may reach beyond the shape itself.
void R3Box::GrowToShape(const R3Shape &shape) { GrowToBox(shape.BoundingBox()); }

void R3Box::GrowToBox(const R3Box &box)
{
  for (int axis = 0; axis < 3; axis++) {
    if (box.min[axis] < min[axis]) min[axis] = box.min[axis];
    if (box.max[axis] > max[axis]) max[axis] = box.max[axis];
  }
}

void R3Box::GrowToPoint(const R3Point &p)
{
  // Min and max are tested independently because the first point added to an empty box has to set
  // both.
  if (p.x < min.x) min.x = p.x;
  if (p.x > max.x) max.x = p.x;
  if (p.y < min.y) min.y = p.y;
  if (p.y > max.y) max.y = p.y;
  if (p.z < min.z) min.z = p.z;
  if (p.z > max.z) max.z = p.z;
}

void R3Box::ClipToBox(const R3Box &box)
{
  // Boxes that do not overlap need no special case: clipping 0 to 1 by 2 to 3 leaves min 2 and max
  // 1, which is empty.
  for (int axis = 0; axis < 3; axis++) {
    if (box.min[axis] > min[axis]) min[axis] = box.min[axis];
    if (box.max[axis] < max[axis]) max[axis] = box.max[axis];
  }
}

void R3Box::SetCorners(const R3Point &newMin, const R3Point &newMax)
{
  // The corners are stored as given, without sorting, so a min above max makes the box empty.
  min = newMin;
  max = newMax;
}

}  // namespace mora
