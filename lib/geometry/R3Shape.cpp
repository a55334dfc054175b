/*
 * Supplies the fallback behaviour of the shape root class. The bounds form a chain: CenterPoint
 * asks BoundingBox, and BoundingBox and BoundingSphere ask the shape returned by BoundingShape,
 * whose default ends in a fatal error. The pairwise geometric tests end in the same kind of error,
 * so a derived class must override each one that its callers can reach. IntersectSegmentAsRay is
 * the helper with real work in it: it answers a segment test from the derived class's own
 * IntersectRay.
 */
#include <mora/R3Shape.h>

#include <mora/R3Box.h>
#include <mora/R3Sphere.h>
#include <mora/Report.h>

namespace mora {

namespace {

// Slots 13, 16 and 17 and slots 22 to 58 carry different wordings.
[[noreturn]] void NotImplementedCapitalised() { ReportFatal("Not Implemented"); }
// Because this never returns, the defaults below can call it in place of returning a value.
[[noreturn]] void NotImplemented() { ReportFatal("Not implemented"); }

}  // namespace

R3Point R3Shape::CenterPoint() const { return BoundingBox().Center(); }
const R3Shape &R3Shape::BoundingShape() const { NotImplementedCapitalised(); }
// A class whose BoundingShape returns itself must override this and BoundingSphere, or the call
// would come straight back here without end.
R3Box R3Shape::BoundingBox() const { return BoundingShape().BoundingBox(); }
R3Sphere R3Shape::BoundingSphere() const { return BoundingShape().BoundingSphere(); }
void R3Shape::ApplyTransformation(const R3Transformation &, ReportSink *) { NotImplementedCapitalised(); }
void R3Shape::Render(unsigned int) const { NotImplementedCapitalised(); }

void R3Shape::RenderOutline(unsigned int flags) const
{
  // Passes on the edges flag alone: flags 0x003 lead to Render(0x001), and flags 0x002 draw
  // nothing.
  if (flags & R3_EDGES_DRAW_FLAG) Render(R3_EDGES_DRAW_FLAG);
}

double R3Shape::DistanceToShape(const R3Shape &) const { NotImplemented(); }
double R3Shape::DistanceToSphere(const R3Sphere &) const { NotImplemented(); }
double R3Shape::DistanceToBox(const R3Box &) const { NotImplemented(); }
double R3Shape::DistanceToHalfspace(const R3Halfspace &) const { NotImplemented(); }
double R3Shape::DistanceToPlane(const R3Plane &) const { NotImplemented(); }
double R3Shape::DistanceToSegment(const R3LineSegment &) const { NotImplemented(); }
double R3Shape::DistanceToRay(const R3DirectedLine &) const { NotImplemented(); }
double R3Shape::DistanceToLine(const R3DirectedLine &) const { NotImplemented(); }
double R3Shape::DistanceToPoint(const R3Point &) const { NotImplemented(); }
double R3Shape::SignedDistanceToPlane(const R3Plane &) const { NotImplemented(); }

int R3Shape::EnclosesShape(const R3Shape &) const { NotImplemented(); }
int R3Shape::EnclosesSphere(const R3Sphere &) const { NotImplemented(); }
int R3Shape::EnclosesBox(const R3Box &) const { NotImplemented(); }
int R3Shape::EnclosesHalfspace(const R3Halfspace &) const { NotImplemented(); }
int R3Shape::EnclosesPlane(const R3Plane &) const { NotImplemented(); }
int R3Shape::EnclosesSegment(const R3LineSegment &) const { NotImplemented(); }
int R3Shape::EnclosesRay(const R3DirectedLine &) const { NotImplemented(); }
int R3Shape::EnclosesLine(const R3DirectedLine &) const { NotImplemented(); }
int R3Shape::EnclosesPoint(const R3Point &) const { NotImplemented(); }

int R3Shape::LiesWithinShape(const R3Shape &) const { NotImplemented(); }
int R3Shape::LiesWithinSphere(const R3Sphere &) const { NotImplemented(); }
int R3Shape::LiesWithinBox(const R3Box &) const { NotImplemented(); }
int R3Shape::LiesWithinHalfspace(const R3Halfspace &) const { NotImplemented(); }
int R3Shape::LiesWithinPlane(const R3Plane &) const { NotImplemented(); }
int R3Shape::LiesWithinSegment(const R3LineSegment &) const { NotImplemented(); }
int R3Shape::LiesWithinRay(const R3DirectedLine &) const { NotImplemented(); }
int R3Shape::LiesWithinLine(const R3DirectedLine &) const { NotImplemented(); }
int R3Shape::LiesWithinPoint(const R3Point &) const { NotImplemented(); }

int R3Shape::IntersectShape(const R3Shape &) const { NotImplemented(); }
int R3Shape::IntersectSphere(const R3Sphere &) const { NotImplemented(); }
int R3Shape::IntersectBox(const R3Box &) const { NotImplemented(); }
int R3Shape::IntersectHalfspace(const R3Halfspace &) const { NotImplemented(); }
int R3Shape::IntersectPlane(const R3Plane &) const { NotImplemented(); }
int R3Shape::IntersectSegment(const R3LineSegment &) const { NotImplemented(); }
int R3Shape::IntersectRay(const R3DirectedLine &, R3Point *, R3Vector *, double *) const { NotImplemented(); }
int R3Shape::IntersectLine(const R3DirectedLine &) const { NotImplemented(); }
int R3Shape::IntersectPoint(const R3Point &) const { NotImplemented(); }

// Runs the virtual ray test along the segment's line and then discards hits past the segment's
// end. With length 2, a hit at t = 5 gives 0, while a hit at t = 2 still counts. The comparison
// needs t to be a distance along the line, in the same unit as segment.length.
int R3Shape::IntersectSegmentAsRay(const R3LineSegment &segment) const
{
  double t = 0;
  int result = IntersectRay(segment.Line(), nullptr, nullptr, &t);
  switch (result) {
  case 0:
    return 0;
  case 1:
  case 3:
  case 4:
    // A hit beyond the segment's end is no contact, whatever its kind. (A ray
    // test that reports no parameter leaves t at 0.)
    if (t - segment.length > R3_EPSILON) return 0;
    // Results 3 and 4 both become 4, so callers of the segment test see only 0, 1 or 4.
    return result == 1 ? 1 : 4;
  default:
    ReportFatal("Illegal intersection");
  }
}

}  // namespace mora
