#include <mora/ShortestPath.h>

#include <new>

#include <mora/Report.h>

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

namespace {

// A binary heap of vertices by distance. Push, Pop and Lower make the very
// moves of ValueHeap's Push, Pop and Update (a hole moved instead of
// records exchanged, which leaves every vertex in the same cell), with the
// distance kept in the cell, so vertices leave in the same order.
class DistanceHeap {
public:
  // cell[v]: the cell of vertex v while it is in the heap, else -1.
  explicit DistanceHeap(int *cell) : cell(cell) {}
  bool Empty() const { return cells.empty(); }
  void Push(int vertex, double distance)
  {
    cells.push_back({distance, vertex});
    SiftUp(static_cast<int>(cells.size()) - 1);
  }
  int Pop()
  {
    const int top = cells[0].vertex;
    cell[top] = -1;
    const Cell last = cells.back();
    cells.pop_back();
    if (!cells.empty()) {
      cells[0] = last;
      SiftDown(0);
    }
    return top;
  }
  // The vertex's distance has been lowered; one no longer in the heap is
  // left alone, as ValueHeap's Update leaves it.
  void Lower(int vertex, double distance)
  {
    const int i = cell[vertex];
    if (i < 0) return;
    cells[i].distance = distance;
    SiftUp(SiftDown(i));
  }

private:
  struct Cell {
    double distance;
    int vertex;
  };
  void Place(int i, const Cell &c)
  {
    cells[i] = c;
    cell[c.vertex] = i;
  }
  int SiftUp(int i)
  {
    const Cell moving = cells[i];
    while (i > 0) {
      const int p = (i - 1) / 2;
      if (!(moving.distance < cells[p].distance)) break;
      Place(i, cells[p]);
      i = p;
    }
    Place(i, moving);
    return i;
  }
  int SiftDown(int i)
  {
    const int n = static_cast<int>(cells.size());
    const Cell moving = cells[i];
    for (;;) {
      const int l = 2 * i + 1;
      if (l >= n) break;
      int c = l;
      if (l + 1 < n && cells[l + 1].distance < cells[l].distance) c = l + 1;
      if (!(cells[c].distance < moving.distance)) break;
      Place(i, cells[c]);
      i = c;
    }
    Place(i, moving);
    return i;
  }

  int *cell;
  std::vector<Cell> cells;
};

// Dijkstra's algorithm from the sources (a source listed twice counts once)
// until the heap is empty or stop is taken. distance holds UNREACHED and
// cell -1 for every vertex; previous, when given, receives the vertex each
// reached vertex was reached from; touched, when given, every vertex whose
// record changed. The distance of stop, or UNREACHED.
double Search(const MeshGraph &graph, const int *sources, size_t nsources, int stop, double *distance, int *cell,
              int *previous, std::vector<int> *touched)
{
  DistanceHeap heap(cell);
  for (size_t s = 0; s < nsources; s++) {
    const int source = sources[s];
    if (distance[source] == 0) continue;
    distance[source] = 0;
    if (touched) touched->push_back(source);
    heap.Push(source, 0);
  }
  while (!heap.Empty()) {
    const int v = heap.Pop();
    const double d = distance[v];
    if (v == stop) return d;
    for (int k = graph.first[v]; k < graph.first[v + 1]; k++) {
      const double candidate = d + graph.length[k];
      const int w = graph.neighbour[k];
      if (candidate < distance[w]) {
        const bool reached = distance[w] != UNREACHED;
        distance[w] = candidate;
        if (previous) previous[w] = v;
        if (reached) {
          heap.Lower(w, candidate);
        } else {
          if (touched) touched->push_back(w);
          heap.Push(w, candidate);
        }
      }
    }
  }
  return UNREACHED;
}

}  // namespace

struct ShortestPathSearch::Records {
  std::vector<double> distance;
  std::vector<int> cell, previous, touched;
};

ShortestPathSearch::ShortestPathSearch(const MeshGraph &graph) : graph(graph) {}

ShortestPathSearch::~ShortestPathSearch() = default;

bool ShortestPathSearch::Prepare()
{
  outOfMemory = false;
  if (records) return true;
  // The records report nothing; in a capture of their own a failed
  // allocation throws here instead of ending the program with the fatal
  // report, so a mesh too big for them only fails the search.
  FatalReportsThrow allocation_failures_throw;
  try {
    auto made = std::make_unique<Records>();
    const size_t n = static_cast<size_t>(graph.NVertices());
    made->distance.assign(n, UNREACHED);
    made->cell.assign(n, -1);
    made->previous.assign(n, -1);
    made->touched.reserve(n);
    records = std::move(made);
    return true;
  } catch (const std::bad_alloc &) {
    outOfMemory = true;
    return false;
  }
}

void ShortestPathSearch::Reset()
{
  // Only the records this search changed go back to their start values.
  for (int v : records->touched) {
    records->distance[v] = UNREACHED;
    records->cell[v] = -1;
    records->previous[v] = -1;
  }
  records->touched.clear();
}

std::unique_ptr<VertexPath> ShortestPathSearch::Find(const R3Mesh &mesh, R3MeshVertex *target, R3MeshVertex *source)
{
  if (!target || !source || graph.NVertices() == 0 || target == source || !Prepare()) return nullptr;
  Records &r = *records;
  const int from = source->id;
  const double length =
      Search(graph, &from, 1, target->id, r.distance.data(), r.cell.data(), r.previous.data(), &r.touched);
  std::unique_ptr<VertexPath> path;
  if (length != UNREACHED) {
    path = std::make_unique<VertexPath>();
    path->length = length;
    for (int v = target->id; v >= 0; v = r.previous[v]) path->vertices.Insert(mesh.vertices.Kth(v));
  }
  Reset();
  return path;
}

bool ShortestPathSearch::Distances(const std::vector<int> &sources, std::vector<double> &distances)
{
  // The distances are searched in the caller's array itself: a search of
  // all vertices needs no kept records.
  FatalReportsThrow allocation_failures_throw;
  try {
    std::vector<double> found(static_cast<size_t>(graph.NVertices()), UNREACHED);
    std::vector<int> cell(static_cast<size_t>(graph.NVertices()), -1);
    Search(graph, sources.data(), sources.size(), -1, found.data(), cell.data(), nullptr, nullptr);
    distances = std::move(found);
    outOfMemory = false;
    return true;
  } catch (const std::bad_alloc &) {
    outOfMemory = true;
    return false;
  }
}

std::unique_ptr<VertexPath> ShortestPath(const R3Mesh &mesh, const MeshGraph &graph, R3MeshVertex *target,
                                         R3MeshVertex *source)
{
  ShortestPathSearch search(graph);
  return search.Find(mesh, target, source);
}

}  // namespace mora
