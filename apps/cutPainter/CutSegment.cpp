#include "CutSegment.h"

#include <cstdio>
#include <vector>

#include "Anchors.h"

namespace mora {

namespace {

// The segment whose faces lie beside the most path vertices: each
// occurrence of a vertex counts, for each of its edges, the face in which
// the edge runs towards it. Null when no path touches a face.
Segment *SegmentUnderPaths(const CutPainterState &state)
{
  const Segmentation &segmentation = *state.segmentation;
  const int nsegments = segmentation.segments.NEntries();
  std::vector<int> counters(static_cast<size_t>(nsegments), 0);
  for (int c = 0; c < state.ncuts; c++) {
    const CutRecord &cut = state.cuts[c];
    for (int p = 0; p < cut.paths.NEntries(); p++) {
      const VertexPath &path = *cut.paths.Kth(p);
      for (int k = 0; k < path.vertices.NEntries(); k++) {
        R3MeshVertex *v = path.vertices.Kth(k);
        for (int e = 0; e < v->edges.NEntries(); e++) {
          R3MeshEdge *edge = v->edges.Kth(e);
          R3MeshFace *face = (v == edge->vertex[0]) ? edge->face[1] : edge->face[0];
          if (face && face->segment >= 0 && face->segment < nsegments) counters[static_cast<size_t>(face->segment)]++;
        }
      }
    }
  }
  int best = -1;
  for (int s = 0; s < nsegments; s++)
    if (counters[static_cast<size_t>(s)] > 0 && (best < 0 || counters[static_cast<size_t>(s)] > counters[static_cast<size_t>(best)])) best = s;
  return best < 0 ? nullptr : segmentation.segments.Kth(best);
}

// Stamps the edge between every two consecutive vertices of every path.
void MarkPathEdges(CutPainterState &state)
{
  CutGraph &graph = state.cutGraph;
  for (int c = 0; c < state.ncuts; c++) {
    const CutRecord &cut = state.cuts[c];
    for (int p = 0; p < cut.paths.NEntries(); p++) {
      const VertexPath &path = *cut.paths.Kth(p);
      for (int k = 0; k + 1 < path.vertices.NEntries(); k++) {
        R3MeshEdge *edge = state.mesh->EdgeBetween(path.vertices.Kth(k), path.vertices.Kth(k + 1));
        if (edge) graph.edgeMark[static_cast<size_t>(edge->id)] = state.stamp;
      }
    }
  }
}

}  // namespace

bool CutSegment(CutPainterState &state)
{
  Segmentation &segmentation = *state.segmentation;
  R3Mesh &mesh = *state.mesh;
  Segment *segment = SegmentUnderPaths(state);
  if (!segment) {
    PrintDebug(state, "No segment selected\n");
    return false;
  }
  if (state.debug) std::printf("Cutting segment %d\n", segment->index);

  CutGraph &graph = state.cutGraph;
  if (!graph.Fits(mesh)) graph.Build(mesh);
  state.stamp++;
  const int stamp = state.stamp;
  MarkPathEdges(state);

  // Flood fill the segment's faces across unstamped edges. Every face that
  // is reached goes once into visited, each piece as one run of it, so the
  // largest piece is a range and no piece is copied.
  const int index = segment->index;
  std::vector<int> visited, stack;
  visited.reserve(static_cast<size_t>(segment->faces.NEntries()));
  size_t bestBegin = 0, bestEnd = 0;
  double bestArea = 0;
  const int nfaces = mesh.faces.NEntries();
  for (int f = 0; f < nfaces; f++) {
    if (graph.faces[static_cast<size_t>(f)].mark == stamp || graph.faces[static_cast<size_t>(f)].segment != index) continue;
    graph.faces[static_cast<size_t>(f)].mark = stamp;
    stack.push_back(f);
    const size_t begin = visited.size();
    double area = 0;
    while (!stack.empty()) {
      const size_t g = static_cast<size_t>(stack.back());
      stack.pop_back();
      visited.push_back(static_cast<int>(g));
      area += graph.faces[g].area;
      for (size_t k = 3 * g; k < 3 * g + 3; k++) {
        if (graph.edgeMark[static_cast<size_t>(graph.edgeIds[k])] == stamp) continue;
        const int h = graph.across[k];
        if (h >= 0 && graph.faces[static_cast<size_t>(h)].mark != stamp && graph.faces[static_cast<size_t>(h)].segment == index) {
          graph.faces[static_cast<size_t>(h)].mark = stamp;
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
  if (bestCount == 0 || bestCount == segment->faces.NEntries()) {
    PrintDebug(state, "Segment is not split by cut\n");
    return false;
  }
  if (state.debug) std::printf("Biggest component has %d out of %d faces\n", bestCount, segment->faces.NEntries());

  state.stamp++;
  for (size_t k = bestBegin; k < bestEnd; k++) graph.faces[static_cast<size_t>(visited[k])].mark = state.stamp;

  // Both lists come out in face order. Only the faces that move are
  // written to: the others already carry the segment's index and link.
  const int nold = segment->faces.NEntries();
  Segment *piece = new Segment();
  piece->index = segmentation.segments.NEntries();
  piece->parent = index;
  segment->faces.Empty();
  segment->faces.Resize(bestCount);
  piece->faces.Resize(nold - bestCount);
  state.parentAreas.push_back(segment->area);
  segment->area = 0;
  for (int f = 0; f < nfaces; f++) {
    if (graph.faces[static_cast<size_t>(f)].segment != index) continue;
    R3MeshFace *face = mesh.faces.Kth(f);
    if (graph.faces[static_cast<size_t>(f)].mark == state.stamp) {
      segment->faces.Insert(face);
      segment->area += graph.faces[static_cast<size_t>(f)].area;
    } else {
      face->segment = piece->index;
      face->data = piece;
      graph.faces[static_cast<size_t>(f)].segment = piece->index;
      piece->faces.Insert(face);
      piece->area += graph.faces[static_cast<size_t>(f)].area;
    }
  }
  segmentation.segments.Insert(piece);

  PrintDebug(state, "Finished cut\n");
  ClearCuts(state);
  return true;
}

bool UndoCut(CutPainterState &state)
{
  Segmentation &segmentation = *state.segmentation;
  const int nsegments = segmentation.segments.NEntries();
  if (nsegments < 2) return false;
  Segment *last = segmentation.segments.Tail();
  const int p = last->parent;
  if (p < 0 || p >= nsegments - 1) return false;
  Segment *parent = segmentation.segments.Kth(p);

  // The parent's faces and the last segment's, together in face order: the
  // parent's list as it was before the cut.
  CutGraph &graph = state.cutGraph;
  R3Mesh &mesh = *state.mesh;
  if (!graph.Fits(mesh)) graph.Build(mesh);
  const int lastIndex = last->index;
  const int nmerged = parent->faces.NEntries() + last->faces.NEntries();
  parent->faces.Empty();
  parent->faces.Resize(nmerged);
  for (int f = 0; f < mesh.faces.NEntries(); f++) {
    const int s = graph.faces[static_cast<size_t>(f)].segment;
    if (s != p && s != lastIndex) continue;
    R3MeshFace *face = mesh.faces.Kth(f);
    if (s == lastIndex) {
      face->segment = parent->index;
      face->data = parent;
      graph.faces[static_cast<size_t>(f)].segment = parent->index;
    }
    parent->faces.Insert(face);
  }
  if (!state.parentAreas.empty()) {
    parent->area = state.parentAreas.back();
    state.parentAreas.pop_back();
  } else {
    parent->area += last->area;
  }
  segmentation.segments.RemoveTail();
  delete last;
  return true;
}

}  // namespace mora
