// The curvature numbers of the vertices on the cuts and elsewhere.
#include <fstream>

#include "StatsCommon.h"

namespace {

const int numbers_per_vertex = 6;

// Records of the vertices whose mark is the given one, segmentation by
// segmentation, each number followed by a blank.
void WriteCurvatures(const std::vector<Segmentation *> &segmentations, const std::vector<double> &records,
                     int mark, const char *extension)
{
  StatFile out(StatPath(extension));
  for (const Segmentation *segmentation : segmentations) {
    const R3Mesh *mesh = segmentation->mesh;
    for (int k = 0; k < mesh->vertices.NEntries(); k++) {
      if (mesh->vertices.Kth(k)->mark != mark) continue;
      for (int j = 0; j < numbers_per_vertex; j++) {
        out.Number(records[k * numbers_per_vertex + j]);
        out.Char(' ');
      }
      out.Char('\n');
    }
  }
}

}  // namespace

int CurvatureStats(const std::vector<Segmentation *> &segmentations)
{
  const bool verbose = stats_options.verbose;
  const char *path = stats_options.curvaturePath;
  if (verbose) std::printf("Processing curvature info \n");

  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "Cannot read curvature info from %s\n", path);
    return 0;
  }
  if (verbose) {
    std::printf("  Reading curvature info from %s\n", path);
    std::fflush(stdout);
  }
  // Every segmentation owns an identical copy of the mesh.
  const int nvertices = segmentations.empty() ? 0 : segmentations[0]->mesh->vertices.NEntries();
  std::vector<double> records(static_cast<size_t>(nvertices) * numbers_per_vertex);
  for (int k = 0; k < nvertices; k++) {
    for (int j = 0; j < numbers_per_vertex; j++) {
      if (!(in >> records[k * numbers_per_vertex + j])) {
        std::fprintf(stderr, "Curvature info of vertex %d is missing or unreadable in %s (%d numbers per vertex)\n",
                     k, path, numbers_per_vertex);
        return 0;
      }
    }
  }
  in.close();

  for (const Segmentation *segmentation : segmentations) {
    std::vector<unsigned char> trivial = MarkTrivialSegments(*segmentation);
    R3Mesh *mesh = segmentation->mesh;
    for (int k = 0; k < mesh->vertices.NEntries(); k++) mesh->vertices.Kth(k)->mark = 0;
    for (int k = 0; k < mesh->edges.NEntries(); k++) {
      R3MeshEdge *edge = mesh->edges.Kth(k);
      if (!IsCutEdge(edge, trivial)) continue;
      edge->vertex[0]->mark = 1;
      edge->vertex[1]->mark = 1;
    }
  }

  WriteCurvatures(segmentations, records, 1, ".curvOnCut");
  if (verbose) std::printf("curvature on cut info dumped\n");
  WriteCurvatures(segmentations, records, 0, ".curvNotOnCut");
  if (verbose) {
    std::printf("curvature not on cut info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
