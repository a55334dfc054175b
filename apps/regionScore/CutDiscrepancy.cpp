// Cut discrepancy: the mean distance along mesh edges from the vertices on
// one segmentation's cut to the other's, in both directions, relative to the
// mesh's size.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <queue>
#include <utility>
#include <vector>

#include <mora/Report.h>
#include <mora/ValueHeap.h>

#include "Measures.h"

namespace mora {

namespace {

// The distance of a vertex that no source reaches.
constexpr double UNREACHED = 3.4028234663852886e38;

// One per vertex, in vertex order.
struct SearchRecord {
  double distance;
  SearchRecord **position;
};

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

// The vertices of cut edges (edges between faces of two different segments;
// a border edge never is one), each once, in order of first appearance.
std::vector<int> CutVertices(const MeshScoreData &mesh, const SegmentLabels &segmentation)
{
  std::vector<unsigned char> listed(mesh.NVertices(), 0);
  std::vector<int> cut;
  for (const InnerEdge &edge : mesh.innerEdges) {
    if (segmentation.faceSegment[edge.face[0]] == segmentation.faceSegment[edge.face[1]]) continue;
    for (int vertex : edge.vertex) {
      if (!listed[vertex]) {
        listed[vertex] = 1;
        cut.push_back(vertex);
      }
    }
  }
  return cut;
}

// The distance of every vertex along the edge graph to the nearest source;
// false when the records cannot be allocated.
bool SearchDistances(const std::vector<int> &first, const std::vector<int> &neighbour,
                     const std::vector<double> &length, const std::vector<int> &sources,
                     std::vector<double> &distances)
{
  const int nvertices = static_cast<int>(first.size()) - 1;
  SearchRecord *records = static_cast<SearchRecord *>(std::malloc(sizeof(SearchRecord) * (nvertices + 1)));
  if (!records) return false;
  for (int v = 0; v < nvertices; v++) records[v] = {UNREACHED, nullptr};

  ValueHeap<SearchRecord> heap(offsetof(SearchRecord, distance), offsetof(SearchRecord, position));
  for (int source : sources) {
    SearchRecord &record = records[source];
    if (record.position) continue;  // listed twice
    record.distance = 0;
    heap.Push(&record);
  }
  while (heap.Count() > 0) {
    SearchRecord *r = heap.Pop();
    const int v = static_cast<int>(r - records);
    for (int k = first[v]; k < first[v + 1]; k++) {
      double candidate = r->distance + length[k];
      SearchRecord &record = records[neighbour[k]];
      if (candidate < record.distance) {
        double old = record.distance;
        record.distance = candidate;
        if (old == UNREACHED) heap.Push(&record);
        else heap.Update(&record);
      }
    }
  }

  try {
    distances.resize(nvertices);
  } catch (const std::bad_alloc &) {
    std::free(records);
    return false;
  }
  for (int v = 0; v < nvertices; v++) distances[v] = records[v].distance;
  std::free(records);
  return true;
}

// The same distances as SearchDistances, from a binary heap of (distance,
// vertex) entries where a lowered distance is pushed again and the stale
// entry skipped when it comes up, instead of moved in place. A vertex's
// distance is the smallest of d(r) + length over its neighbours r that are
// no farther, whichever order equal keys leave the heap in, so both give
// the same numbers bit for bit; this one takes a fraction of the time.
bool SearchDistancesFast(const std::vector<int> &first, const std::vector<int> &neighbour,
                         const std::vector<double> &length, const std::vector<int> &sources,
                         std::vector<double> &distances)
{
  const int nvertices = static_cast<int>(first.size()) - 1;
  distances.assign(nvertices, UNREACHED);
  std::vector<unsigned char> done(nvertices, 0);
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
  for (int source : sources) {
    if (distances[source] == 0) continue;  // listed twice
    distances[source] = 0;
    heap.push({0.0, source});
  }
  while (!heap.empty()) {
    const int v = heap.top().second;
    heap.pop();
    if (done[v]) continue;
    done[v] = 1;
    const double d = distances[v];
    for (int k = first[v]; k < first[v + 1]; k++) {
      const double candidate = d + length[k];
      const int w = neighbour[k];
      if (candidate < distances[w]) {
        distances[w] = candidate;
        heap.push({candidate, w});
      }
    }
  }
  return true;
}

}  // namespace

bool ComputeDistancesToCut(const MeshScoreData &mesh, const SegmentLabels &X, std::vector<double> &distances)
{
  // The search reports nothing; in a capture of its own a failed allocation
  // throws here instead of ending the program with the fatal report.
  ReportCapture allocation_failures_throw;
  try {
    return SearchDistancesFast(mesh.first, mesh.neighbour, mesh.length, CutVertices(mesh, X), distances);
  } catch (const std::bad_alloc &) {
    return false;
  }
}

int ComputeCutDistances(const std::vector<R3MeshVertex *> &sources, R3Mesh *mesh)
{
  // The edge graph of the mesh as MeshScoreData keeps it.
  std::vector<double> distances;
  bool ok = false;
  try {
    ReportCapture allocation_failures_throw;
    const int nvertices = mesh->vertices.NEntries();
    std::vector<int> first(nvertices + 1), neighbour, source_ids;
    std::vector<double> length;
    for (int v = 0; v < nvertices; v++) {
      R3MeshVertex *vertex = mesh->vertices.Kth(v);
      first[v] = static_cast<int>(neighbour.size());
      for (int k = 0; k < vertex->edges.NEntries(); k++) {
        R3MeshEdge *edge = vertex->edges.Kth(k);
        if (!(edge->flags & R3MeshEdge::LengthValidFlag)) mesh->RefreshEdgeLength(edge);
        neighbour.push_back((edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0])->id);
        length.push_back(edge->length);
      }
    }
    first[nvertices] = static_cast<int>(neighbour.size());
    for (R3MeshVertex *source : sources) source_ids.push_back(source->id);
    ok = SearchDistances(first, neighbour, length, source_ids, distances);
  } catch (const std::bad_alloc &) {
    ok = false;
  }
  if (!ok) {
    std::fprintf(stderr, "Unable to allocate vertex data\n");
    return 0;
  }
  for (int v = 0; v < mesh->vertices.NEntries(); v++) mesh->vertices.Kth(v)->value = distances[v];
  return 1;
}

CutDiscrepancy ComputeCutDiscrepancy(const MeshScoreData &mesh, const std::vector<double> &toCutOfA,
                                     const std::vector<double> &toCutOfB, std::string *report)
{
  ElapsedTimer timer;
  if (report) {
    AppendFormat(*report, "Evaluating, using the cuts of segmentation %d and the vertices of %d ...\n", 1, 2);
    ReportDistances(*report, toCutOfA);
    AppendFormat(*report, "Evaluating, using the cuts of segmentation %d and the vertices of %d ...\n", 2, 1);
    ReportDistances(*report, toCutOfB);
  }

  // A vertex is on a cut exactly when its distance to it is 0.
  const std::vector<double> &to_a = toCutOfA, &to_b = toCutOfB;
  const int nvertices = static_cast<int>(to_a.size());
  double sum = 0, largest = -1, smallest = UNREACHED;
  int count = 0;
  auto add = [&](double f) {
    sum += f;
    count++;
    if (f > largest) largest = f;
    if (f < smallest) smallest = f;
  };
  for (int v = 0; v < nvertices; v++)
    if (to_b[v] == 0) add(to_a[v]);
  for (int v = 0; v < nvertices; v++)
    if (to_a[v] == 0) add(to_b[v]);

  if (report) {
    AppendFormat(*report, "Evaluation of Cut Discrepancy...\n");
    AppendTime(*report, timer);
    AppendFormat(*report, "  Maximum distance between vertices on cuts in different meshes = %f\n", largest);
    AppendFormat(*report, "  Minimum distance between vertices on cuts in different meshes = %f\n", smallest);
  }

  CutDiscrepancy result;
  // A mesh without area has no size to measure the distances against; a
  // size that is not a number gives a score that is not one either.
  const double size = mesh.meanCentroidDistance;
  if (count > 0 && smallest < UNREACHED && size != 0) {
    result.value = (sum / count) / size;
    if (report) AppendFormat(*report, "  The score (average distance between vertices on a cut) is %f\n", result.value);
  } else if (report) {
    AppendFormat(*report, "  Neither of the meshes has been segmented, hence the score is 0\n");
  }
  return result;
}

bool ComputeCutDiscrepancy(const SegmentationPair &pair, CutDiscrepancy &result, std::string *report)
{
  std::vector<double> to_a, to_b;
  if (!ComputeDistancesToCut(pair.mesh, pair.A, to_a) || !ComputeDistancesToCut(pair.mesh, pair.B, to_b)) {
    std::fprintf(stderr, "Unable to allocate vertex data\n");
    return false;
  }
  result = ComputeCutDiscrepancy(pair.mesh, to_a, to_b, report);
  return true;
}

}  // namespace mora
