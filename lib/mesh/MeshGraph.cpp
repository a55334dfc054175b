#include <mora/MeshGraph.h>

#include <algorithm>
#include <functional>

#include <mora/Parallel.h>

namespace mora {

namespace {

// Ranges of this many elements are the pieces of work that the threads share.
constexpr int CHUNK = 1 << 15;

int Chunks(int count) { return (count + CHUNK - 1) / CHUNK; }

}  // namespace

MeshGraph::MeshGraph(const R3Mesh &mesh, unsigned parts)
    : parts(parts), nvertices(mesh.vertices.NEntries()), nedges(mesh.edges.NEntries()), nfaces(mesh.faces.NEntries())
{
  // Every piece is made from records no other piece writes: the tasks of all
  // parts go to the threads together. The mesh's size is a sum in face order,
  // made whole by one task.
  std::vector<std::function<void()>> tasks;
  auto in_chunks = [&](int count, const std::function<void(int, int)> &work) {
    for (int c = 0; c < Chunks(count); c++)
      tasks.push_back([=, &work] { work(c * CHUNK, std::min(count, (c + 1) * CHUNK)); });
  };

  const std::function<void(int, int)> areas = [&](int begin, int end) {
    for (int f = begin; f < end; f++) faceArea[f] = FaceArea(mesh.faces.Kth(f));
  };
  if (Has(MEAN_CENTROID_DISTANCE)) tasks.push_back([&] { meanCentroidDistance = mesh.MeanCentroidDistance(); });
  if (Has(FACE_AREAS)) {
    faceArea.resize(nfaces);
    in_chunks(nfaces, areas);
  }

  const std::function<void(int, int)> edge_ends = [&](int begin, int end) {
    for (int e = begin; e < end; e++) {
      const R3MeshEdge *edge = mesh.edges.Kth(e);
      for (int k = 0; k < 2; k++) {
        edges[e].face[k] = edge->face[k] ? edge->face[k]->id : -1;
        edges[e].vertex[k] = edge->vertex[k]->id;
      }
    }
  };
  if (Has(EDGES)) {
    edges.resize(nedges);
    in_chunks(nedges, edge_ends);
  }

  const std::function<void(int, int)> neighbours = [&](int begin, int end) {
    for (int f = begin; f < end; f++) {
      const R3MeshFace *face = mesh.faces.Kth(f);
      for (int k = 0; k < 3; k++) {
        const R3MeshEdge *edge = face->edge[k];
        const R3MeshFace *other = (edge->face[0] == face) ? edge->face[1] : edge->face[0];
        across[3 * static_cast<size_t>(f) + k] = other ? other->id : -1;
        faceEdge[3 * static_cast<size_t>(f) + k] = edge->id;
      }
    }
  };
  if (Has(FACE_NEIGHBOURS)) {
    across.resize(3 * static_cast<size_t>(nfaces));
    faceEdge.resize(3 * static_cast<size_t>(nfaces));
    in_chunks(nfaces, neighbours);
  }

  if (Has(VERTEX_EDGES)) {
    first.resize(static_cast<size_t>(nvertices) + 1);
    tasks.push_back([&] {
      for (int v = 0; v < nvertices; v++) first[v + 1] = mesh.vertices.Kth(v)->edges.NEntries();
    });
  }
  ParallelFor(static_cast<int>(tasks.size()), [&](int t) { tasks[t](); });
  if (!Has(VERTEX_EDGES)) return;

  // The edge lists need their places, known once every vertex is counted.
  first[0] = 0;
  for (int v = 0; v < nvertices; v++) first[v + 1] += first[v];
  neighbour.resize(first[nvertices]);
  length.resize(first[nvertices]);
  ParallelFor(Chunks(nvertices), [&](int c) {
    for (int v = c * CHUNK; v < std::min(nvertices, (c + 1) * CHUNK); v++) {
      const R3MeshVertex *vertex = mesh.vertices.Kth(v);
      const PtrArray<R3MeshEdge> &list = vertex->edges;
      for (int k = 0; k < list.NEntries(); k++) {
        const R3MeshEdge *edge = list.Kth(k);
        neighbour[first[v] + k] = (edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0])->id;
        length[first[v] + k] = EdgeLength(edge);
      }
    }
  });
}

}  // namespace mora
