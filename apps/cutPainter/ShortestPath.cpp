#include "ShortestPath.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "ValueHeap.h"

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

bool ShortestPathSearch::Prepare(R3Mesh *mesh)
{
  const int n = mesh->vertices.NEntries();
  if (preparedMesh == mesh && nrecords == n) return true;
  preparedMesh = nullptr;
  nrecords = 0;
  ntouched = 0;
  records.reset(static_cast<Record *>(std::malloc(static_cast<size_t>(n) * sizeof(Record))));
  touched.reset(static_cast<int *>(std::malloc(static_cast<size_t>(n) * sizeof(int))));
  if (!records || !touched) {
    records.reset();
    touched.reset();
    std::fprintf(stderr, "Unable to allocate shortest path vertex data\n");
    return false;
  }
  for (int i = 0; i < n; i++) new (&records[i]) Record{mesh->vertices.Kth(i), nullptr, nullptr, UNREACHED};
  preparedMesh = mesh;
  nrecords = n;
  return true;
}

std::unique_ptr<VertexPath> ShortestPathSearch::Find(R3Mesh *mesh, R3MeshVertex *target, R3MeshVertex *source)
{
  if (!mesh || !target || !source || mesh->vertices.NEntries() == 0 || target == source) return nullptr;
  if (!Prepare(mesh)) return nullptr;

  ValueHeap<Record> heap(offsetof(Record, distance), offsetof(Record, heapPosition));
  Record *first = &records[source->id];
  first->distance = 0;
  touched[ntouched++] = source->id;
  heap.Push(first);

  std::unique_ptr<VertexPath> path;
  while (heap.Count() > 0) {
    Record *r = heap.Pop();
    R3MeshVertex *vertex = r->vertex;
    if (vertex == target) {
      path = std::make_unique<VertexPath>();
      path->length = r->distance;
      for (Record *s = r; s; s = s->previous) path->vertices.Insert(s->vertex);
      break;
    }
    const int nedges = vertex->edges.NEntries();
    for (int k = 0; k < nedges; k++) {
      R3MeshEdge *edge = vertex->edges.Kth(k);
      R3MeshVertex *neighbour = (edge->vertex[0] != vertex) ? edge->vertex[0] : edge->vertex[1];
      if (!(edge->flags & R3MeshEdge::LengthValidFlag)) mesh->RefreshEdgeLength(edge);
      const double d = r->distance + edge->length;
      Record *next = &records[neighbour->id];
      if (d < next->distance) {
        const bool reached = next->distance != UNREACHED;
        if (!reached) touched[ntouched++] = neighbour->id;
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
  ShortestPathSearch search;
  return search.Find(mesh, target, source);
}
