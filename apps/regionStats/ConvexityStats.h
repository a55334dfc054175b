// Convexity and compactness of segments measured against prepared convex
// hulls: the hull records, the hull's triangles and the ray cast over them.
#pragma once

#include <vector>

#include <mora/R3DirectedLine.h>
#include <mora/R3Mesh.h>
#include <mora/R3Triangle.h>

namespace mora {

struct HullRecord {
  double hullArea = 0;
  double hullVol = 0;
  double convexity = 0;
  double compactness = 0;
};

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

}  // namespace mora
