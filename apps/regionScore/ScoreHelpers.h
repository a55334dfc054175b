// Helpers shared by the measures, and the memo that lets one run of the
// program compute what depends on a single segmentation only once.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ElapsedTimer.h"
#include "Segmentation.h"

// The position of a face's segment in its segmentation. Per-segment tables
// are indexed by it, never by the ids read from the file, which need not be
// 0 to k-1.
inline int SegmentIndex(const R3MeshFace *face) { return static_cast<const Segment *>(face->data)->index; }

// One cell of the contingency table of A and B that holds faces: its segment
// positions, its face count and the area of its faces (taken from A's mesh).
struct ContingencyCell {
  int a, b;
  int count;
  double area;
};

// A segmentation's faces as flat arrays: the segment position and the area
// of every face, and the face indices of every segment in face order.
struct FaceTable {
  std::vector<int> index;
  std::vector<double> area;
  std::vector<int> by_segment, segment_start;
};

inline FaceTable MakeFaceTable(const Segmentation &segmentation)
{
  FaceTable table;
  const PtrArray<R3MeshFace> &faces = segmentation.mesh->faces;
  table.index.resize(faces.NEntries());
  table.area.resize(faces.NEntries());
  for (int f = 0; f < faces.NEntries(); f++) {
    table.index[f] = SegmentIndex(faces.Kth(f));
    table.area[f] = FaceArea(faces.Kth(f));
  }
  table.by_segment.reserve(faces.NEntries());
  for (int s = 0; s < segmentation.segments.NEntries(); s++) {
    table.segment_start.push_back(static_cast<int>(table.by_segment.size()));
    const PtrArray<R3MeshFace> &members = segmentation.segments.Kth(s)->faces;
    for (int k = 0; k < members.NEntries(); k++) table.by_segment.push_back(members.Kth(k)->id);
  }
  table.segment_start.push_back(static_cast<int>(table.by_segment.size()));
  return table;
}

// The cells that hold faces, row by row and by ascending column within a row;
// within a cell the face areas are added in face order, as a full table
// filled in face order would add them. Cells without faces add nothing to
// any sum or maximum of the measures, so keeping only these gives the
// numbers of the full nA x nB table in at most F cells.
inline std::vector<ContingencyCell> ContingencyCells(const FaceTable &A, const FaceTable &B, int nb)
{
  std::vector<int> row_of(nb, -1), cell_of(nb);
  std::vector<ContingencyCell> cells;
  const int na = static_cast<int>(A.segment_start.size()) - 1;
  for (int a = 0; a < na; a++) {
    size_t row_start = cells.size();
    for (int k = A.segment_start[a]; k < A.segment_start[a + 1]; k++) {
      const int f = A.by_segment[k], b = B.index[f];
      if (row_of[b] != a) {
        row_of[b] = a;
        cell_of[b] = static_cast<int>(cells.size() - row_start);
        cells.push_back({a, b, 0, 0.0});
      }
      ContingencyCell &cell = cells[row_start + cell_of[b]];
      cell.count++;
      cell.area += A.area[f];
    }
    std::sort(cells.begin() + row_start, cells.end(),
              [](const ContingencyCell &x, const ContingencyCell &y) { return x.b < y.b; });
  }
  return cells;
}

// The edges of every vertex in its edge-list order as compact (neighbour,
// length) arrays, so that a distance search walks memory in order instead of
// chasing edge and vertex records, and relaxes the same edges in the same
// order. Arrays are taken with malloc so that running out of memory can be
// reported instead of ending the program.
struct SearchGraph {
  SearchGraph() = default;
  SearchGraph(const SearchGraph &) = delete;
  SearchGraph &operator=(const SearchGraph &) = delete;
  ~SearchGraph()
  {
    std::free(first);
    std::free(neighbour);
    std::free(length);
  }
  // False when the arrays cannot be allocated. Refreshes stale edge lengths.
  bool Build(R3Mesh *mesh)
  {
    nvertices = mesh->vertices.NEntries();
    const size_t nends = 2 * static_cast<size_t>(mesh->edges.NEntries()) + 1;
    first = static_cast<int *>(std::malloc(sizeof(int) * (nvertices + 1)));
    neighbour = static_cast<int *>(std::malloc(sizeof(int) * nends));
    length = static_cast<double *>(std::malloc(sizeof(double) * nends));
    if (!first || !neighbour || !length) return false;
    int at = 0;
    for (int v = 0; v < nvertices; v++) {
      R3MeshVertex *vertex = mesh->vertices.Kth(v);
      first[v] = at;
      const PtrArray<R3MeshEdge> &edges = vertex->edges;
      for (int e = 0; e < edges.NEntries(); e++) {
        R3MeshEdge *edge = edges.Kth(e);
        if (!(edge->flags & R3MeshEdge::LengthValidFlag)) mesh->RefreshEdgeLength(edge);
        neighbour[at] = (edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0])->id;
        length[at++] = edge->length;
      }
    }
    first[nvertices] = at;
    return true;
  }

  int nvertices = 0;
  int *first = nullptr, *neighbour = nullptr;
  double *length = nullptr;
};

// What the measures derive from one segmentation, or from the pair being
// scored, kept for the run. Segmentations are known by address, so a memo
// must not outlive the segmentations it has seen, and must only see
// segmentations of identical meshes (as the program's are).
class ScoreCache {
public:
  const FaceTable &Faces(const Segmentation &segmentation)
  {
    auto at = faces.find(&segmentation);
    if (at == faces.end()) at = faces.emplace(&segmentation, MakeFaceTable(segmentation)).first;
    return at->second;
  }

  // The contingency cells of A (rows) and B (columns).
  const std::vector<ContingencyCell> &Cells(const Segmentation &A, const Segmentation &B)
  {
    if (&A != cells_a || &B != cells_b) {
      cells = ContingencyCells(Faces(A), Faces(B), B.segments.NEntries());
      cells_a = &A;
      cells_b = &B;
    }
    return cells;
  }

  // The distance of every vertex to a segmentation's cut; null until stored.
  const std::vector<double> *CutDistances(const Segmentation &cut) const
  {
    auto at = cut_distances.find(&cut);
    return at == cut_distances.end() ? nullptr : &at->second;
  }
  void StoreCutDistances(const Segmentation &cut, std::vector<double> values) { cut_distances[&cut] = std::move(values); }

  double MeanCentroidDistance(const Segmentation &segmentation)
  {
    auto at = sizes.find(&segmentation);
    if (at == sizes.end()) at = sizes.emplace(&segmentation, segmentation.mesh->MeanCentroidDistance()).first;
    return at->second;
  }

  // The search graph of the run's meshes, all identical: built from the
  // first mesh asked for; null when it cannot be allocated.
  const SearchGraph *Graph(R3Mesh *mesh)
  {
    if (!graph) {
      graph = std::make_unique<SearchGraph>();
      graph_built = graph->Build(mesh);
    }
    return graph_built ? graph.get() : nullptr;
  }

private:
  std::unique_ptr<SearchGraph> graph;
  bool graph_built = false;
  std::unordered_map<const Segmentation *, FaceTable> faces;
  std::unordered_map<const Segmentation *, std::vector<double>> cut_distances;
  std::unordered_map<const Segmentation *, double> sizes;
  const Segmentation *cells_a = nullptr, *cells_b = nullptr;
  std::vector<ContingencyCell> cells;
};

// The cache a measure works with: the caller's, or one for this call alone.
class CacheInUse {
public:
  explicit CacheInUse(ScoreCache *given) : cache(given ? given : &local) {}
  ScoreCache *operator->() { return cache; }

private:
  ScoreCache local;
  ScoreCache *cache;
};

inline void PrintTime(const ElapsedTimer &timer)
{
  std::printf("  Time = %.2f seconds\n", timer.Elapsed());
  std::fflush(stdout);
}
