// Shortest paths along mesh edges by Dijkstra's algorithm over a mesh
// graph's vertex edges (MeshGraph::VERTEX_EDGES): the path between two
// vertices, and the distance of every vertex to the nearest of a set of
// sources. Both are one search, written once here.
#pragma once

#include <memory>
#include <vector>

#include <mora/MeshGraph.h>
#include <mora/PtrArray.h>
#include <mora/R3Mesh.h>

namespace mora {

// The distance of a vertex that no search has reached.
constexpr double UNREACHED = 3.4028234663852886e38;

// A chain of mesh vertices, consecutive ones joined by a mesh edge.
struct VertexPath {
  PtrArray<R3MeshVertex> vertices;
  double length = 0;  // sum of the lengths of the path's edges
};

// A copy of the path with its vertices in the opposite order.
std::unique_ptr<VertexPath> ReversedPath(const VertexPath &path);

// One search record per vertex of the graph, kept from one search to the
// next: a search resets only the records it touched, so one that stops
// early on a big mesh does not pay for a pass over all vertices. The
// results are those of records made afresh for every search.
//
// The search takes vertices in the order of a binary heap of their
// distances, the heap of ValueHeap with its very sifts (a vertex's
// distance kept in its heap cell instead of read through the record), so
// that among vertices of equal distance it takes the same one first and
// finds the same path through a tie.
class ShortestPathSearch {
public:
  // A search over the graph, which must outlive it.
  explicit ShortestPathSearch(const MeshGraph &graph);
  ~ShortestPathSearch();
  ShortestPathSearch(const ShortestPathSearch &) = delete;
  ShortestPathSearch &operator=(const ShortestPathSearch &) = delete;

  // The shortest path from source to target, vertices of the mesh the graph
  // was made from, listed from target to source; null when either is null,
  // they are the same vertex, the target cannot be reached, or the records
  // cannot be allocated (OutOfMemory() tells).
  std::unique_ptr<VertexPath> Find(const R3Mesh &mesh, R3MeshVertex *target, R3MeshVertex *source);

  // The distance of every vertex (by id) to the nearest of the sources;
  // UNREACHED where none reaches. False, distances left alone, when the
  // records cannot be allocated.
  bool Distances(const std::vector<int> &sources, std::vector<double> &distances);

  // Makes the records Find keeps, which it otherwise makes on first use;
  // false when memory runs out.
  bool Prepare();

  // The last search could not allocate its records.
  bool OutOfMemory() const { return outOfMemory; }

private:
  struct Records;
  void Reset();

  const MeshGraph &graph;
  std::unique_ptr<Records> records;
  bool outOfMemory = false;
};

// One search with records of its own.
std::unique_ptr<VertexPath> ShortestPath(const R3Mesh &mesh, const MeshGraph &graph, R3MeshVertex *target,
                                         R3MeshVertex *source);

}  // namespace mora
