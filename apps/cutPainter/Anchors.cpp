#include "Anchors.h"

#include <cstdio>
#include <vector>

namespace mora {

namespace {

// The shortest path from source to target; null, and when the search
// records could not be had a message on stderr, when there is none.
std::unique_ptr<VertexPath> FindPath(CutPainterState &state, R3MeshVertex *target, R3MeshVertex *source)
{
  ShortestPathSearch &search = state.Search();
  std::unique_ptr<VertexPath> path = search.Find(*state.mesh, target, source);
  if (search.OutOfMemory()) std::fprintf(stderr, "Unable to allocate shortest path vertex data\n");
  return path;
}

}  // namespace

void AddAnchor(CutPainterState &state, R3MeshVertex *vertex)
{
  if (!vertex) return;
  CutRecord &cut = state.CurrentCut();
  if (cut.anchors.Find(vertex) >= 0) {
    PrintDebug(state, "Vertex is already an anchor\n");
    std::fflush(stdout);
    return;
  }

  const int n = cut.anchors.NEntries();
  if (n == 0) {
    cut.anchors.Insert(vertex);
    return;
  }
  if (n == 1) {
    std::unique_ptr<VertexPath> path = FindPath(state, vertex, cut.anchors.Kth(0));
    if (!path) {
      PrintDebug(state, "No path found\n");
      return;
    }
    std::unique_ptr<VertexPath> back = ReversedPath(*path);
    cut.paths.push_back(std::move(path));
    cut.paths.push_back(std::move(back));
    cut.anchors.Insert(vertex);
    return;
  }

  // The new anchor goes between the neighbours i and i + 1 where it
  // lengthens the loop least; the first such pair wins ties.
  std::vector<std::unique_ptr<VertexPath>> candidates(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) candidates[static_cast<size_t>(i)] = FindPath(state, vertex, cut.anchors.Kth(i));
  int best = -1;
  double bestCost = 0;
  for (int i = 0; i < n; i++) {
    const VertexPath *toI = candidates[static_cast<size_t>(i)].get();
    const VertexPath *toJ = candidates[static_cast<size_t>((i + 1) % n)].get();
    if (!toI || !toJ) continue;
    const double cost = toJ->length + toI->length - cut.paths[static_cast<size_t>(i)]->length;
    if (best < 0 || cost < bestCost) {
      best = i;
      bestCost = cost;
    }
  }
  if (best < 0) return;

  const int j = (best + 1) % n;
  // candidates[j] runs from the new anchor to anchor j; the reversed
  // candidates[best] runs from anchor best to the new anchor.
  const auto at = cut.paths.begin() + best;
  *at = std::move(candidates[static_cast<size_t>(j)]);
  cut.paths.insert(at, ReversedPath(*candidates[static_cast<size_t>(best)]));
  cut.anchors.InsertKth(vertex, best + 1);
}

void RemoveAnchor(CutPainterState &state, R3MeshVertex *vertex)
{
  if (!vertex) return;
  CutRecord &cut = state.CurrentCut();
  const int i = cut.anchors.Find(vertex);
  if (i < 0) {
    PrintDebug(state, "Vertex is not an anchor\n");
    return;
  }
  const int n = cut.anchors.NEntries();
  if (n == 2) {
    cut.paths.clear();
  } else if (n >= 3) {
    const int before = (i + n - 1) % n, after = (i + 1) % n;
    std::unique_ptr<VertexPath> bridge = FindPath(state, cut.anchors.Kth(before), cut.anchors.Kth(after));
    if (!bridge) {
      PrintDebug(state, "Cannot find new path\n");
      return;
    }
    // paths[before] ends at anchor i and paths[i] leaves it.
    if (i == 0 || i == n - 1) {
      // The two paths at the ends of the list go; the bridge goes last.
      const int first = i == 0 ? 0 : n - 2;
      cut.paths.erase(cut.paths.begin() + (i == 0 ? n - 1 : first + 1));
      cut.paths.erase(cut.paths.begin() + first);
      cut.paths.push_back(std::move(bridge));
    } else {
      cut.paths.erase(cut.paths.begin() + i);
      cut.paths[static_cast<size_t>(i - 1)] = std::move(bridge);
    }
  }
  cut.anchors.RemoveKth(i);
}

void ClearCuts(CutPainterState &state)
{
  for (int k = 0; k < state.ncuts; k++) state.cuts[k].Empty();
  state.ncuts = 1;
  state.currentCut = 0;
}

void NextCut(CutPainterState &state)
{
  if (state.currentCut < state.ncuts - 1) {
    state.currentCut++;
    return;
  }
  if (state.ncuts == MAX_CUTS) {
    std::printf("Exceeded maximum number of cuts: %d\n", MAX_CUTS);
    return;
  }
  state.cuts[state.ncuts].Empty();
  state.ncuts++;
  state.currentCut = state.ncuts - 1;
}

void PreviousCut(CutPainterState &state)
{
  if (state.currentCut > 0) state.currentCut--;
}

}  // namespace mora
