// Convexity and compactness of the segments against prepared convex hulls.
#include "ConvexityStats.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <mora/JoinPath.h>

#include "StatsCommon.h"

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

namespace {

struct SegmentDepth {
  double convexity = 0;
  int misses = 0;  // faces whose ray met the hull from neither side
};

// Sum over the faces of area x depth below the hull along the face normal,
// over R A. A ray that meets no triangle facing it (hulls whose triangles
// face outwards, grazing rays) is cast again at the triangles' back sides;
// inside a convex hull it leaves through exactly one triangle either way.
SegmentDepth SegmentConvexity(R3Mesh *mesh, const SegmentLabels &segmentation, int segment, double meanRadius,
                              HullTriangles &hull)
{
  SegmentDepth result;
  double sum = 0;
  for (int i = segmentation.segmentStart[segment]; i < segmentation.segmentStart[segment + 1]; i++) {
    R3MeshFace *face = mesh->faces.Kth(segmentation.segmentFaces[i]);
    const double area = FaceArea(face);
    const R3Point centroid = mesh->FaceCentroid(face);
    if (!(face->flags & R3MeshFace::PlaneValidFlag)) mesh->RefreshFacePlane(face);
    const R3DirectedLine ray(centroid, face->plane.Normal());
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

// Reads "k area volume" for every segment k in order; false on a record
// out of order or unreadable.
bool ReadAreaVolumes(std::ifstream &in, int nsegments, const char *model, int g, bool verbose,
                     std::vector<HullRecord> &records)
{
  records.assign(nsegments, HullRecord());
  for (int k = 0; k < nsegments; k++) {
    int index;
    if (!(in >> index) || index != k || !(in >> records[k].hullArea >> records[k].hullVol)) return false;
    if (verbose)
      std::printf("   semgentation %s_%d segment %d: hullArea = %4f, hullVol = %4f\n", model, g, k,
                  records[k].hullArea, records[k].hullVol);
  }
  return true;
}

// -1 and 0 mark a segment without a usable hull; a negative area or volume
// cannot be measured either.
bool HasUsableHull(const HullRecord &record) { return record.hullArea > 0 && record.hullVol > 0; }

}  // namespace

int ConvexityStats(R3Mesh &mesh_of_all, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = stats_options.verbose;
  const char *model = stats_options.modelId;
  if (verbose) std::printf("Processing convexity/compactness info \n");

  std::vector<HullRecord> measured;
  for (size_t gi = 0; gi < segmentations.size(); gi++) {
    const int g = static_cast<int>(gi);
    const SegmentLabels &segmentation = segmentations[gi];
    R3Mesh *mesh = &mesh_of_all;
    const int nsegments = segmentation.NSegments();
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    const std::string directory = JoinPath(stats_options.hullDir, std::string(model) + "_" + std::to_string(g));
    if (verbose) std::printf("  ConvHull info in %s\n", directory.c_str());

    std::ifstream area_volumes(JoinPath(directory, "AreaVol", ".txt"));
    if (!area_volumes) {
      std::fprintf(stderr, "  Cannot locate hull's area & volume info!\n");
      return 0;
    }
    std::vector<HullRecord> records;
    if (!ReadAreaVolumes(area_volumes, nsegments, model, g, verbose, records)) {
      std::fprintf(stderr, "  Mismatch of the segment's info!\n");
      return 0;
    }
    area_volumes.close();
    if (verbose) std::printf("  %d convexity info acquired for segmentation %s_%d\n", nsegments, model, g);

    // The model's mean radius is the same for every segment.
    double mean_radius = 0;
    bool have_radius = false;
    for (int k = 0; k < nsegments; k++) {
      HullRecord &record = records[k];
      if (trivial[k] || !HasUsableHull(record)) continue;
      record.compactness = record.hullArea / std::pow(record.hullVol, COMPACTNESS_EXPONENT);

      const std::string hull_path = JoinPath(directory, std::to_string(k), ".off");
      std::unique_ptr<R3Mesh> hull(LoadMesh(hull_path.c_str()));
      if (!hull) {
        std::fprintf(stderr, "  Cannot read hull from%s\n", hull_path.c_str());
        return 0;
      }
      if (!have_radius) {
        mean_radius = mesh->MeanCentroidDistance();
        have_radius = true;
      }
      SegmentDepth depth;
      {
        HullTriangles triangles(hull.get());
        depth = SegmentConvexity(mesh, segmentation, k, mean_radius, triangles);
      }
      record.convexity = depth.convexity;
      if (depth.misses > 0)
        std::fprintf(stderr,
                     "  %d faces of segment %d of segmentation %s_%d meet no hull triangle: their depth counts as 0\n",
                     depth.misses, k, model, g);
      if (verbose)
        std::printf("  %s_%d segment %d: convexity = %4f, compactness = %4f\n", model, g, k, record.convexity,
                    record.compactness);
      measured.push_back(record);
    }
  }

  StatFile out(StatPath(".convexity"));
  for (const HullRecord &record : measured) {
    const double values[] = {record.convexity, record.compactness, record.hullArea, record.hullVol};
    for (int k = 0; k < 4; k++) {
      out.Number(values[k]);
      out.Char(k < 3 ? ' ' : '\n');
    }
  }
  if (!out.IsOpen() || !out.Close()) {
    std::fprintf(stderr, "Cannot dump convexity/compactness info\n");
    return 0;
  }
  if (verbose) {
    std::printf("Convexity/Compactness info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}

}  // namespace mora
