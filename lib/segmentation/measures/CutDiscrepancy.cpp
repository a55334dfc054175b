// Cut discrepancy: the mean distance along mesh edges from the vertices on
// one segmentation's cut to the other's, in both directions, relative to the
// mesh's size.
#include <new>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>
#include <mora/Report.h>
#include <mora/ShortestPath.h>

namespace mora {

namespace {

void ReportDistances(std::string &report, const std::vector<double> &distances)
{
  double largest = -1, smallest = UNREACHED, total = 0;
  for (double distance : distances) {
    if (distance > largest) largest = distance;
    if (distance < smallest) smallest = distance;
    total += distance;
  }
  AppendFormat(report, "  Maximum distance of a vertex from a cut = %f\n", largest);
  AppendFormat(report, "  Minimum distance of a vertex from a cut = %f\n", smallest);
  AppendFormat(report, "  Total distance of vertices from cuts = %f\n", total);
  AppendFormat(report, "  Average distance of a vertex from a cut = %f\n",
               total / static_cast<int>(distances.size()));
}

}  // namespace

std::vector<int> CutVertices(const MeshGraph &mesh, const SegmentLabels &segmentation)
{
  std::vector<unsigned char> listed(mesh.NVertices(), 0);
  std::vector<int> cut;
  for (const MeshGraph::Edge &edge : mesh.edges) {
    if (!edge.Inner() || segmentation.faceSegment[edge.face[0]] == segmentation.faceSegment[edge.face[1]]) continue;
    for (int vertex : edge.vertex) {
      if (!listed[vertex]) {
        listed[vertex] = 1;
        cut.push_back(vertex);
      }
    }
  }
  return cut;
}

bool ComputeDistancesToCut(const MeshGraph &mesh, const SegmentLabels &X, std::vector<double> &distances)
{
  // The search reports nothing; in a capture of its own a failed allocation
  // throws here instead of ending the program with the fatal report.
  FatalReportsThrow allocation_failures_throw;
  try {
    ShortestPathSearch search(mesh);
    return search.Distances(CutVertices(mesh, X), distances);
  } catch (const std::bad_alloc &) {
    return false;
  }
}

CutDiscrepancy ComputeCutDiscrepancy(const MeshGraph &mesh, const std::vector<double> &toCutOfA,
                                     const std::vector<double> &toCutOfB, std::string *report)
{
  ElapsedTimer timer;
  if (report) {
    AppendFormat(*report, "Evaluating, using the cuts of segmentation %d and the vertices of %d ...\n", 1, 2);
    ReportDistances(*report, toCutOfA);
    AppendFormat(*report, "Evaluating, using the cuts of segmentation %d and the vertices of %d ...\n", 2, 1);
    ReportDistances(*report, toCutOfB);
  }

  // A vertex is on a cut exactly when its distance to it is 0. A vertex on
  // one cut that the other cut does not reach has no distance to it: it is
  // counted and left out of the mean.
  const std::vector<double> &to_a = toCutOfA, &to_b = toCutOfB;
  const int nvertices = static_cast<int>(to_a.size());
  CutDiscrepancy result;
  double sum = 0, largest = -1, smallest = UNREACHED;
  int count = 0;
  auto add = [&](double f, int &unreached) {
    if (f >= UNREACHED) {
      unreached++;
      return;
    }
    sum += f;
    count++;
    if (f > largest) largest = f;
    if (f < smallest) smallest = f;
  };
  for (int v = 0; v < nvertices; v++)
    if (to_b[v] == 0) {
      result.cutVerticesB++;
      add(to_a[v], result.unreachedB);
    }
  for (int v = 0; v < nvertices; v++)
    if (to_a[v] == 0) {
      result.cutVerticesA++;
      add(to_b[v], result.unreachedA);
    }

  if (report) {
    AppendFormat(*report, "Evaluation of Cut Discrepancy...\n");
    AppendTime(*report, timer);
    AppendFormat(*report, "  Maximum distance between vertices on cuts in different meshes = %f\n", largest);
    AppendFormat(*report, "  Minimum distance between vertices on cuts in different meshes = %f\n", smallest);
  }

  // A mesh without area has no size to measure the distances against; a
  // size that is not a number gives a score that is not one either.
  const double size = mesh.meanCentroidDistance;
  if (count > 0 && size != 0) {
    result.value = (sum / count) / size;
    if (report) AppendFormat(*report, "  The score (average distance between vertices on a cut) is %f\n", result.value);
  } else if (report) {
    AppendFormat(*report, "  Neither of the meshes has been segmented, hence the score is 0\n");
  }
  return result;
}

void ReportCutDiscrepancyWarnings(ReportSink &sink, const CutDiscrepancy &result, const std::string &nameA,
                                  const std::string &nameB)
{
  const char *a = nameA.c_str(), *b = nameB.c_str();
  // Two segmentations without a cut draw the same (empty) boundary: 0 is
  // their true score.
  if ((result.cutVerticesA == 0) != (result.cutVerticesB == 0)) {
    ReportWarning(sink, "Cut discrepancy of %s and %s: %s has no cut (no edge lies between two of its segments), "
                  "so the score is 0", a, b, result.cutVerticesA == 0 ? a : b);
  } else if (result.unreachedA == result.cutVerticesA && result.unreachedB == result.cutVerticesB &&
             result.cutVerticesA > 0) {
    ReportWarning(sink, "Cut discrepancy of %s and %s: no vertex on either cut is reached from the other cut "
                  "(they lie on parts of the mesh that do not meet), so the score is 0", a, b);
  } else if (result.unreachedA > 0 || result.unreachedB > 0) {
    ReportWarning(sink, "Cut discrepancy of %s and %s: %d of the %d vertices on the cut of %s and %d of the %d on "
                  "the cut of %s lie on parts of the mesh that the other cut does not reach: they are left out of "
                  "the mean", a, b, result.unreachedA, result.cutVerticesA, a, result.unreachedB,
                  result.cutVerticesB, b);
  }
}

bool ComputeCutDiscrepancy(const SegmentationPair &pair, CutDiscrepancy &result, std::string *report)
{
  const MeshGraph &mesh = *pair.Mesh();
  std::vector<double> to_a, to_b;
  if (!ComputeDistancesToCut(mesh, pair.A, to_a) || !ComputeDistancesToCut(mesh, pair.B, to_b)) return false;
  result = ComputeCutDiscrepancy(mesh, to_a, to_b, report);
  return true;
}

}  // namespace mora
