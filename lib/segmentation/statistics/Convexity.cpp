#include <mora/Convexity.h>

#include <cmath>

namespace mora {

namespace {

// Hits at this distance along the ray or farther are ignored.
const double RAY_SEARCH_LIMIT = 1e6;

// The double nearest 2/3.
const double COMPACTNESS_EXPONENT = 0.6666666666666666;

}  // namespace

HullTriangles::HullTriangles(R3Mesh *hull)
{
  const int nvertices = hull->vertices.NEntries();
  const int nfaces = hull->faces.NEntries();
  // The triangles point into these arrays: they are sized once.
  vertices.reserve(nvertices);
  for (int i = 0; i < nvertices; i++) {
    R3MeshVertex *vertex = hull->vertices.Kth(i);
    hull->RefreshVertexNormal(vertex);
    vertices.emplace_back(vertex->position, vertex->normal, R2Point(0, 0));
  }
  triangles.reserve(nfaces);
  shapes.reserve(nfaces);
  for (int i = 0; i < nfaces; i++) {
    R3MeshVertex *const *corner = hull->faces.Kth(i)->vertex;
    triangles.emplace_back(&vertices[corner[0]->id], &vertices[corner[1]->id], &vertices[corner[2]->id]);
    shapes.push_back(&triangles.back());
  }
}

const std::vector<const R3Shape *> &HullTriangles::BackShapes()
{
  if (backShapes.empty() && !triangles.empty()) {
    backTriangles = triangles;
    backShapes.reserve(backTriangles.size());
    for (R3Triangle &triangle : backTriangles) {
      triangle.FlipSide();
      backShapes.push_back(&triangle);
    }
  }
  return backShapes;
}

bool CastRayClosest(const R3DirectedLine &ray, const std::vector<const R3Shape *> &shapes, const R3Shape **hitShape,
                    R3Point *hitPoint, R3Vector *hitNormal, double *hitT)
{
  double best = RAY_SEARCH_LIMIT;
  bool found = false;
  for (const R3Shape *shape : shapes) {
    R3Point point;
    R3Vector normal;
    double t;
    if (!shape->IntersectRay(ray, &point, &normal, &t) || !(t < best)) continue;
    best = t;
    found = true;
    if (hitShape) *hitShape = shape;
    if (hitPoint) *hitPoint = point;
    if (hitNormal) *hitNormal = normal;
    if (hitT) *hitT = t;
  }
  return found;
}

// A ray that meets no triangle facing it (hulls whose triangles face
// outwards, grazing rays) is cast again at the triangles' back sides; inside
// a convex hull it leaves through exactly one triangle either way.
SegmentDepth SegmentConvexity(const R3Mesh &mesh, const SegmentLabels &segmentation, int segment, double meanRadius,
                              HullTriangles &hull)
{
  SegmentDepth result;
  double sum = 0;
  for (int i = segmentation.segmentStart[segment]; i < segmentation.segmentStart[segment + 1]; i++) {
    const R3MeshFace *face = mesh.faces.Kth(segmentation.segmentFaces[i]);
    const double area = FaceArea(face);
    const R3Point centroid = mesh.FaceCentroid(face);
    const R3DirectedLine ray(centroid, FacePlane(face).Normal());
    R3Point hit;
    if (CastRayClosest(ray, hull.Shapes(), nullptr, &hit) || CastRayClosest(ray, hull.BackShapes(), nullptr, &hit)) {
      sum += area * R3Distance(centroid, hit);
    } else {
      result.misses++;
    }
  }
  const double scale = meanRadius * segmentation.segmentArea[segment];
  result.convexity = scale != 0 ? sum / scale : 0;
  return result;
}

bool HasUsableHull(double hullArea, double hullVolume) { return hullArea > 0 && hullVolume > 0; }

double Compactness(double hullArea, double hullVolume) { return hullArea / std::pow(hullVolume, COMPACTNESS_EXPONENT); }

}  // namespace mora
