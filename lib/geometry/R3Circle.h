// A flat disk: center, radius and the plane it lies in (the plane's normal
// is the circle's normal; plane.d always equals -(normal . center)).
#pragma once

#include <mora/R3Shape.h>

namespace mora {

class ReportSink;

class R3Circle : public R3Surface {
public:
  R3Point center;
  double radius = -1;
  R3Plane plane{0, 0, 1, 0};

  R3Circle() = default;
  // d := -(normal . center); the normal is used as given.
  R3Circle(const R3Point &center, double radius, const R3Vector &normal)
    : center(center), radius(radius), plane(center, normal) {}

  R3Vector Normal() const { return plane.Normal(); }

  bool DegeneratesToPoint() const override { return radius == 0; }
  bool IsStraightLine() const override { return false; }
  bool DegeneratesToLine() const override { return DegeneratesToPoint(); }
  bool IsFlatPatch() const override { return true; }
  bool LiesInPlane() const override { return true; }
  bool IsVolumetric() const override { return false; }
  bool IsConvexShape() const override { return true; }
  R3FacetRange FacetRange() const override { return R3FacetRange{1, 1}; }
  double PerimeterLength() const override;
  double SurfaceArea() const override;
  double EnclosedVolume() const override { return 0; }
  R3Point CenterPoint() const override { return center; }
  const R3Shape &BoundingShape() const override { return *this; }
  // center +- radius on each axis.
  R3Box BoundingBox() const override;
  R3Sphere BoundingSphere() const override;
  // Moves the center and the plane; the radius scales by t.ScaleFactor(),
  // with the warning "Circle transformed by anisotropic transformation" when
  // t is not isotropic.
  void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr) override;
  void Render(unsigned int flags) const override;
  const ShapeClassRecord &TypeRecord() const override { return R3CircleClassRecord; }

  int LiesWithinShape(const R3Shape &shape) const override;
  // Against the circle's extent across the half-space's plane.
  int LiesWithinHalfspace(const R3Halfspace &halfspace) const override;
  int IntersectHalfspace(const R3Halfspace &halfspace) const override;
  int IntersectSegment(const R3LineSegment &segment) const override { return IntersectSegmentAsRay(segment); }
  // 1 where the ray crosses the disk from its front side (within R3_EPSILON
  // of the rim), with the circle's normal; 4 for a ray lying in the circle's
  // plane that reaches the disk, with its entry point; 0 otherwise.
  int IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint = nullptr, R3Vector *hitNormal = nullptr,
                   double *hitT = nullptr) const override;

  // Negates the plane (normal and d).
  virtual void FlipSide() { plane.Flip(); }
  virtual void MoveCenter(const R3Point &p);
  // Center and plane move by v.
  virtual void Shift(const R3Vector &v);
  // The normal is used as given (not normalised).
  virtual void SetNormal(const R3Vector &n);
  virtual void SetRadius(double r) { radius = r; }
  virtual void SetCircle(const R3Point &center, double radius, const R3Vector &normal);
};

// Half-space tests of a circle, shared with the cylinder's caps: the circle
// reaches r sin(angle between the normals) across the half-space's plane.
double CircleExtentAcross(const R3Circle &circle, const R3Plane &plane);

}  // namespace mora
