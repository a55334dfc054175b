// The curvature numbers of the vertices on the cuts and elsewhere.
#include <fstream>

#include "Parallel.h"
#include "StatsCommon.h"

namespace {

const int numbers_per_vertex = 6;

// The lines of one segmentation in the two files.
struct CurvatureLines {
  StatText onCut, notOnCut;
};

// Each record's numbers are each followed by a blank.
void AppendRecord(StatText &lines, const double *record)
{
  for (int j = 0; j < numbers_per_vertex; j++) {
    lines.Number(record[j]);
    lines.Char(' ');
  }
  lines.Char('\n');
}

void WriteCurvatures(const std::vector<CurvatureLines> &parts, StatText CurvatureLines::*lines, const char *extension)
{
  StatFile out(StatPath(extension));
  for (const CurvatureLines &part : parts) out.Text(part.*lines);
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

  // Each segmentation sorts the vertices into on a cut (an end of a cut
  // edge) and elsewhere, on all threads.
  std::vector<CurvatureLines> parts(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()), [&](int i) {
    const SegmentLabels &segmentation = segmentations[i];
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    std::vector<unsigned char> on_cut(nvertices, 0);
    for (int k = 0; k < mesh.edges.NEntries(); k++) {
      const R3MeshEdge *edge = mesh.edges.Kth(k);
      if (!IsCutEdge(edge, segmentation, trivial)) continue;
      on_cut[edge->vertex[0]->id] = 1;
      on_cut[edge->vertex[1]->id] = 1;
    }
    for (int k = 0; k < nvertices; k++)
      AppendRecord(on_cut[k] ? parts[i].onCut : parts[i].notOnCut, &records[static_cast<size_t>(k) * numbers_per_vertex]);
  });

  WriteCurvatures(parts, &CurvatureLines::onCut, ".curvOnCut");
  if (verbose) std::printf("curvature on cut info dumped\n");
  WriteCurvatures(parts, &CurvatureLines::notOnCut, ".curvNotOnCut");
  if (verbose) {
    std::printf("curvature not on cut info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
