// A sphere; a negative radius means empty (the empty sphere has center
// (0, 0, 0) and radius -1).
#pragma once

#include <mora/R3Shape.h>

namespace mora {

class ReportSink;

class R3Sphere : public R3Solid {
public:
  R3Point center;
  double radius = -1;

  R3Sphere() = default;  // the empty sphere
  R3Sphere(const R3Point &center, double radius) : center(center), radius(radius) {}

  // |radius| <= R3_EPSILON
  bool DegeneratesToPoint() const override;
  bool IsStraightLine() const override { return false; }
  bool DegeneratesToLine() const override { return DegeneratesToPoint(); }
  bool IsFlatPatch() const override { return false; }
  bool LiesInPlane() const override { return DegeneratesToPoint(); }
  bool IsVolumetric() const override { return true; }
  bool IsConvexShape() const override { return true; }
  R3FacetRange FacetRange() const override { return R3FacetRange{128, 128}; }
  double PerimeterLength() const override { return 0; }
  double SurfaceArea() const override;
  double EnclosedVolume() const override;
  R3Point CenterPoint() const override { return center; }
  const R3Shape &BoundingShape() const override { return *this; }
  R3Box BoundingBox() const override;
  R3Sphere BoundingSphere() const override { return *this; }
  // Moves the center; the radius scales by t.ScaleFactor(), with the warning
  // "Sphere transformed by anisotropic transformation" when t is not isotropic.
  void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr) override;
  void Render(unsigned int flags) const override;
  const ShapeClassRecord &TypeRecord() const override { return R3SphereClassRecord; }

  double DistanceToShape(const R3Shape &shape) const override;
  double DistanceToSphere(const R3Sphere &sphere) const override;
  double DistanceToBox(const R3Box &box) const override;
  double DistanceToHalfspace(const R3Halfspace &halfspace) const override;
  double DistanceToPlane(const R3Plane &plane) const override;
  double DistanceToSegment(const R3LineSegment &segment) const override;
  double DistanceToRay(const R3DirectedLine &ray) const override;
  double DistanceToLine(const R3DirectedLine &line) const override;
  double DistanceToPoint(const R3Point &point) const override;
  double SignedDistanceToPlane(const R3Plane &plane) const override;

  int EnclosesShape(const R3Shape &shape) const override;
  // Strictly: a sphere does not enclose an identical one.
  int EnclosesSphere(const R3Sphere &sphere) const override;
  int EnclosesBox(const R3Box &box) const override;
  // 1 only for a sphere of unbounded radius (likewise planes, rays and lines).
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
  // 0 apart, 1 touching (within R3_EPSILON), -1 overlapping.
  int IntersectSphere(const R3Sphere &sphere) const override;
  // 1 or 0, as the box's test.
  int IntersectBox(const R3Box &box) const override;
  int IntersectHalfspace(const R3Halfspace &halfspace) const override;
  int IntersectPlane(const R3Plane &plane) const override;
  int IntersectSegment(const R3LineSegment &segment) const override { return IntersectSegmentAsRay(segment); }
  // A start inside gives 4 with the start, the ray's own direction as normal
  // and t = 0; otherwise the near crossing, 1 when tangent and 4 when not.
  int IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint = nullptr, R3Vector *hitNormal = nullptr,
                   double *hitT = nullptr) const override;
  // 4 through the sphere, 1 tangent, 0 apart.
  int IntersectLine(const R3DirectedLine &line) const override;
  int IntersectPoint(const R3Point &point) const override;

  virtual void MakeEmpty();
  virtual void Shift(const R3Vector &v) { center += v; }
  virtual void MoveCenter(const R3Point &p) { center = p; }
  virtual void SetRadius(double r) { radius = r; }
};

}  // namespace mora
