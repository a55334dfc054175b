// Dihedral angles of the edges on the cuts and elsewhere.
#include <cmath>

#include "StatsCommon.h"

namespace {

const double pi = 3.141592653589793;

// More than pi where the surface bends outwards, less where it bends inwards.
double DihedralAngle(R3Mesh *mesh, const R3MeshEdge *edge)
{
  R3Vector direction = edge->vertex[1]->position - edge->vertex[0]->position;
  for (R3MeshFace *face : edge->face)
    if (!(face->flags & R3MeshFace::PlaneValidFlag)) mesh->RefreshFacePlane(face);
  R3Vector u = edge->face[0]->plane.Normal();
  R3Vector w = edge->face[1]->plane.Normal();
  double x = u.Dot(w);
  double theta = (x * x - 1 >= -1e-6 && x * x - 1 <= 1e-6) ? 0 : std::acos(x);
  return direction.Dot(u.Cross(w)) >= 0 ? pi + theta : pi - theta;
}

// Lines of the edges whose mark is the given one, segmentation by segmentation.
void WriteAngles(const std::vector<Segmentation *> &segmentations, int mark, const char *extension)
{
  StatFile out(StatPath(extension));
  for (const Segmentation *segmentation : segmentations) {
    const R3Mesh *mesh = segmentation->mesh;
    for (int k = 0; k < mesh->edges.NEntries(); k++) {
      const R3MeshEdge *edge = mesh->edges.Kth(k);
      if (edge->mark != mark) continue;
      out.Number(edge->value);
      out.Char('\n');
    }
  }
}

}  // namespace

int AngleStats(const std::vector<Segmentation *> &segmentations)
{
  const bool verbose = stats_options.verbose;
  if (verbose) std::printf("Processing dihedral angle info \n");

  // Each edge keeps its angle in its value and its class in its mark: 1 on a
  // cut, 0 elsewhere, -1 for an edge without two faces (no angle there).
  for (const Segmentation *segmentation : segmentations) {
    std::vector<unsigned char> trivial = MarkTrivialSegments(*segmentation);
    R3Mesh *mesh = segmentation->mesh;
    for (int k = 0; k < mesh->edges.NEntries(); k++) {
      R3MeshEdge *edge = mesh->edges.Kth(k);
      if (!edge->face[0] || !edge->face[1]) {
        edge->mark = -1;
        continue;
      }
      edge->value = DihedralAngle(mesh, edge);
      edge->mark = IsCutEdge(edge, trivial) ? 1 : 0;
    }
  }

  WriteAngles(segmentations, 1, ".angleOnCut");
  if (verbose) std::printf("dehedral angle on cut info dumped\n");
  WriteAngles(segmentations, 0, ".angleNotOnCut");
  if (verbose) {
    std::printf("dehedral angle not on cut info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
