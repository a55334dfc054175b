// The root of the 3-D shape classes. The operations are declared in their
// fixed slot order; every one has a default here, which for most of the
// geometric tests is the fatal error "Not implemented".
//
// The geometric tests come in families of nine, one per argument kind in the
// order: any shape (double dispatch), sphere, box, half-space, plane,
// segment, ray (an R3DirectedLine read from its point on), line, point.
// Results: distances are non-negative doubles (unless signed); Encloses and
// LiesWithin answer 1 or 0; Intersect answers 0 for no contact, 1 for a
// single point (or tangency), 4 for contact in more than one point (overlap,
// a ray starting inside, a segment lying in a plane), 6 for a triangle
// crossing a box in an area, and -1 for contact in the overlap tests of
// boxes, spheres, planes and half-spaces. Callers wanting yes or no test for
// non-zero.
#pragma once

#include <mora/R3DirectedLine.h>
#include <mora/R3LineSegment.h>
#include <mora/R3Plane.h>
#include <mora/ShapeClassRecord.h>

namespace mora {

class ReportSink;

class R3Box;
class R3Sphere;
class R3Transformation;

// Draw flags passed to Render; an R3Triangle's flags say which it supports.
enum : unsigned int {
  R3_EDGES_DRAW_FLAG = 0x001,             // the outline (edges or silhouette)
  R3_SURFACES_DRAW_FLAG = 0x002,          // the surface
  R3_SURFACE_NORMALS_DRAW_FLAG = 0x010,   // one normal per face
  R3_SURFACE_TEXTURE_DRAW_FLAG = 0x020,   // texture coordinates from positions
  R3_VERTEX_NORMALS_DRAW_FLAG = 0x100,    // per-vertex normals
  R3_VERTEX_TEXTURE_DRAW_FLAG = 0x200,    // per-vertex texture coordinates
};

// FacetRange: how many facets drawing the shape takes, low and high.
struct R3FacetRange {
  double low = 0, high = 0;
};

class R3Shape {
public:
  virtual ~R3Shape() = default;

  // Shape properties (exact tests unless a class says otherwise).
  virtual bool DegeneratesToPoint() const { return false; }
  virtual bool IsStraightLine() const { return false; }
  virtual bool DegeneratesToLine() const { return false; }
  virtual bool IsFlatPatch() const { return false; }
  virtual bool LiesInPlane() const { return false; }
  virtual bool IsVolumetric() const { return false; }
  virtual bool IsConvexShape() const { return false; }
  virtual R3FacetRange FacetRange() const { return R3FacetRange(); }
  virtual double PerimeterLength() const { return 0; }
  virtual double SurfaceArea() const { return 0; }
  virtual double EnclosedVolume() const { return 0; }
  // Default: the center of BoundingBox.
  virtual R3Point CenterPoint() const;
  // A shape that bounds this one. Default: fatal "Not Implemented".
  virtual const R3Shape &BoundingShape() const;
  // Defaults: those of BoundingShape.
  virtual R3Box BoundingBox() const;
  virtual R3Sphere BoundingSphere() const;
  // Default: fatal "Not Implemented".
  // A transformation the shape cannot follow exactly is said in the
  // warnings, when given.
  virtual void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr);
  // Draws through the installed GeometryDrawing. Default: fatal "Not Implemented".
  virtual void Render(unsigned int flags) const;
  // Render(R3_EDGES_DRAW_FLAG) when that flag is set, otherwise nothing.
  virtual void RenderOutline(unsigned int flags) const;
  virtual int TypeId() const { return TypeRecord().id; }
  virtual const char *TypeName() const { return TypeRecord().name; }
  virtual const ShapeClassRecord &TypeRecord() const { return R3ShapeClassRecord; }

  // Distances (slots 22 to 31).
  virtual double DistanceToShape(const R3Shape &shape) const;
  virtual double DistanceToSphere(const R3Sphere &sphere) const;
  virtual double DistanceToBox(const R3Box &box) const;
  virtual double DistanceToHalfspace(const R3Halfspace &halfspace) const;
  virtual double DistanceToPlane(const R3Plane &plane) const;
  virtual double DistanceToSegment(const R3LineSegment &segment) const;
  virtual double DistanceToRay(const R3DirectedLine &ray) const;
  virtual double DistanceToLine(const R3DirectedLine &line) const;
  virtual double DistanceToPoint(const R3Point &point) const;
  virtual double SignedDistanceToPlane(const R3Plane &plane) const;

  // This shape encloses the argument (slots 32 to 40).
  virtual int EnclosesShape(const R3Shape &shape) const;
  virtual int EnclosesSphere(const R3Sphere &sphere) const;
  virtual int EnclosesBox(const R3Box &box) const;
  virtual int EnclosesHalfspace(const R3Halfspace &halfspace) const;
  virtual int EnclosesPlane(const R3Plane &plane) const;
  virtual int EnclosesSegment(const R3LineSegment &segment) const;
  virtual int EnclosesRay(const R3DirectedLine &ray) const;
  virtual int EnclosesLine(const R3DirectedLine &line) const;
  virtual int EnclosesPoint(const R3Point &point) const;

  // This shape lies within the argument (slots 41 to 49).
  virtual int LiesWithinShape(const R3Shape &shape) const;
  virtual int LiesWithinSphere(const R3Sphere &sphere) const;
  virtual int LiesWithinBox(const R3Box &box) const;
  virtual int LiesWithinHalfspace(const R3Halfspace &halfspace) const;
  virtual int LiesWithinPlane(const R3Plane &plane) const;
  virtual int LiesWithinSegment(const R3LineSegment &segment) const;
  virtual int LiesWithinRay(const R3DirectedLine &ray) const;
  virtual int LiesWithinLine(const R3DirectedLine &line) const;
  virtual int LiesWithinPoint(const R3Point &point) const;

  // Contact with the argument (slots 50 to 58). IntersectRay fills each of
  // hit point, surface normal there and ray parameter only when given.
  virtual int IntersectShape(const R3Shape &shape) const;
  virtual int IntersectSphere(const R3Sphere &sphere) const;
  virtual int IntersectBox(const R3Box &box) const;
  virtual int IntersectHalfspace(const R3Halfspace &halfspace) const;
  virtual int IntersectPlane(const R3Plane &plane) const;
  virtual int IntersectSegment(const R3LineSegment &segment) const;
  virtual int IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint = nullptr, R3Vector *hitNormal = nullptr,
                           double *hitT = nullptr) const;
  virtual int IntersectLine(const R3DirectedLine &line) const;
  virtual int IntersectPoint(const R3Point &point) const;

protected:
  // IntersectSegment through IntersectRay with the segment as a ray, for
  // shapes whose ray test reports the parameter of every hit.
  int IntersectSegmentAsRay(const R3LineSegment &segment) const;
};

// The 3-D shapes with volume, and those without.
class R3Solid : public R3Shape {};
class R3Surface : public R3Shape {};

}  // namespace mora
