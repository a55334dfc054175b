// Dihedral angles of the edges on the cuts and elsewhere.
#include <algorithm>
#include <cmath>

#include "Parallel.h"
#include "StatsCommon.h"

namespace {

const double pi = 3.141592653589793;

// More than pi where the surface bends outwards, less where it bends inwards.
// The faces' planes are current (PrepareMesh).
double DihedralAngle(const R3MeshEdge *edge)
{
  R3Vector direction = edge->vertex[1]->position - edge->vertex[0]->position;
  R3Vector u = edge->face[0]->plane.Normal();
  R3Vector w = edge->face[1]->plane.Normal();
  double x = u.Dot(w);
  double theta = (x * x - 1 >= -1e-6 && x * x - 1 <= 1e-6) ? 0 : std::acos(x);
  return direction.Dot(u.Cross(w)) >= 0 ? pi + theta : pi - theta;
}

// The lines of one segmentation in the two files.
struct AngleLines {
  StatText onCut, notOnCut;
};

void WriteAngles(const std::vector<AngleLines> &parts, StatText AngleLines::*lines, const char *extension)
{
  StatFile out(StatPath(extension));
  for (const AngleLines &part : parts) out.Text(part.*lines);
}

}  // namespace

int AngleStats(R3Mesh &mesh, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = stats_options.verbose;
  if (verbose) std::printf("Processing dihedral angle info \n");

  // The angle of an edge is the same in every segmentation: found once, in
  // chunks of edges on all threads. An edge without two faces has none.
  const int nedges = mesh.edges.NEntries();
  std::vector<double> angles(nedges, 0);
  const int chunk = 1 << 16;
  ParallelFor((nedges + chunk - 1) / chunk, [&](int c) {
    for (int k = c * chunk; k < std::min(nedges, (c + 1) * chunk); k++) {
      const R3MeshEdge *edge = mesh.edges.Kth(k);
      if (edge->face[0] && edge->face[1]) angles[k] = DihedralAngle(edge);
    }
  });

  // Each segmentation sorts its edges into on a cut and elsewhere.
  std::vector<AngleLines> parts(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()), [&](int i) {
    const SegmentLabels &segmentation = segmentations[i];
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    for (int k = 0; k < nedges; k++) {
      const R3MeshEdge *edge = mesh.edges.Kth(k);
      if (!edge->face[0] || !edge->face[1]) continue;
      StatText &lines = IsCutEdge(edge, segmentation, trivial) ? parts[i].onCut : parts[i].notOnCut;
      lines.Number(angles[k]);
      lines.Char('\n');
    }
  });

  WriteAngles(parts, &AngleLines::onCut, ".angleOnCut");
  if (verbose) std::printf("dehedral angle on cut info dumped\n");
  WriteAngles(parts, &AngleLines::notOnCut, ".angleNotOnCut");
  if (verbose) {
    std::printf("dehedral angle not on cut info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
