#include "CutSegment.h"

#include <cstdio>
#include <vector>

#include "Anchors.h"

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
void MarkPathEdges(const CutPainterState &state)
{
  for (int c = 0; c < state.ncuts; c++) {
    const CutRecord &cut = state.cuts[c];
    for (int p = 0; p < cut.paths.NEntries(); p++) {
      const VertexPath &path = *cut.paths.Kth(p);
      for (int k = 0; k + 1 < path.vertices.NEntries(); k++) {
        R3MeshEdge *edge = state.mesh->EdgeBetween(path.vertices.Kth(k), path.vertices.Kth(k + 1));
        if (edge) edge->mark = state.stamp;
      }
    }
  }
}

void Debug(const CutPainterState &state, const char *message)
{
  if (state.debug) std::printf("%s", message);
}

}  // namespace

bool CutSegment(CutPainterState &state)
{
  Segmentation &segmentation = *state.segmentation;
  R3Mesh &mesh = *state.mesh;
  Segment *segment = SegmentUnderPaths(state);
  if (!segment) {
    Debug(state, "No segment selected\n");
    return false;
  }
  if (state.debug) std::printf("Cutting segment %d\n", segment->index);

  state.stamp++;
  const int stamp = state.stamp;
  MarkPathEdges(state);

  // Flood fill the segment's faces across unstamped edges. Every face that
  // is reached goes once into visited, each piece as one run of it, so the
  // largest piece is a range and no piece is copied. The face's value keeps
  // its area for the sums below.
  const int index = segment->index;
  std::vector<R3MeshFace *> visited, stack;
  visited.reserve(static_cast<size_t>(segment->faces.NEntries()));
  size_t bestBegin = 0, bestEnd = 0;
  double bestArea = 0;
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    R3MeshFace *start = mesh.faces.Kth(i);
    if (start->mark == stamp || start->segment != index) continue;
    start->mark = stamp;
    stack.push_back(start);
    const size_t begin = visited.size();
    double area = 0;
    while (!stack.empty()) {
      R3MeshFace *g = stack.back();
      stack.pop_back();
      visited.push_back(g);
      g->value = FaceArea(g);
      area += g->value;
      for (R3MeshEdge *edge : g->edge) {
        if (edge->mark == stamp) continue;
        R3MeshFace *h = (edge->face[0] == g) ? edge->face[1] : edge->face[0];
        if (h && h->mark != stamp && h->segment == index) {
          h->mark = stamp;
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
    Debug(state, "No connected component found\n");
    return false;
  }
  const int bestCount = static_cast<int>(bestEnd - bestBegin);
  if (bestCount == 0 || bestCount == segment->faces.NEntries()) {
    Debug(state, "Segment is not split by cut\n");
    return false;
  }
  if (state.debug) std::printf("Biggest component has %d out of %d faces\n", bestCount, segment->faces.NEntries());

  state.stamp++;
  for (size_t k = bestBegin; k < bestEnd; k++) visited[k]->mark = state.stamp;

  // Both lists stay in face order: they are taken from the old list in its order.
  PtrArray<R3MeshFace> old = segment->faces;
  Segment *piece = new Segment();
  piece->index = segmentation.segments.NEntries();
  piece->parent = index;
  segment->faces.Empty();
  piece->faces.Resize(old.NEntries() - bestCount);
  state.parentAreas.push_back(segment->area);
  segment->area = 0;
  for (int i = 0; i < old.NEntries(); i++) {
    R3MeshFace *face = old.Kth(i);
    Segment *owner = (face->mark == state.stamp) ? segment : piece;
    face->segment = owner->index;
    face->data = owner;
    owner->faces.Insert(face);
    owner->area += face->value;
  }
  segmentation.segments.Insert(piece);

  Debug(state, "Finished cut\n");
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

  // Merging the two face lists, both in face order, gives back the parent's
  // list as it was before the cut.
  PtrArray<R3MeshFace> kept = parent->faces;
  const int nkept = kept.NEntries(), nlast = last->faces.NEntries();
  parent->faces.Empty();
  parent->faces.Resize(nkept + nlast);
  int a = 0, b = 0;
  while (a < nkept || b < nlast) {
    if (b == nlast || (a < nkept && kept.Kth(a)->id < last->faces.Kth(b)->id)) {
      parent->faces.Insert(kept.Kth(a++));
    } else {
      R3MeshFace *face = last->faces.Kth(b++);
      face->segment = parent->index;
      face->data = parent;
      parent->faces.Insert(face);
    }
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
