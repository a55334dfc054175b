// A triangle over three shared vertex records (not owned). Its plane (unit
// normal by the right-hand rule over vertices 0, 1, 2), box and supported
// draw flags are derived from the vertices by RefreshTriangle and stay valid
// until a vertex moves.
#pragma once

#include <mora/R2Point.h>
#include <mora/R3Box.h>

namespace mora {

class ReportSink;

// A plain record shared by the triangles that use it. Whoever creates the
// records owns them and frees them after the triangles.
struct R3TriangleVertex {
  enum : unsigned int {
    HAS_NORMAL_FLAG = 0x100,
    HAS_TEXCOORD_FLAG = 0x200,
  };

  R3Point position;
  R3Vector normal;
  R2Point texCoord;
  unsigned int flags = 0;
  int mark = 0;

  R3TriangleVertex() = default;
  explicit R3TriangleVertex(const R3Point &position) : position(position) {}
  R3TriangleVertex(const R3Point &position, const R3Vector &normal)
    : position(position), normal(normal), flags(HAS_NORMAL_FLAG) {}
  R3TriangleVertex(const R3Point &position, const R3Vector &normal, const R2Point &texCoord)
    : position(position), normal(normal), texCoord(texCoord), flags(HAS_NORMAL_FLAG | HAS_TEXCOORD_FLAG) {}
};

class R3Triangle : public R3Surface {
public:
  R3TriangleVertex *vertex[3] = {nullptr, nullptr, nullptr};
  R3Plane plane;
  R3Box box;
  // The draw flags the vertices support: 0x033 always, 0x100 when all three
  // have normals, 0x200 when all three have texture coordinates.
  unsigned int flags = 0;
  int mark = 0;

  R3Triangle() = default;
  R3Triangle(R3TriangleVertex *v0, R3TriangleVertex *v1, R3TriangleVertex *v2);

  const R3Point &Position(int k) const { return vertex[k]->position; }

  // Vertices 1 and 2 equal vertex 0 within R3_EPSILON per coordinate.
  bool DegeneratesToPoint() const override;
  bool IsStraightLine() const override { return false; }
  // Vertex 2 within R3_EPSILON of the line through vertices 0 and 1.
  bool DegeneratesToLine() const override;
  bool IsFlatPatch() const override { return true; }
  bool LiesInPlane() const override { return true; }
  bool IsVolumetric() const override { return false; }
  bool IsConvexShape() const override { return true; }
  R3FacetRange FacetRange() const override { return R3FacetRange{1, 1}; }
  double PerimeterLength() const override;
  double SurfaceArea() const override;
  double EnclosedVolume() const override { return 0; }
  // The mean of the three positions.
  R3Point CenterPoint() const override;
  const R3Shape &BoundingShape() const override { return box; }
  R3Box BoundingBox() const override { return box; }
  // Around CenterPoint, through vertex 0.
  R3Sphere BoundingSphere() const override;
  // Moves every vertex position (and normal, as a normal), then refreshes.
  // Vertices shared with other triangles move for them too.
  void ApplyTransformation(const R3Transformation &t, ReportSink *warnings = nullptr) override;
  void Render(unsigned int flags) const override;
  const ShapeClassRecord &TypeRecord() const override { return R3TriangleClassRecord; }

  // 0 when the vertices lie on both sides; else the signed distance of the
  // vertex nearest the plane.
  double SignedDistanceToPlane(const R3Plane &plane) const override;

  int EnclosesSphere(const R3Sphere &sphere) const override;
  int EnclosesBox(const R3Box &box) const override;
  int EnclosesHalfspace(const R3Halfspace &) const override { return 0; }
  int EnclosesPlane(const R3Plane &) const override { return 0; }
  int EnclosesSegment(const R3LineSegment &segment) const override;
  int EnclosesRay(const R3DirectedLine &) const override { return 0; }
  int EnclosesLine(const R3DirectedLine &) const override { return 0; }
  int EnclosesPoint(const R3Point &point) const override;

  int LiesWithinShape(const R3Shape &shape) const override;
  int LiesWithinHalfspace(const R3Halfspace &halfspace) const override;
  // The triangle's plane equals the argument (normal and d within R3_EPSILON).
  int LiesWithinPlane(const R3Plane &plane) const override;

  // 0 apart; after clipping the triangle to the box: 1 for one point left,
  // 4 for two, 6 for an area.
  int IntersectBox(const R3Box &box) const override;
  // 0 when some vertex lies behind by more than R3_EPSILON and none in front
  // by more than R3_EPSILON; otherwise -1.
  int IntersectHalfspace(const R3Halfspace &halfspace) const override;
  // 1 for a crossing inside the triangle; for a segment in the triangle's
  // plane 4 when a piece of it lies in the triangle (1 for a single point).
  int IntersectSegment(const R3LineSegment &segment) const override;
  // 1 when the ray meets the plane from its front side at a point inside
  // the triangle, reporting the point, the plane's normal and t; else 0.
  int IntersectRay(const R3DirectedLine &ray, R3Point *hitPoint = nullptr, R3Vector *hitNormal = nullptr,
                   double *hitT = nullptr) const override;
  // 1 for a crossing inside the triangle; 4 for a line in the triangle's
  // plane that meets it; else 0.
  int IntersectLine(const R3DirectedLine &line) const override;
  int IntersectPoint(const R3Point &point) const override;

  // Swaps vertices 0 and 2 and negates the plane.
  virtual void FlipSide();
  // Reflects every vertex position and normal across the plane, swaps
  // vertices 0 and 2 (keeping the winding) and refreshes.
  virtual void MirrorAcrossPlane(const R3Plane &mirror);
  virtual void SetVertexArray(R3TriangleVertex *const vertices[3]);
  virtual void SetVertices(R3TriangleVertex *v0, R3TriangleVertex *v1, R3TriangleVertex *v2);
  virtual void SetMark(int value) { mark = value; }
  // Plane, box and flags from the current vertices.
  virtual void RefreshTriangle();

  // The inward plane of edge k (vertex k to vertex k + 1), through vertex k + 1.
  R3Plane EdgePlane(int k) const;
};

// Clips the triangle p0, p1, p2 as a polygon to the box: the min faces x, y,
// z (keeping coordinates >= min), then the max faces (keeping <= max), each
// clip inserting the crossings of the edges whose ends lie strictly on both
// sides; no tolerance, points exactly on a face stay. Writes the polygon left
// (at most 9 points) and returns its size, 0 when nothing is left.
int ClipTriangleToBox(const R3Point &p0, const R3Point &p1, const R3Point &p2, const R3Box &box, R3Point out[9]);

}  // namespace mora
