// Cut discrepancy: the mean distance along mesh edges from the vertices on
// one segmentation's cut to the other's, in both directions, relative to the
// mesh's size.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Measures.h"
#include "ScoreHelpers.h"
#include "ValueHeap.h"

namespace {

// The distance of a vertex that no source reaches.
constexpr double UNREACHED = 3.4028234663852886e38;

// One per vertex, in vertex order.
struct SearchRecord {
  double distance;
  SearchRecord **position;
};

// Vertex marks start at 0, so a fresh stamp never matches a stale mark.
int cut_stamp = 1;

void ReportDistances(const std::vector<double> &distances)
{
  double largest = -1, smallest = UNREACHED, total = 0;
  const int nvertices = static_cast<int>(distances.size());
  for (int v = 0; v < nvertices; v++) {
    double distance = distances[v];
    if (distance > largest) largest = distance;
    if (distance < smallest) smallest = distance;
    total += distance;
  }
  std::printf("  Maximum distance of a vertex from a cut = %f\n", largest);
  std::printf("  Minimum distance of a vertex from a cut = %f\n", smallest);
  std::printf("  Total distance of vertices from cuts = %f\n", total);
  std::printf("  Average distance of a vertex from a cut = %f\n", total / nvertices);
  std::fflush(stdout);
}

// The vertices of cut edges (edges between faces of two different segments;
// a border edge never is one), each once, in order of first appearance.
std::vector<R3MeshVertex *> CutVertices(const Segmentation &segmentation)
{
  const int stamp = ++cut_stamp;
  std::vector<R3MeshVertex *> cut;
  const PtrArray<R3MeshEdge> &edges = segmentation.mesh->edges;
  for (int e = 0; e < edges.NEntries(); e++) {
    const R3MeshEdge *edge = edges.Kth(e);
    if (!edge->face[0] || !edge->face[1] || edge->face[0]->data == edge->face[1]->data) continue;
    for (R3MeshVertex *vertex : edge->vertex) {
      if (vertex->mark != stamp) {
        vertex->mark = stamp;
        cut.push_back(vertex);
      }
    }
  }
  return cut;
}

// Writes into every vertex of mesh its distance along the graph's edges to
// the nearest source; false when the records cannot be allocated.
bool SearchDistances(const SearchGraph &graph, const std::vector<R3MeshVertex *> &sources, R3Mesh *mesh)
{
  const int nvertices = graph.nvertices;
  SearchRecord *records = static_cast<SearchRecord *>(std::malloc(sizeof(SearchRecord) * (nvertices + 1)));
  if (!records) return false;
  for (int v = 0; v < nvertices; v++) records[v] = {UNREACHED, nullptr};

  ValueHeap<SearchRecord> heap(offsetof(SearchRecord, distance), offsetof(SearchRecord, position));
  for (R3MeshVertex *source : sources) {
    SearchRecord &record = records[source->id];
    if (record.position) continue;  // listed twice
    record.distance = 0;
    heap.Push(&record);
  }
  while (heap.Count() > 0) {
    SearchRecord *r = heap.Pop();
    const int v = static_cast<int>(r - records);
    for (int k = graph.first[v]; k < graph.first[v + 1]; k++) {
      double candidate = r->distance + graph.length[k];
      SearchRecord &record = records[graph.neighbour[k]];
      if (candidate < record.distance) {
        double old = record.distance;
        record.distance = candidate;
        if (old == UNREACHED) heap.Push(&record);
        else heap.Update(&record);
      }
    }
  }

  for (int v = 0; v < nvertices; v++) mesh->vertices.Kth(v)->value = records[v].distance;
  std::free(records);
  return true;
}

// The distance of every vertex of Y's mesh to X's cut, also left in the
// vertices' value fields when it is computed; null when the search ran out
// of memory. Distances already known for X are taken from the cache (the
// meshes are identical copies) and returned as they are, which spares
// copying them into the vertices and reading them back for every pair.
const std::vector<double> *DistancesToCut(const Segmentation &X, const Segmentation &Y, ScoreCache *cache,
                                          std::vector<double> &uncached)
{
  R3Mesh *mesh = Y.mesh;
  const int nvertices = mesh->vertices.NEntries();
  if (const std::vector<double> *known = cache ? cache->CutDistances(X) : nullptr) {
    if (print_verbose) ReportDistances(*known);
    return known;
  }
  std::vector<R3MeshVertex *> sources = CutVertices(X);
  for (R3MeshVertex *&vertex : sources) vertex = mesh->vertices.Kth(vertex->id);
  if (!cache) {
    if (!ComputeCutDistances(sources, mesh)) return nullptr;
  } else {
    const SearchGraph *graph = cache->Graph(mesh);
    if (!graph || !SearchDistances(*graph, sources, mesh)) {
      std::fprintf(stderr, "Unable to allocate vertex data\n");
      return nullptr;
    }
  }
  std::vector<double> values(nvertices);
  for (int v = 0; v < nvertices; v++) values[v] = mesh->vertices.Kth(v)->value;
  if (print_verbose) ReportDistances(values);
  if (!cache) {
    uncached = std::move(values);
    return &uncached;
  }
  cache->StoreCutDistances(X, std::move(values));
  return cache->CutDistances(X);
}

}  // namespace

int ComputeCutDistances(const std::vector<R3MeshVertex *> &sources, R3Mesh *mesh)
{
  SearchGraph graph;
  if (graph.Build(mesh) && SearchDistances(graph, sources, mesh)) return 1;
  std::fprintf(stderr, "Unable to allocate vertex data\n");
  return 0;
}

CutDiscrepancy *ComputeCutDiscrepancy(const Segmentation &A, const Segmentation &B, ScoreCache *cache)
{
  ElapsedTimer timer;
  const Segmentation *passes[2][2] = {{&A, &B}, {&B, &A}};
  const std::vector<double> *to_cut[2];  // distances to A's cut, to B's cut
  std::vector<double> uncached[2];
  for (int pass = 0; pass < 2; pass++) {
    if (print_verbose)
      std::printf("Evaluating, using the cuts of segmentation %d and the vertices of %d ...\n", pass + 1, 2 - pass);
    to_cut[pass] = DistancesToCut(*passes[pass][0], *passes[pass][1], cache, uncached[pass]);
    if (!to_cut[pass]) return nullptr;
  }

  // A vertex is on a cut exactly when its distance to it is 0.
  const std::vector<double> &to_a = *to_cut[0], &to_b = *to_cut[1];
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

  if (print_verbose) {
    std::printf("Evaluation of Cut Discrepancy...\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::printf("  Maximum distance between vertices on cuts in different meshes = %f\n", largest);
    std::printf("  Minimum distance between vertices on cuts in different meshes = %f\n", smallest);
    std::fflush(stdout);
  }

  CutDiscrepancy *result = new CutDiscrepancy();
  // A mesh without area has no size to measure the distances against; a
  // size that is not a number gives a score that is not one either.
  const double size = cache ? cache->MeanCentroidDistance(A) : A.mesh->MeanCentroidDistance();
  if (count > 0 && smallest < UNREACHED && size != 0) {
    result->value = (sum / count) / size;
    if (print_verbose) std::printf("  The score (average distance between vertices on a cut) is %f\n", result->value);
  } else if (print_verbose) {
    std::printf("  Neither of the meshes has been segmented, hence the score is 0\n");
  }
  if (print_verbose) std::fflush(stdout);
  return result;
}
