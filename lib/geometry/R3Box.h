// An axis-aligned box given by its min and max corners. Empty when min
// exceeds max on some axis; the empty box has min (R3_INFINITY, ...) and max
// (-R3_INFINITY, ...), and every grow operation starts from it.
#pragma once

#include <mora/R3Shape.h>

namespace mora {

class ReportSink;

class R3Box : public R3Solid {
public:
  R3Point min{R3_INFINITY, R3_INFINITY, R3_INFINITY};
  R3Point max{-R3_INFINITY, -R3_INFINITY, -R3_INFINITY};

  R3Box() = default;  // the empty box
  // Both corners stored unchanged.
  R3Box(const R3Point &min, const R3Point &max) : min(min), max(max) {}
  R3Box(double xmin, double ymin, double zmin, double xmax, double ymax, double zmax)
    : min(xmin, ymin, zmin), max(xmax, ymax, zmax) {}

  // Not virtual.
  bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
  // Not empty and all six coordinates bounded (strictly inside +-R3_RANGE_LIMIT).
  bool IsFiniteBox() const;
  // -1 if max < min on some axis; otherwise how many axes have max > min (0..3).
  int ExtentCount() const;
  // The corner with x from max when o has bit 4, y when bit 2, z when bit 1
  // (the Octant numbering); any o outside 0..7 is fatal "Invalid octant for box corner".
  R3Point CornerByOctant(int octant) const;
  R3Point Center() const { return Midpoint(min, max); }
  double AxisLength(int axis) const { return max[axis] - min[axis]; }
  double XLength() const { return max.x - min.x; }
  double YLength() const { return max.y - min.y; }
  double ZLength() const { return max.z - min.z; }

  bool DegeneratesToPoint() const override;
  bool IsStraightLine() const override { return false; }
  bool DegeneratesToLine() const override { return ExtentCount() < 2; }
  bool IsFlatPatch() const override { return false; }
  bool LiesInPlane() const override { return ExtentCount() < 3; }
  bool IsVolumetric() const override { return true; }
  bool IsConvexShape() const override { return true; }
  R3FacetRange FacetRange() const override { return R3FacetRange{6, 6}; }
  double PerimeterLength() const override { return 0; }
  double SurfaceArea() const override;
  double EnclosedVolume() const override;
  R3Point CenterPoint() const override { return Center(); }
  const R3Shape &BoundingShape() const override { return *this; }
  R3Box BoundingBox() const override { return *this; }
  R3Sphere BoundingSphere() const override;
  // The box of the eight transformed corners; an empty box stays as it is.
  void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr) override;
  void Render(unsigned int flags) const override;
  const ShapeClassRecord &TypeRecord() const override { return R3BoxClassRecord; }

  double DistanceToShape(const R3Shape &shape) const override;
  double DistanceToSphere(const R3Sphere &sphere) const override;
  double DistanceToBox(const R3Box &box) const override;
  double DistanceToPlane(const R3Plane &plane) const override;
  double DistanceToPoint(const R3Point &point) const override;
  double SignedDistanceToPlane(const R3Plane &plane) const override;

  int EnclosesShape(const R3Shape &shape) const override;
  int EnclosesSphere(const R3Sphere &sphere) const override;
  int EnclosesBox(const R3Box &box) const override;
  // 0 when the corner farthest along the normal is bounded; otherwise fatal
  // "Not Implemented" (as for planes, rays and lines with an unbounded box).
  int EnclosesHalfspace(const R3Halfspace &halfspace) const override;
  int EnclosesPlane(const R3Plane &plane) const override;
  int EnclosesSegment(const R3LineSegment &segment) const override;
  int EnclosesRay(const R3DirectedLine &ray) const override;
  int EnclosesLine(const R3DirectedLine &line) const override;
  int EnclosesPoint(const R3Point &point) const override;

  int LiesWithinShape(const R3Shape &shape) const override;
  int LiesWithinSphere(const R3Sphere &sphere) const override;
  int LiesWithinBox(const R3Box &box) const override;
  int LiesWithinHalfspace(const R3Halfspace &halfspace) const override;
  int LiesWithinPlane(const R3Plane &plane) const override;
  int LiesWithinSegment(const R3LineSegment &segment) const override;
  int LiesWithinRay(const R3DirectedLine &ray) const override;
  int LiesWithinLine(const R3DirectedLine &line) const override;
  int LiesWithinPoint(const R3Point &point) const override;

  int IntersectShape(const R3Shape &shape) const override;
  // 1 when the sphere reaches within R3_EPSILON of the box, else 0.
  int IntersectSphere(const R3Sphere &sphere) const override;
  // -1 (overlap, touching included) unless separated by more than R3_EPSILON on an axis.
  int IntersectBox(const R3Box &box) const override;
  int IntersectHalfspace(const R3Halfspace &halfspace) const override;
  // -1 unless all corners lie strictly on one side (no tolerance).
  int IntersectPlane(const R3Plane &plane) const override;
  int IntersectSegment(const R3LineSegment &segment) const override { return IntersectSegmentAsRay(segment); }
  // 4 on a hit: a start inside reports the start, the ray's own direction as
  // normal and t = 0; otherwise the first face crossed (axes x, y, z) with
  // its outward normal.
  int IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint = nullptr, R3Vector *hitNormal = nullptr,
                   double *hitT = nullptr) const override;
  int IntersectLine(const R3DirectedLine &line) const override;
  int IntersectPoint(const R3Point &point) const override;

  virtual void MakeEmpty();
  // Unless empty: min := c - s (max - c), max := c + s (max - c) about the center c.
  virtual void ScaleAboutCenter(double s);
  virtual void Shift(const R3Vector &v);
  virtual void GrowToShape(const R3Shape &shape);
  virtual void GrowToBox(const R3Box &box);
  // Per axis: lowers min and raises max to take in p.
  virtual void GrowToPoint(const R3Point &p);
  // Per axis the larger min and smaller max; the result may be empty.
  virtual void ClipToBox(const R3Box &box);
  virtual void SetCorners(const R3Point &min, const R3Point &max);

private:
  // The face test shared by rays and lines: the first face whose crossing
  // lies within the face widened by R3_EPSILON. A ray also needs the face
  // ahead of its start.
  bool HitFace(const R3DirectedLine &line, bool ray, R3Point *hitPoint, R3Vector *hitNormal, double *hitT) const;
};

// The empty box.
const R3Box &R3EmptyBox();

}  // namespace mora
