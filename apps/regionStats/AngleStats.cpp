// Dihedral angles of the edges on the cuts and elsewhere.
#include <cmath>

#include "Parallel.h"
#include "StatsCommon.h"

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

namespace {

// Lines of the edges of the given class, segmentation by segmentation.
void WriteAngles(const FormattedRecords &lines, const std::vector<std::vector<unsigned char>> &classes,
                 unsigned char wanted, const char *extension)
{
  StatFile out(StatPath(extension));
  out.SelectedRecords(lines, classes, wanted);
}

}  // namespace

int AngleStats(R3Mesh &mesh, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = stats_options.verbose;
  if (verbose) std::printf("Processing dihedral angle info \n");

  // The angle of an edge is the same in every segmentation: its line is
  // made once. An edge without two faces has none.
  const int nedges = mesh.edges.NEntries();
  const FormattedRecords lines(nedges, 16, [&](int k, char *out) {
    const R3MeshEdge *edge = mesh.edges.Kth(k);
    if (!edge->face[0] || !edge->face[1]) return 0;
    int n = FormatNumber(out, DihedralAngle(edge));
    out[n++] = '\n';
    return n;
  });

  // Each segmentation sorts its edges into on a cut and elsewhere.
  const std::vector<EdgeEnds> ends = EdgeEndsOf(mesh);
  std::vector<std::vector<unsigned char>> classes(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()),
              [&](int i) { classes[i] = ClassifyEdges(ends, segmentations[i]); });

  WriteAngles(lines, classes, EDGE_ON_CUT, ".angleOnCut");
  if (verbose) std::printf("dehedral angle on cut info dumped\n");
  WriteAngles(lines, classes, EDGE_NOT_ON_CUT, ".angleNotOnCut");
  if (verbose) {
    std::printf("dehedral angle not on cut info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
