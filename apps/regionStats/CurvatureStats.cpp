// The curvature numbers of the vertices on the cuts and elsewhere.
#include <fstream>

#include "Parallel.h"
#include "StatsCommon.h"

namespace {

const int numbers_per_vertex = 6;

// Records of the vertices on a cut (wanted 1) or elsewhere (wanted 0),
// segmentation by segmentation.
void WriteCurvatures(const FormattedRecords &lines, const std::vector<std::vector<unsigned char>> &on_cut,
                     unsigned char wanted, const char *extension)
{
  StatFile out(StatPath(extension));
  for (const std::vector<unsigned char> &flags : on_cut)
    for (size_t k = 0; k < flags.size(); k++)
      if (flags[k] == wanted) lines.Write(out, static_cast<int>(k));
}

}  // namespace

int CurvatureStats(R3Mesh &mesh, const std::vector<SegmentLabels> &segmentations)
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
  const int nvertices = mesh.vertices.NEntries();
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

  // A vertex's record reads the same in every segmentation: made once,
  // each number followed by a blank.
  const FormattedRecords lines(nvertices, numbers_per_vertex * 14 + 1, [&](int k, char *out) {
    int n = 0;
    for (int j = 0; j < numbers_per_vertex; j++) {
      n += FormatNumber(out + n, records[static_cast<size_t>(k) * numbers_per_vertex + j]);
      out[n++] = ' ';
    }
    out[n++] = '\n';
    return n;
  });

  // Each segmentation sorts the vertices into on a cut (an end of a cut
  // edge) and elsewhere, on all threads.
  std::vector<std::vector<unsigned char>> on_cut(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()), [&](int i) {
    const SegmentLabels &segmentation = segmentations[i];
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    on_cut[i].assign(nvertices, 0);
    for (int k = 0; k < mesh.edges.NEntries(); k++) {
      const R3MeshEdge *edge = mesh.edges.Kth(k);
      if (!IsCutEdge(edge, segmentation, trivial)) continue;
      on_cut[i][edge->vertex[0]->id] = 1;
      on_cut[i][edge->vertex[1]->id] = 1;
    }
  });

  WriteCurvatures(lines, on_cut, 1, ".curvOnCut");
  if (verbose) std::printf("curvature on cut info dumped\n");
  WriteCurvatures(lines, on_cut, 0, ".curvNotOnCut");
  if (verbose) {
    std::printf("curvature not on cut info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
