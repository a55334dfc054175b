/*
 * Turns each two-faced edge into a dihedral angle and files it by whether the edge lies on a cut.
 * ClassifyEdges sorts the graph's edges into three classes, and ComputeCutAngles uses them to
 * choose which mesh edges DihedralAngle measures.
 */
#include <mora/EdgeAngles.h>

#include <cmath>

#include <mora/SegmentFilters.h>

namespace mora {

namespace {

const double pi = 3.141592653589793;

}  // namespace

double DihedralAngle(const R3MeshEdge *edge)
{
  R3Vector direction = edge->vertex[1]->position - edge->vertex[0]->position;
  R3Vector u = FacePlane(edge->face[0]).Normal();
  R3Vector w = FacePlane(edge->face[1]).Normal();
  double x = u.Dot(w);
  // Rounding can leave x just above 1, where acos returns NaN, so a squared cosine within 1e-6 of
  // 1 gives theta 0.
  double theta = (x * x - 1 >= -1e-6 && x * x - 1 <= 1e-6) ? 0 : std::acos(x);
  // The sign comes from the edge's direction against the cross product: perpendicular normals give
  // theta pi/2, so 3pi/2 on a ridge and pi/2 in a valley.
  return direction.Dot(u.Cross(w)) >= 0 ? pi + theta : pi - theta;
}

std::vector<unsigned char> ClassifyEdges(const MeshGraph &mesh, const SegmentLabels &segmentation)
{
  std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
  std::vector<unsigned char> classes(mesh.edges.size());
  for (size_t k = 0; k < mesh.edges.size(); k++) {
    const MeshGraph::Edge &edge = mesh.edges[k];
    classes[k] = !edge.Inner()                          ? EDGE_WITHOUT_ANGLE
                 : IsCutEdge(edge, segmentation, trivial) ? EDGE_ON_CUT
                                                          : EDGE_NOT_ON_CUT;
  }
  return classes;
}

CutAngles ComputeCutAngles(const R3Mesh &mesh, const MeshGraph &graph, const SegmentLabels &segmentation)
{
  CutAngles angles;
  const std::vector<unsigned char> classes = ClassifyEdges(graph, segmentation);
  // One k indexes both the classes and the mesh's edges, so the graph must keep the mesh's edge
  // order. EDGE_WITHOUT_ANGLE matches neither branch, which keeps DihedralAngle from reading a
  // missing face.
  for (int k = 0; k < mesh.edges.NEntries(); k++) {
    if (classes[k] == EDGE_ON_CUT) angles.onCut.push_back(DihedralAngle(mesh.edges.Kth(k)));
    else if (classes[k] == EDGE_NOT_ON_CUT) angles.notOnCut.push_back(DihedralAngle(mesh.edges.Kth(k)));
  }
  return angles;
}

}  // namespace mora
