#include "CutSegment.h"

#include <cstdio>
#include <vector>

#include "Anchors.h"

namespace mora {

namespace {

// The segment whose faces lie beside the most path vertices: each
// occurrence of a vertex counts, for each of its edges, the face in which
// the edge runs towards it. -1 when no path touches a face.
int SegmentUnderPaths(const CutPainterState &state)
{
  const SegmentLabels &segmentation = state.segmentation;
  const int nsegments = segmentation.NSegments();
  std::vector<int> counters(static_cast<size_t>(nsegments), 0);
  for (int c = 0; c < state.ncuts; c++) {
    const CutRecord &cut = state.cuts[c];
    for (const std::unique_ptr<VertexPath> &owned : cut.paths) {
      const VertexPath &path = *owned;
      for (int k = 0; k < path.vertices.NEntries(); k++) {
        const R3MeshVertex *v = path.vertices.Kth(k);
        for (int e = 0; e < v->edges.NEntries(); e++) {
          const R3MeshEdge *edge = v->edges.Kth(e);
          const R3MeshFace *face = (v == edge->vertex[0]) ? edge->face[1] : edge->face[0];
          if (face) counters[static_cast<size_t>(segmentation.faceSegment[face->id])]++;
        }
      }
    }
  }
  int best = -1;
  for (int s = 0; s < nsegments; s++)
    if (counters[static_cast<size_t>(s)] > 0 && (best < 0 || counters[static_cast<size_t>(s)] > counters[static_cast<size_t>(best)])) best = s;
  return best;
}

// Stamps the edge between every two consecutive vertices of every path.
void MarkPathEdges(CutPainterState &state)
{
  for (int c = 0; c < state.ncuts; c++) {
    const CutRecord &cut = state.cuts[c];
    for (const std::unique_ptr<VertexPath> &owned : cut.paths) {
      const VertexPath &path = *owned;
      for (int k = 0; k + 1 < path.vertices.NEntries(); k++) {
        R3MeshEdge *edge = state.mesh->EdgeBetween(path.vertices.Kth(k), path.vertices.Kth(k + 1));
        if (edge) state.edgeMark[static_cast<size_t>(edge->id)] = state.stamp;
      }
    }
  }
}

// Lists the faces of every segment anew, in face order, after faces changed
// segment.
void ListSegmentFaces(SegmentLabels &segmentation)
{
  const int nsegments = segmentation.NSegments();
  segmentation.segmentStart.assign(nsegments + 1, 0);
  for (int s = 0; s < nsegments; s++)
    segmentation.segmentStart[s + 1] = segmentation.segmentStart[s] + segmentation.segmentFaceCount[s];
  std::vector<int> next(segmentation.segmentStart.begin(), segmentation.segmentStart.end() - 1);
  for (int f = 0; f < segmentation.NFaces(); f++)
    segmentation.segmentFaces[next[segmentation.faceSegment[f]]++] = f;
}

}  // namespace

bool CutSegment(CutPainterState &state)
{
  SegmentLabels &segmentation = state.segmentation;
  const int index = SegmentUnderPaths(state);
  if (index < 0) {
    PrintDebug(state, "No segment selected\n");
    return false;
  }
  if (state.debug) std::printf("Cutting segment %d\n", index);

  const MeshGraph &graph = state.Graph();
  state.stamp++;
  const int stamp = state.stamp;
  MarkPathEdges(state);

  // Flood fill the segment's faces across unstamped edges. Every face that
  // is reached goes once into visited, each piece as one run of it, so the
  // largest piece is a range and no piece is copied.
  std::vector<int> &face_mark = state.faceMark;
  const std::vector<int> &face_segment = segmentation.faceSegment;
  const int nold = segmentation.segmentFaceCount[index];
  std::vector<int> visited, stack;
  visited.reserve(static_cast<size_t>(nold));
  size_t bestBegin = 0, bestEnd = 0;
  double bestArea = 0;
  const int nfaces = segmentation.NFaces();
  for (int f = 0; f < nfaces; f++) {
    if (face_mark[f] == stamp || face_segment[f] != index) continue;
    face_mark[f] = stamp;
    stack.push_back(f);
    const size_t begin = visited.size();
    double area = 0;
    while (!stack.empty()) {
      const size_t g = static_cast<size_t>(stack.back());
      stack.pop_back();
      visited.push_back(static_cast<int>(g));
      area += graph.faceArea[g];
      for (size_t k = 3 * g; k < 3 * g + 3; k++) {
        if (state.edgeMark[static_cast<size_t>(graph.faceEdge[k])] == stamp) continue;
        const int h = graph.across[k];
        if (h >= 0 && face_mark[h] != stamp && face_segment[h] == index) {
          face_mark[h] = stamp;
          stack.push_back(h);
        }
      }
    }
    if (bestArea < area) {
      bestBegin = begin;
      bestEnd = visited.size();
      bestArea = area;
    }
  }

  if (bestArea == 0) {
    PrintDebug(state, "No connected component found\n");
    return false;
  }
  const int bestCount = static_cast<int>(bestEnd - bestBegin);
  if (bestCount == 0 || bestCount == nold) {
    PrintDebug(state, "Segment is not split by cut\n");
    return false;
  }
  if (state.debug) std::printf("Biggest component has %d out of %d faces\n", bestCount, nold);

  state.stamp++;
  for (size_t k = bestBegin; k < bestEnd; k++) face_mark[visited[k]] = state.stamp;

  // The faces outside the largest piece go to a new last segment; both areas
  // are added in face order.
  const int piece = segmentation.NSegments();
  state.parentAreas.push_back(segmentation.segmentArea[index]);
  double kept_area = 0, piece_area = 0;
  for (int f = 0; f < nfaces; f++) {
    if (face_segment[f] != index) continue;
    if (face_mark[f] == state.stamp) {
      kept_area += graph.faceArea[f];
    } else {
      segmentation.faceSegment[f] = piece;
      piece_area += graph.faceArea[f];
    }
  }
  segmentation.segmentArea[index] = kept_area;
  segmentation.segmentFaceCount[index] = bestCount;
  segmentation.segmentId.push_back(piece);
  segmentation.segmentFaceCount.push_back(nold - bestCount);
  segmentation.segmentArea.push_back(piece_area);
  state.parents.push_back(index);
  ListSegmentFaces(segmentation);

  PrintDebug(state, "Finished cut\n");
  ClearCuts(state);
  return true;
}

bool UndoCut(CutPainterState &state)
{
  SegmentLabels &segmentation = state.segmentation;
  const int nsegments = segmentation.NSegments();
  if (nsegments < 2) return false;
  const int last = nsegments - 1;
  const int p = state.parents[last];
  if (p < 0 || p >= last) return false;

  // The parent's faces and the last segment's, together in face order: the
  // parent's list as it was before the cut.
  for (int f = 0; f < segmentation.NFaces(); f++)
    if (segmentation.faceSegment[f] == last) segmentation.faceSegment[f] = p;
  segmentation.segmentFaceCount[p] += segmentation.segmentFaceCount[last];
  if (!state.parentAreas.empty()) {
    segmentation.segmentArea[p] = state.parentAreas.back();
    state.parentAreas.pop_back();
  } else {
    segmentation.segmentArea[p] += segmentation.segmentArea[last];
  }
  segmentation.segmentId.pop_back();
  segmentation.segmentFaceCount.pop_back();
  segmentation.segmentArea.pop_back();
  state.parents.pop_back();
  ListSegmentFaces(segmentation);
  return true;
}

}  // namespace mora
