// Shortest paths along mesh edges between two vertices (Dijkstra's algorithm
// on the ValueHeap), and the path record the anchor loops are made of.
#pragma once

#include <memory>

#include <mora/PtrArray.h>
#include <mora/R3Mesh.h>

namespace mora {

// A chain of mesh vertices, consecutive ones joined by a mesh edge.
struct VertexPath {
  PtrArray<R3MeshVertex> vertices;
  double length = 0;  // sum of the lengths of the path's edges
};

// A copy of the path with its vertices in the opposite order.
std::unique_ptr<VertexPath> ReversedPath(const VertexPath &path);

// One search record per mesh vertex, kept from one search to the next. A
// search resets only the records it touched, so a search that stops early on
// a big mesh does not pay for a pass over all vertices; the paths come out
// the same as with records built afresh for every search.
//
// The search walks a compact copy of the mesh's edges: for every vertex, its
// neighbours' ids and the edges' lengths, in the order of the vertex's edge
// list. It relaxes the same edges in the same order with the same lengths as
// a walk over the edge records, so the paths are the same, but it reads them
// in sequence instead of chasing three pointers per edge, which on a mesh of
// millions of faces makes a search about twice as fast.
class ShortestPathSearch {
public:
  struct Record {
    R3MeshVertex *vertex = nullptr;
    Record *previous = nullptr;
    Record **heapPosition = nullptr;  // kept by the ValueHeap
    double distance = 0;              // UNREACHED until a path arrives
  };

  // The shortest path from source to target, listed from target to source;
  // null when either is null, they are the same vertex, the mesh has no
  // vertices, the target cannot be reached, or the records cannot be
  // allocated ("Unable to allocate shortest path vertex data" on stderr).
  std::unique_ptr<VertexPath> Find(R3Mesh *mesh, R3MeshVertex *target, R3MeshVertex *source);

  // Sizes the records for the mesh and copies its edges, refreshing their
  // cached lengths. Find does this itself for a mesh it has not seen (or
  // whose vertex or edge count changed); a program calls it after loading so
  // that the first click does not wait for it, and again after it moves
  // vertices or changes edges. False, with the allocation message, when
  // memory runs out.
  bool Prepare(R3Mesh *mesh);

private:
  // Taken with malloc, which reports a failure by its result rather than
  // ending the program, so a mesh too big for the records only fails the
  // search.
  struct FreeBuffer {
    void operator()(void *buffer) const;
  };
  const R3Mesh *preparedMesh = nullptr;
  int nrecords = 0, nedges = 0;
  std::unique_ptr<Record[], FreeBuffer> records;  // indexed by vertex id
  // The neighbours of vertex v are neighbours[first[v]] .. neighbours[first[v + 1] - 1].
  std::unique_ptr<size_t[], FreeBuffer> first;
  std::unique_ptr<int[], FreeBuffer> neighbours;
  std::unique_ptr<double[], FreeBuffer> lengths;  // of the edge to each neighbour
  std::unique_ptr<int[], FreeBuffer> touched;     // ids of the records the current search changed
  int ntouched = 0;
};

// The distance of a vertex no search has reached.
constexpr double UNREACHED = 3.4028234663852886e38;

// One search with records (and a copy of the edges) of its own: a pass over
// the whole mesh, so a program that searches often keeps a ShortestPathSearch.
std::unique_ptr<VertexPath> ShortestPath(R3Mesh *mesh, R3MeshVertex *target, R3MeshVertex *source);

}  // namespace mora
