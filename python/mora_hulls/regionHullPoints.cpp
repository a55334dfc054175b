// regionHullPoints: the point sets regionHulls makes the convex hulls of.
// Loads a mesh with a segment file through the library (so every mesh format,
// and the segment ids exactly as the other programs read them) and prints, for
// every segment in segment order, the line "segment <index> <count>" and then
// the distinct vertices of its faces in vertex order, one "x y z" line each
// with 17 significant digits, so the points are the mesh's own doubles.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <mora/Segmentation.h>

#include "ConsoleReports.h"

using namespace mora;

int main(int argc, char **argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "Usage: regionHullPoints fnMesh fnSeg\n");
    return 1;
  }
  ConsoleReports reports;
  bool unopened = false, meshUnread = false;
  std::unique_ptr<R3Mesh> mesh = LoadSegmentedMesh(argv[1], argv[2], reports, &unopened, &meshUnread);
  if (reports.Stopped()) return reports.StopStatus();
  // The loader has said why the segment file could not be opened or read;
  // status 3 tells regionHulls the mesh itself was not the failure.
  if (unopened || (!mesh && !meshUnread)) return 3;
  std::unique_ptr<SegmentLabels> segmentation = mesh ? BuildSegmentation(*mesh, reports) : nullptr;
  if (!segmentation) return 1;  // regionHulls names the mesh and the segment file
  std::vector<int> ids;
  for (int s = 0; s < segmentation->NSegments(); s++) {
    ids.clear();
    for (int k = segmentation->segmentStart[s]; k < segmentation->segmentStart[s + 1]; k++)
      for (const R3MeshVertex *vertex : mesh->faces.Kth(segmentation->segmentFaces[k])->vertex) ids.push_back(vertex->id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::printf("segment %d %zu\n", s, ids.size());
    for (int id : ids) {
      const R3Point &p = mesh->vertices.Kth(id)->position;
      std::printf("%.17g %.17g %.17g\n", p.x, p.y, p.z);
    }
  }
  const bool written = std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (!written) {
    std::fprintf(stderr, "Cannot write the points\n");
    return 1;
  }
  return 0;
}
