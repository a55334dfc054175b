// The angle statistic's files: the dihedral angles of the edges on the cuts
// and elsewhere.
#include <mora/EdgeAngles.h>
#include <mora/Parallel.h>

#include "StatsCommon.h"

namespace mora {

CutSplitFiles BeginAngleStats(const StatsOptions &options, const R3Mesh &mesh, const MeshGraph &graph,
                              const std::vector<SegmentLabels> &segmentations)
{
  if (options.verbose) std::printf("Processing dihedral angle info \n");
  // The angle of an edge is the same in every segmentation: its line is
  // made once. An edge without two faces has none.
  const int nedges = mesh.edges.NEntries();
  auto lines = std::make_shared<const FormattedRecords>(nedges, 16, [&](int k, char *out) {
    const R3MeshEdge *edge = mesh.edges.Kth(k);
    if (!edge->face[0] || !edge->face[1]) return 0;
    int n = FormatNumber(out, DihedralAngle(edge));
    out[n++] = '\n';
    return n;
  });

  // Each segmentation sorts its edges into on a cut and elsewhere.
  auto classes = std::make_shared<std::vector<std::vector<unsigned char>>>(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()),
              [&](int i) { (*classes)[i] = ClassifyEdges(graph, segmentations[i]); });

  const unsigned char wanted[2] = {EDGE_ON_CUT, EDGE_NOT_ON_CUT};
  const char *const extensions[2] = {".angleOnCut", ".angleNotOnCut"};
  return BeginCutSplitFiles(options, std::move(lines), std::move(classes), wanted, extensions);
}

int EndAngleStats(const StatsOptions &options, CutSplitFiles &files)
{
  const char *const dumped[2] = {"dehedral angle on cut info dumped", "dehedral angle not on cut info dumped"};
  EndCutSplitFiles(options, files, dumped);
  return 1;
}

}  // namespace mora
