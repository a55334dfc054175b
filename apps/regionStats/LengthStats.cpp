// The lengths of the cuts along which the segments of each segmentation meet.
#include "LengthStats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "StatsCommon.h"

// The exchange sort costs n^2 / 2 comparisons whatever its input, which a
// segmentation with many small segments (one cut each) makes hours long.
// This gives the same permutation in O(n log n). Elements with keys larger
// than v never change the relative order of those with key v, and while the
// smaller ones are output one per pass, the leading run of v-elements (those
// before the first smaller element still unsorted) rotates left by one each
// time, the v-elements after that element joining the run at its end.
std::vector<int> ExchangeSortOrder(const std::vector<int> &keys)
{
  const int n = static_cast<int>(keys.size());
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a] < keys[b]; });

  // Counts, by original position, of the elements of smaller keys already
  // placed (a Fenwick tree).
  std::vector<int> tree(n + 1, 0);
  auto count_before = [&](int position) {
    int count = 0;
    for (int k = position; k > 0; k -= k & -k) count += tree[k];
    return count;
  };
  std::vector<int> run;
  for (int start = 0; start < n;) {
    int end = start;
    while (end < n && keys[order[end]] == keys[order[start]]) end++;
    run.clear();
    int passed = 0;
    auto rotate = [&](int smaller) {
      if (!run.empty()) std::rotate(run.begin(), run.begin() + (smaller - passed) % run.size(), run.end());
      passed = smaller;
    };
    for (int k = start; k < end; k++) {
      rotate(count_before(order[k]));
      run.push_back(order[k]);
    }
    rotate(start);
    for (int k = start; k < end; k++) {
      order[k] = run[k - start];
      for (int p = run[k - start] + 1; p <= n; p += p & -p) tree[p]++;
    }
    start = end;
  }
  return order;
}

namespace {

// The boundary edges of one segment in ascending id, and the tracing cursor.
struct SegmentBoundary {
  std::vector<R3MeshEdge *> edges;
  int cursor = -1;
};

// The first edge of the vertex, in its stored order, other than the current
// one, that separates two segments one of which is the given one.
R3MeshEdge *NextBoundaryEdge(R3MeshVertex *vertex, const R3MeshEdge *current, const Segment *segment)
{
  for (int k = 0; k < vertex->edges.NEntries(); k++) {
    R3MeshEdge *edge = vertex->edges.Kth(k);
    if (edge == current || !IsBoundaryEdge(edge)) continue;
    if (SegmentOfFace(edge->face[0]) == segment || SegmentOfFace(edge->face[1]) == segment) return edge;
  }
  return nullptr;
}

R3MeshVertex *OtherVertex(const R3MeshEdge *edge, const R3MeshVertex *vertex)
{
  return edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0];
}

// Appends the loops of boundary edges of one segment to the cut list, each
// started at the lowest untraced boundary edge and followed from its
// vertex[0] to vertex[1]. A trace that takes as many steps as the segment
// has boundary edges without closing is a dead loop and ends the segment.
// On a mesh with borders a trace can reach a vertex where the segment's
// boundary runs into the border: it then goes back to its start vertex and
// follows the boundary the other way, and the chain from border to border
// is kept as a cut (no edge with only one face is ever read or taken).
void TraceSegmentCuts(R3Mesh *mesh, const Segment *segment, SegmentBoundary &boundary, std::vector<Cut> &cuts)
{
  for (R3MeshEdge *edge : boundary.edges) edge->mark = 0;
  if (stats_options.verbose) std::printf("  seeking for cuts in segment %d\n", segment->id);
  const int n = static_cast<int>(boundary.edges.size());
  for (;;) {
    do boundary.cursor++;
    while (boundary.cursor < n && boundary.edges[boundary.cursor]->mark != 0);
    if (boundary.cursor >= n) return;

    R3MeshEdge *start = boundary.edges[boundary.cursor];
    Cut cut;
    cut.headId = start->id;
    cut.length = EdgeLength(mesh, start);
    cut.edgeCount = 1;
    cut.segmentId = segment->id;
    cut.segmentIndex = segment->index;
    R3MeshVertex *start_vertex = start->vertex[0];
    R3MeshVertex *vertex = start->vertex[1];
    R3MeshEdge *current = start;
    bool backwards = false;
    for (int steps = 0;;) {
      R3MeshEdge *next = NextBoundaryEdge(vertex, current, segment);
      if (!next) {
        if (backwards) break;  // a chain from border to border
        backwards = true;
        vertex = start_vertex;
        current = start;
        continue;
      }
      next->mark = 1;
      cut.edgeCount++;
      cut.length += EdgeLength(mesh, next);
      cut.headId = std::min(cut.headId, next->id);
      steps++;
      current = next;
      vertex = OtherVertex(next, vertex);
      if (!backwards && vertex == start_vertex) break;
      if (steps >= n) {
        if (stats_options.verbose) std::printf("  A dead loop is found on segment %d\n", segment->id);
        return;
      }
    }
    cuts.push_back(cut);
  }
}

void PrintCut(int position, const Cut &cut)
{
  std::printf("    Cut %3d: HeadId = %5d, Length = %.5f, nEdges = %d\n", position, cut.headId, cut.length,
              cut.edgeCount);
}

// Traces every segment, sorts the cuts by head and merges the copies of a
// loop traced from both of its sides; appends the lengths of the unique cuts.
void CollectUniqueCuts(const Segmentation &segmentation, std::vector<SegmentBoundary> &boundaries,
                       const std::vector<unsigned char> &trivial, std::vector<double> &lengths)
{
  const bool verbose = stats_options.verbose;
  const int nsegments = segmentation.segments.NEntries();
  std::vector<Cut> cuts;
  for (int k = 0; k < nsegments; k++)
    TraceSegmentCuts(segmentation.mesh, segmentation.segments.Kth(k), boundaries[k], cuts);
  if (cuts.empty()) return;

  std::vector<int> heads(cuts.size());
  for (size_t k = 0; k < cuts.size(); k++) heads[k] = cuts[k].headId;
  std::vector<Cut> sorted;
  for (int k : ExchangeSortOrder(heads)) sorted.push_back(cuts[k]);
  const int count = static_cast<int>(sorted.size());
  if (verbose) {
    std::printf("  Before delete repeated cuts, %d cuts are found from %d segments:\n", count, nsegments);
    for (int j = 0; j < count; j++) PrintCut(j, sorted[j]);
  }

  std::vector<unsigned char> kept(count, 1);
  for (int first = 0; first < count;) {
    int end = first + 1;
    bool touches_trivial = trivial[sorted[first].segmentIndex];
    while (end < count && sorted[end].headId == sorted[end - 1].headId &&
           sorted[end].edgeCount == sorted[end - 1].edgeCount &&
           std::fabs(sorted[end].length - sorted[end - 1].length) < 1e-6) {
      kept[end] = 0;
      touches_trivial |= trivial[sorted[end].segmentIndex];
      end++;
    }
    if (touches_trivial) kept[first] = 0;
    first = end;
  }
  int nkept = 0;
  for (int j = 0; j < count; j++) {
    if (!kept[j]) continue;
    lengths.push_back(sorted[j].length);
    nkept++;
  }
  if (verbose) {
    std::printf("  After delete repeated cuts, %d unique cuts are found from %d segments:\n", nkept, nsegments);
    for (int j = 0; j < count; j++)
      if (kept[j]) PrintCut(j, sorted[j]);
  }
}

}  // namespace

int LengthStats(const std::vector<Segmentation *> &segmentations)
{
  const bool verbose = stats_options.verbose;
  if (verbose) std::printf("Processing length info \n");

  std::vector<double> normalised, ratios;
  for (size_t i = 0; i < segmentations.size(); i++) {
    const Segmentation &segmentation = *segmentations[i];
    R3Mesh *mesh = segmentation.mesh;
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);

    std::vector<SegmentBoundary> boundaries(segmentation.segments.NEntries());
    for (int k = 0; k < mesh->edges.NEntries(); k++) {
      R3MeshEdge *edge = mesh->edges.Kth(k);
      edge->mark = 0;
      if (!IsBoundaryEdge(edge)) continue;
      boundaries[SegmentOfFace(edge->face[0])->index].edges.push_back(edge);
      boundaries[SegmentOfFace(edge->face[1])->index].edges.push_back(edge);
    }
    if (verbose) std::printf("  Seek for cuts in segmenation %d\n", static_cast<int>(i));

    std::vector<double> lengths;
    CollectUniqueCuts(segmentation, boundaries, trivial, lengths);
    const double radius = mesh->MeanCentroidDistance();
    double sum = 0;
    for (double length : lengths) {
      normalised.push_back(length / radius);
      sum += length;
    }
    const double mean = sum / lengths.size();
    for (double length : lengths) ratios.push_back(length / mean);
    if (verbose) std::fflush(stdout);
  }

  WriteNumberLines(StatPath(".length"), normalised);
  if (verbose) std::printf("Cut length info dumped\n");
  WriteNumberLines(StatPath(".lengthRatio"), ratios);
  if (verbose) {
    std::printf("Cut length ratio dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
