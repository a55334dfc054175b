// Dihedral angles of the edges on the cuts and elsewhere.
#include <cmath>

#include <mora/Parallel.h>

#include "StatsCommon.h"

namespace mora {

namespace {

const double pi = 3.141592653589793;

}  // namespace

double DihedralAngle(const R3MeshEdge *edge)
{
  R3Vector direction = edge->vertex[1]->position - edge->vertex[0]->position;
  R3Vector u = edge->face[0]->plane.Normal();
  R3Vector w = edge->face[1]->plane.Normal();
  double x = u.Dot(w);
  double theta = (x * x - 1 >= -1e-6 && x * x - 1 <= 1e-6) ? 0 : std::acos(x);
  return direction.Dot(u.Cross(w)) >= 0 ? pi + theta : pi - theta;
}

std::vector<unsigned char> ClassifyEdges(const std::vector<EdgeEnds> &ends, const SegmentLabels &segmentation)
{
  std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
  std::vector<unsigned char> classes(ends.size());
  for (size_t k = 0; k < ends.size(); k++) {
    const EdgeEnds &edge = ends[k];
    classes[k] = edge.face[0] < 0 || edge.face[1] < 0 ? EDGE_WITHOUT_ANGLE
                 : IsCutEdge(edge, segmentation, trivial) ? EDGE_ON_CUT
                                                          : EDGE_NOT_ON_CUT;
  }
  return classes;
}

CutSplitFiles BeginAngleStats(R3Mesh &mesh, const std::vector<SegmentLabels> &segmentations)
{
  if (stats_options.verbose) std::printf("Processing dihedral angle info \n");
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
  const std::vector<EdgeEnds> ends = EdgeEndsOf(mesh);
  auto classes = std::make_shared<std::vector<std::vector<unsigned char>>>(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()),
              [&](int i) { (*classes)[i] = ClassifyEdges(ends, segmentations[i]); });

  const unsigned char wanted[2] = {EDGE_ON_CUT, EDGE_NOT_ON_CUT};
  const char *const extensions[2] = {".angleOnCut", ".angleNotOnCut"};
  return BeginCutSplitFiles(std::move(lines), std::move(classes), wanted, extensions);
}

int EndAngleStats(CutSplitFiles &files)
{
  const char *const dumped[2] = {"dehedral angle on cut info dumped", "dehedral angle not on cut info dumped"};
  EndCutSplitFiles(files, dumped);
  return 1;
}

}  // namespace mora
