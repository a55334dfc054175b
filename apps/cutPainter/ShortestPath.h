// Shortest paths along mesh edges between two vertices (Dijkstra's algorithm
// on the ValueHeap), and the path record the anchor loops are made of.
#pragma once

#include <memory>

#include "PtrArray.h"
#include "R3Mesh.h"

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
  // Refreshes the cached lengths of the edges the search walks.
  std::unique_ptr<VertexPath> Find(R3Mesh *mesh, R3MeshVertex *target, R3MeshVertex *source);

private:
  bool Prepare(R3Mesh *mesh);

  // Taken with malloc, which reports a failure by its result rather than
  // ending the program, so a mesh too big for the records only fails the
  // search.
  struct FreeBuffer {
    void operator()(void *buffer) const;
  };
  const R3Mesh *preparedMesh = nullptr;
  int nrecords = 0;
  std::unique_ptr<Record[], FreeBuffer> records;  // indexed by vertex id
  std::unique_ptr<int[], FreeBuffer> touched;     // ids of the records the current search changed
  int ntouched = 0;
};

// The distance of a vertex no search has reached.
constexpr double UNREACHED = 3.4028234663852886e38;

// One search with records of its own.
std::unique_ptr<VertexPath> ShortestPath(R3Mesh *mesh, R3MeshVertex *target, R3MeshVertex *source);
