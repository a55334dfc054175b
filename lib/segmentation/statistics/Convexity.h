// Convexity and compactness of segments measured against prepared convex
// hulls: the hull's triangles, the ray cast over them, the depth of a
// segment below its hull and the compactness of the hull.
#pragma once

#include <vector>

#include <mora/R3DirectedLine.h>
#include <mora/R3Mesh.h>
#include <mora/R3Triangle.h>
#include <mora/SegmentLabels.h>

namespace mora {

// The faces of a hull mesh as triangles, in face order, over one vertex
// record per hull vertex (its position, its refreshed vertex normal and
// texture coordinates 0, 0). Owns the triangles and the vertex records.
class HullTriangles {
public:
  explicit HullTriangles(R3Mesh *hull);
  HullTriangles(const HullTriangles &) = delete;
  HullTriangles &operator=(const HullTriangles &) = delete;

  const std::vector<const R3Shape *> &Shapes() const { return shapes; }
  // The same triangles seen from their back side (vertex order reversed,
  // plane negated), made on first use; they share the vertex records.
  const std::vector<const R3Shape *> &BackShapes();

private:
  std::vector<R3TriangleVertex> vertices;
  std::vector<R3Triangle> triangles, backTriangles;
  std::vector<const R3Shape *> shapes, backShapes;
};

// The closest hit of the ray among the shapes, closer than 1e6 along the
// ray; ties keep the earlier shape. Fills the outputs given and returns
// whether anything was hit.
bool CastRayClosest(const R3DirectedLine &ray, const std::vector<const R3Shape *> &shapes,
                    const R3Shape **hitShape = nullptr, R3Point *hitPoint = nullptr, R3Vector *hitNormal = nullptr,
                    double *hitT = nullptr);

// A hull area or volume of -1 or 0 marks a segment without a usable hull; a
// negative one cannot be measured either.
bool HasUsableHull(double hullArea, double hullVolume);

// hullArea / hullVolume^(2/3): 6 for a cube, larger for less compact hulls.
double Compactness(double hullArea, double hullVolume);

// The convexity of a segment: the sum over its faces of area x depth below
// the hull along the face normal, over meanRadius (the mesh's
// MeanCentroidDistance) times the segment's area; 0 when all its faces lie
// on the hull. misses counts the faces whose ray met the hull from neither
// side (their depth counts as 0). The mesh is only read.
struct SegmentDepth {
  double convexity = 0;
  int misses = 0;
};
SegmentDepth SegmentConvexity(const R3Mesh &mesh, const SegmentLabels &segmentation, int segment, double meanRadius,
                              HullTriangles &hull);

}  // namespace mora
