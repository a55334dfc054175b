#include <mora/CutLengths.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include <mora/AppendFormat.h>
#include <mora/SegmentFilters.h>

namespace mora {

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
  std::vector<const R3MeshEdge *> edges;
  int cursor = -1;
};

// One segmentation's tracing: its labels, a traced flag per edge (in place
// of the edges' mark fields, so segmentations trace at once on one mesh)
// and the verbose lines, when they are asked for.
struct Tracing {
  const SegmentLabels &labels;
  std::vector<unsigned char> traced;
  std::string *report;
};

// Both faces present and in different segments, compared by position
// (every distinct id is a segment of its own).
bool IsBoundaryEdge(const R3MeshEdge *edge, const SegmentLabels &segmentation)
{
  return edge->face[0] && edge->face[1] &&
         segmentation.faceSegment[edge->face[0]->id] != segmentation.faceSegment[edge->face[1]->id];
}

bool Touches(const R3MeshEdge *edge, const SegmentLabels &labels, int segment)
{
  return labels.faceSegment[edge->face[0]->id] == segment || labels.faceSegment[edge->face[1]->id] == segment;
}

// The first edge of the vertex, in its stored order, other than the current
// one, that separates two segments one of which is the given one.
const R3MeshEdge *NextBoundaryEdge(const R3MeshVertex *vertex, const R3MeshEdge *current,
                                   const SegmentLabels &labels, int segment)
{
  for (int k = 0; k < vertex->edges.NEntries(); k++) {
    const R3MeshEdge *edge = vertex->edges.Kth(k);
    if (edge == current || !IsBoundaryEdge(edge, labels)) continue;
    if (Touches(edge, labels, segment)) return edge;
  }
  return nullptr;
}

const R3MeshVertex *OtherVertex(const R3MeshEdge *edge, const R3MeshVertex *vertex)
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
void TraceSegmentCuts(Tracing &tracing, int segment, SegmentBoundary &boundary, std::vector<Cut> &cuts)
{
  const SegmentLabels &labels = tracing.labels;
  std::vector<unsigned char> &traced = tracing.traced;
  for (const R3MeshEdge *edge : boundary.edges) traced[edge->id] = 0;
  const int segment_id = labels.segmentId[segment];
  if (tracing.report) AppendFormat(*tracing.report, "  seeking for cuts in segment %d\n", segment_id);
  const int n = static_cast<int>(boundary.edges.size());
  for (;;) {
    do boundary.cursor++;
    while (boundary.cursor < n && traced[boundary.edges[boundary.cursor]->id] != 0);
    if (boundary.cursor >= n) return;

    const R3MeshEdge *start = boundary.edges[boundary.cursor];
    Cut cut;
    cut.headId = start->id;
    cut.length = EdgeLength(start);
    cut.edgeCount = 1;
    cut.segmentId = segment_id;
    cut.segmentIndex = segment;
    const R3MeshVertex *start_vertex = start->vertex[0];
    const R3MeshVertex *vertex = start->vertex[1];
    const R3MeshEdge *current = start;
    bool backwards = false;
    for (int steps = 0;;) {
      const R3MeshEdge *next = NextBoundaryEdge(vertex, current, labels, segment);
      if (!next) {
        if (backwards) break;  // a chain from border to border
        backwards = true;
        vertex = start_vertex;
        current = start;
        continue;
      }
      traced[next->id] = 1;
      cut.edgeCount++;
      cut.length += EdgeLength(next);
      cut.headId = std::min(cut.headId, next->id);
      steps++;
      current = next;
      vertex = OtherVertex(next, vertex);
      if (!backwards && vertex == start_vertex) break;
      if (steps >= n) {
        if (tracing.report) AppendFormat(*tracing.report, "  A dead loop is found on segment %d\n", segment_id);
        return;
      }
    }
    cuts.push_back(cut);
  }
}

void PrintCut(std::string &report, int position, const Cut &cut)
{
  AppendFormat(report, "    Cut %3d: HeadId = %5d, Length = %.5f, nEdges = %d\n", position, cut.headId, cut.length,
               cut.edgeCount);
}

// Traces every segment, sorts the cuts by head and merges the copies of a
// loop traced from both of its sides; appends the lengths of the unique cuts.
void CollectUniqueCuts(Tracing &tracing, std::vector<SegmentBoundary> &boundaries,
                       const std::vector<unsigned char> &trivial, std::vector<double> &lengths)
{
  std::string *report = tracing.report;
  const int nsegments = tracing.labels.NSegments();
  std::vector<Cut> cuts;
  for (int k = 0; k < nsegments; k++) TraceSegmentCuts(tracing, k, boundaries[k], cuts);
  if (cuts.empty()) return;

  std::vector<int> heads(cuts.size());
  for (size_t k = 0; k < cuts.size(); k++) heads[k] = cuts[k].headId;
  std::vector<Cut> sorted;
  for (int k : ExchangeSortOrder(heads)) sorted.push_back(cuts[k]);
  const int count = static_cast<int>(sorted.size());
  if (report) {
    AppendFormat(*report, "  Before delete repeated cuts, %d cuts are found from %d segments:\n", count, nsegments);
    for (int j = 0; j < count; j++) PrintCut(*report, j, sorted[j]);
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
  if (report) {
    AppendFormat(*report, "  After delete repeated cuts, %d unique cuts are found from %d segments:\n", nkept,
                 nsegments);
    for (int j = 0; j < count; j++)
      if (kept[j]) PrintCut(*report, j, sorted[j]);
  }
}

}  // namespace

void ComputeCutLengths(const R3Mesh &mesh, const SegmentLabels &segmentation, int index, double radius,
                       std::vector<double> &normalised, std::vector<double> &ratios, std::string *report)
{
  Tracing tracing{segmentation, std::vector<unsigned char>(mesh.edges.NEntries(), 0), report};
  std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);

  std::vector<SegmentBoundary> boundaries(segmentation.NSegments());
  for (int k = 0; k < mesh.edges.NEntries(); k++) {
    const R3MeshEdge *edge = mesh.edges.Kth(k);
    if (!IsBoundaryEdge(edge, segmentation)) continue;
    boundaries[segmentation.faceSegment[edge->face[0]->id]].edges.push_back(edge);
    boundaries[segmentation.faceSegment[edge->face[1]->id]].edges.push_back(edge);
  }
  if (report) AppendFormat(*report, "  Seek for cuts in segmenation %d\n", index);

  std::vector<double> lengths;
  CollectUniqueCuts(tracing, boundaries, trivial, lengths);
  double sum = 0;
  for (double length : lengths) {
    normalised.push_back(length / radius);
    sum += length;
  }
  const double mean = sum / lengths.size();
  for (double length : lengths) ratios.push_back(length / mean);
}

}  // namespace mora
