// Boundary F-score of A against the reference B: precision, the share of
// the length of A's cut whose edges have both end vertices within the
// tolerance of B's cut (distances along mesh edges, as the cut discrepancy
// measures them); recall, the same share of B's cut near A's; F, their
// harmonic mean. All in [0, 1], higher is better; 1 for labellings that
// group the faces alike and when neither has a cut. Swapping A and B swaps
// precision and recall. Edges weigh their length.
#include <cmath>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>

namespace mora {

namespace {

// The share of the cut's length whose edges have both ends within the
// tolerance, by the distances to the other cut.
double NearShare(const CutEdges &cut, const std::vector<double> &toOtherCut, const MeshGraph &mesh, double tolerance)
{
  double near = 0;
  for (size_t k = 0; k < cut.edges.size(); k++) {
    const MeshGraph::Edge &edge = mesh.edges[cut.edges[k]];
    if (toOtherCut[edge.vertex[0]] <= tolerance && toOtherCut[edge.vertex[1]] <= tolerance) near += cut.length[k];
  }
  return InUnitRange(near / cut.total);
}

}  // namespace

CutEdges CutEdgesOf(const MeshGraph &mesh, const SegmentLabels &X)
{
  CutEdges cut;
  for (int e = 0; e < mesh.NEdges(); e++) {
    const MeshGraph::Edge &edge = mesh.edges[e];
    if (!edge.Inner() || X.faceSegment[edge.face[0]] == X.faceSegment[edge.face[1]]) continue;
    // The edge's length, from its first vertex's list.
    double length = 0;
    const int from = edge.vertex[0], to = edge.vertex[1];
    for (int k = mesh.first[from]; k < mesh.first[from + 1]; k++) {
      if (mesh.neighbour[k] == to) {
        length = mesh.length[k];
        break;
      }
    }
    cut.edges.push_back(e);
    cut.length.push_back(length);
    cut.total += length;
  }
  return cut;
}

BoundaryF ComputeBoundaryF(const CutEdges &cutOfA, const std::vector<double> &toCutOfA, const CutEdges &cutOfB,
                           const std::vector<double> &toCutOfB, const MeshGraph &mesh, double tolerance,
                           std::string *report)
{
  ElapsedTimer timer;
  BoundaryF result;
  // A cut whose edges have no length counts as none; a length that is not
  // a number gives numbers that are not either.
  if (std::isnan(cutOfA.total) || std::isnan(cutOfB.total)) {
    result.BF_precision = result.BF_recall = result.BF = std::nan("");
  } else if (cutOfA.total > 0 || cutOfB.total > 0) {
    // Nothing found of an empty cut, and nothing of it near the other: 0.
    result.BF_precision = cutOfA.total > 0 ? NearShare(cutOfA, toCutOfB, mesh, tolerance) : 0;
    result.BF_recall = cutOfB.total > 0 ? NearShare(cutOfB, toCutOfA, mesh, tolerance) : 0;
    const double p = result.BF_precision, r = result.BF_recall;
    result.BF = p + r > 0 ? InUnitRange(2 * p * r / (p + r)) : 0;
  }
  if (report) {
    AppendFormat(*report, "Evaluating Boundary F-score ...\n");
    AppendFormat(*report, "  Tolerance = %g \n", tolerance);
    AppendFormat(*report, "  BF_precision = %.2f \n", result.BF_precision);
    AppendFormat(*report, "  BF_recall = %.2f \n", result.BF_recall);
    AppendFormat(*report, "  BF = %.2f \n", result.BF);
    AppendTime(*report, timer);
  }
  return result;
}

double BoundingBoxDiagonal(const R3Mesh &mesh)
{
  if (mesh.vertices.NEntries() == 0) return 0;
  R3Box box;
  for (int v = 0; v < mesh.vertices.NEntries(); v++) box.GrowToPoint(mesh.vertices.Kth(v)->position);
  return R3Distance(box.min, box.max);
}

}  // namespace mora
