/*
 * Finds shortest paths along mesh edges with Dijkstra's algorithm, on flat arrays built once and
 * reused while the mesh and its vertex and edge counts stay the same. Prepare copies neighbours
 * and edge lengths out of the mesh; Find searches them and then restores the records it changed,
 * so the next search starts clean without a pass over the whole mesh. Records are indexed by
 * vertex id, so ids must equal positions in the mesh's vertex array.
 */
#include "ShortestPath.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <mora/ValueHeap.h>

namespace mora {

std::unique_ptr<VertexPath> ReversedPath(const VertexPath &path)
{
  auto reversed = std::make_unique<VertexPath>();
  const int n = path.vertices.NEntries();
  reversed->vertices.Resize(n);
  for (int i = n - 1; i >= 0; i--) reversed->vertices.Insert(path.vertices.Kth(i));
  reversed->length = path.length;
  return reversed;
}

void ShortestPathSearch::FreeBuffer::operator()(void *buffer) const { std::free(buffer); }

namespace {

template <class T>
T *Allocate(size_t n)
{
  // malloc(0) may return null, so at least one element is requested and null means failure.
  return static_cast<T *>(std::malloc((n > 0 ? n : 1) * sizeof(T)));
}

}  // namespace

bool ShortestPathSearch::Prepare(R3Mesh *mesh)
{
  const int n = mesh->vertices.NEntries();
  // Forgotten first, so that after a failed allocation the next Find prepares again.
  preparedMesh = nullptr;
  nrecords = 0;
  nedges = 0;
  ntouched = 0;
  size_t nneighbours = 0;
  for (int i = 0; i < n; i++) nneighbours += static_cast<size_t>(mesh->vertices.Kth(i)->edges.NEntries());
  records.reset(Allocate<Record>(static_cast<size_t>(n)));
  touched.reset(Allocate<int>(static_cast<size_t>(n)));
  first.reset(Allocate<size_t>(static_cast<size_t>(n) + 1));
  neighbours.reset(Allocate<int>(nneighbours));
  lengths.reset(Allocate<double>(nneighbours));
  if (!records || !touched || !first || !neighbours || !lengths) {
    records.reset();
    touched.reset();
    first.reset();
    neighbours.reset();
    lengths.reset();
    std::fprintf(stderr, "Unable to allocate shortest path vertex data\n");
    return false;
  }
  size_t k = 0;
  for (int i = 0; i < n; i++) {
    R3MeshVertex *vertex = mesh->vertices.Kth(i);
    // The memory is raw from malloc, so each record is constructed in place.
    new (&records[i]) Record{vertex, nullptr, nullptr, UNREACHED};
    // Neighbours of vertex i are at first[i] up to first[i + 1]: vertices with 3, 2 and 4 edges
    // give 0, 3, 5, 9.
    first[i] = k;
    for (int e = 0; e < vertex->edges.NEntries(); e++) {
      R3MeshEdge *edge = vertex->edges.Kth(e);
      if (!(edge->flags & R3MeshEdge::LengthValidFlag)) mesh->RefreshEdgeLength(edge);
      neighbours[k] = ((edge->vertex[0] != vertex) ? edge->vertex[0] : edge->vertex[1])->id;
      lengths[k] = edge->length;
      k++;
    }
  }
  first[n] = k;
  preparedMesh = mesh;
  nrecords = n;
  nedges = mesh->edges.NEntries();
  return true;
}

std::unique_ptr<VertexPath> ShortestPathSearch::Find(R3Mesh *mesh, R3MeshVertex *target, R3MeshVertex *source)
{
  // A path from a vertex to itself is null, as is one to a vertex that cannot be reached.
  if (!mesh || !target || !source || mesh->vertices.NEntries() == 0 || target == source) return nullptr;
  if ((preparedMesh != mesh || nrecords != mesh->vertices.NEntries() || nedges != mesh->edges.NEntries()) &&
      !Prepare(mesh))
    return nullptr;

  ValueHeap<Record> heap(offsetof(Record, distance), offsetof(Record, heapPosition));
  Record *start = &records[source->id];
  start->distance = 0;
  touched[ntouched++] = source->id;
  heap.Push(start);

  std::unique_ptr<VertexPath> path;
  while (heap.Count() > 0) {
    Record *r = heap.Pop();
    const int id = static_cast<int>(r - records.get());
    // Lengths are not negative, so a popped distance is final and the search can stop here.
    if (id == target->id) {
      path = std::make_unique<VertexPath>();
      path->length = r->distance;
      // Following previous from the target puts the target first and the source last.
      for (Record *s = r; s; s = s->previous) path->vertices.Insert(s->vertex);
      break;
    }
    const size_t end = first[id + 1];
    for (size_t k = first[id]; k < end; k++) {
      const double d = r->distance + lengths[k];
      Record *next = &records[neighbours[k]];
      // If B was reached at 5 and C, popped at 1, has an edge of 2 to B, then 3 < 5 and B now
      // comes through C. On a tie the earlier path stays.
      if (d < next->distance) {
        // Read before distance is overwritten: it decides between Push and Update, and lists each
        // vertex in touched once, so n entries suffice.
        const bool reached = next->distance != UNREACHED;
        if (!reached) touched[ntouched++] = neighbours[k];
        next->previous = r;
        next->distance = d;
        if (reached) heap.Update(next);
        else heap.Push(next);
      }
    }
  }

  // Only the records this search changed go back to their start values.
  for (int t = 0; t < ntouched; t++) {
    Record &record = records[touched[t]];
    record.previous = nullptr;
    record.heapPosition = nullptr;
    record.distance = UNREACHED;
  }
  ntouched = 0;
  return path;
}

std::unique_ptr<VertexPath> ShortestPath(R3Mesh *mesh, R3MeshVertex *target, R3MeshVertex *source)
{
  // This prepares the whole mesh for one search; for many on one mesh, keep a ShortestPathSearch.
  ShortestPathSearch search;
  return search.Find(mesh, target, source);
}

}  // namespace mora
