// A closed cylinder: the axis runs from the base center to the top center;
// base and top are its cap circles (base normal -axis direction, top normal
// +axis direction), both of the cylinder's radius.
#pragma once

#include <mora/R3Circle.h>

namespace mora {

class ReportSink;

class R3Cylinder : public R3Solid {
public:
  R3LineSegment axis;
  R3Circle base;
  R3Circle top;

  R3Cylinder();  // the empty cylinder: both ends at the origin, radius -1
  R3Cylinder(const R3Point &basePoint, const R3Point &topPoint, double radius);

  double Radius() const { return base.radius; }
  double Height() const { return axis.length; }

  bool DegeneratesToPoint() const override;
  bool IsStraightLine() const override { return false; }
  bool DegeneratesToLine() const override { return Radius() == 0; }
  bool IsFlatPatch() const override { return false; }
  bool LiesInPlane() const override { return Radius() == 0 || Height() == 0; }
  bool IsVolumetric() const override { return true; }
  bool IsConvexShape() const override { return true; }
  R3FacetRange FacetRange() const override { return R3FacetRange{10, 34}; }
  double PerimeterLength() const override { return 0; }
  double SurfaceArea() const override;
  double EnclosedVolume() const override;
  R3Point CenterPoint() const override { return Midpoint(axis.start, axis.end); }
  const R3Shape &BoundingShape() const override { return *this; }
  // The union of the caps' boxes (each center +- radius on every axis).
  R3Box BoundingBox() const override;
  R3Sphere BoundingSphere() const override;
  // Moves the axis (its length becomes the distance between the moved ends)
  // and both caps.
  void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr) override;
  void Render(unsigned int flags) const override;
  const ShapeClassRecord &TypeRecord() const override { return R3CylinderClassRecord; }

  // Within R3_EPSILON of the solid.
  int EnclosesPoint(const R3Point &point) const override;
  int LiesWithinShape(const R3Shape &shape) const override;
  // Both caps lie within it.
  int LiesWithinHalfspace(const R3Halfspace &halfspace) const override;
  // -1 if either cap meets it, else 0.
  int IntersectHalfspace(const R3Halfspace &halfspace) const override;
  int IntersectSegment(const R3LineSegment &segment) const override { return IntersectSegmentAsRay(segment); }
  // 1 on a hit of a cap (with the cap's normal) or of the side (with the
  // outward radial direction over the radius); 0 on a miss.
  int IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint = nullptr, R3Vector *hitNormal = nullptr,
                   double *hitT = nullptr) const override;
  int IntersectPoint(const R3Point &point) const override { return EnclosesPoint(point); }

  virtual void MakeEmpty();
  virtual void Shift(const R3Vector &v);
  virtual void SetAxis(const R3LineSegment &segment);
  virtual void SetRadius(double r);
};

// The empty cylinder.
const R3Cylinder &R3EmptyCylinder();

}  // namespace mora
