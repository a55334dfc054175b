/*
 * Flattens a mesh into index-based arrays and cross-tabulates two segmentations over its faces.
 * The constructor settles edge lengths first, then runs independent tasks in parallel, and lays
 * out the vertex neighbour lists last because they need both the lengths and the degrees. For a
 * pair, the id order of A's segments sets the order in which rows are visited, while ranks derived
 * from B's order sort the cells within each row.
 */
#include "ScoreData.h"

#include <algorithm>
#include <cstdio>

#include <mora/Parallel.h>

namespace mora {

namespace {

// Runs work(begin, end) over consecutive ranges of 0 .. count-1 on all threads.
template <class Work>
void InChunks(int count, const Work &work)
{
  const int chunk = 1 << 15;
  ParallelFor((count + chunk - 1) / chunk, [&](int c) { work(c * chunk, std::min(count, (c + 1) * chunk)); });
}

}  // namespace

MeshScoreData::MeshScoreData(R3Mesh &mesh)
    : nfaces(mesh.faces.NEntries()), nvertices(mesh.vertices.NEntries())
{
  // Each piece is made on all threads from records no other piece writes.
  // The size is a sum in face order, made on one of them meanwhile.
  const int nedges = mesh.edges.NEntries();
  // Must finish before the neighbour lists are filled, since that step copies edge->length without
  // checking the flag.
  InChunks(nedges, [&](int begin, int end) {
    for (int e = begin; e < end; e++) {
      R3MeshEdge *edge = mesh.edges.Kth(e);
      if (!(edge->flags & R3MeshEdge::LengthValidFlag)) mesh.RefreshEdgeLength(edge);
    }
  });

  faceArea.resize(nfaces);
  first.resize(static_cast<size_t>(nvertices) + 1);
  // Rounds up so a partial last chunk counts: 70000 edges give 3 chunks, the last covering 65536
  // to 69999.
  const int chunk = 1 << 15, nchunks = (nedges + chunk - 1) / chunk;
  // One list per chunk lets threads append without locking, and joining the lists in chunk order
  // restores edge order.
  std::vector<std::vector<InnerEdge>> inner(nchunks);
  enum { SIZE, AREAS, DEGREES, INNER };
  const int ntasks = INNER + nchunks;
  ParallelFor(ntasks, [&](int task) {
    if (task == SIZE) {
      meanCentroidDistance = mesh.MeanCentroidDistance();
    } else if (task == AREAS) {
      for (int f = 0; f < nfaces; f++) faceArea[f] = FaceArea(mesh.faces.Kth(f));
    } else if (task == DEGREES) {
      // Stored one slot ahead so the running sum below yields start offsets: degrees 2, 3, 1
      // become 0, 2, 5, 6.
      for (int v = 0; v < nvertices; v++) first[v + 1] = mesh.vertices.Kth(v)->edges.NEntries();
    } else {
      const int c = task - INNER;
      for (int e = c * chunk; e < std::min(nedges, (c + 1) * chunk); e++) {
        const R3MeshEdge *edge = mesh.edges.Kth(e);
        if (!edge->face[0] || !edge->face[1]) continue;
        inner[c].push_back({{edge->face[0]->id, edge->face[1]->id}, {edge->vertex[0]->id, edge->vertex[1]->id}});
      }
    }
  });
  for (const std::vector<InnerEdge> &part : inner) innerEdges.insert(innerEdges.end(), part.begin(), part.end());

  first[0] = 0;
  for (int v = 0; v < nvertices; v++) first[v + 1] += first[v];
  neighbour.resize(first[nvertices]);
  length.resize(first[nvertices]);
  InChunks(nvertices, [&](int begin, int end) {
    for (int v = begin; v < end; v++) {
      const R3MeshVertex *vertex = mesh.vertices.Kth(v);
      const PtrArray<R3MeshEdge> &edges = vertex->edges;
      for (int k = 0; k < edges.NEntries(); k++) {
        const R3MeshEdge *edge = edges.Kth(k);
        neighbour[first[v] + k] = (edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0])->id;
        length[first[v] + k] = edge->length;
      }
    }
  });
}

std::vector<int> SegmentsInIdOrder(const SegmentLabels &segmentation)
{
  const int n = segmentation.NSegments();
  std::vector<int> order(n, -1);
  // Ids 0 .. k-1 (each segment has an id of its own) are their own places;
  // other ids are sorted.
  bool dense = true;
  for (int s = 0; s < n && dense; s++) {
    const int id = segmentation.segmentId[s];
    // A negative, too large or repeated id ends the shortcut. Ids 2, 0, 1 pass and give the order
    // 1, 2, 0.
    dense = id >= 0 && id < n && order[id] < 0;
    if (dense) order[id] = s;
  }
  if (dense) return order;
  for (int s = 0; s < n; s++) order[s] = s;
  std::sort(order.begin(), order.end(),
            [&](int x, int y) { return segmentation.segmentId[x] < segmentation.segmentId[y]; });
  return order;
}

std::vector<ContingencyCell> ContingencyCells(const std::vector<double> &faceArea, const SegmentLabels &A,
                                              const SegmentLabels &B, const std::vector<int> &rowOrder,
                                              const std::vector<int> &columnRank)
{
  const int nb = B.NSegments();
  // row_of[b] is the last row that met column b, so nothing is cleared between rows; cell_of[b]
  // counts only while row_of[b] equals the current row.
  std::vector<int> row_of(nb, -1), cell_of(nb);
  std::vector<ContingencyCell> cells;
  for (int a : rowOrder) {
    size_t row_start = cells.size();
    for (int k = A.segmentStart[a]; k < A.segmentStart[a + 1]; k++) {
      const int f = A.segmentFaces[k], b = B.faceSegment[f];
      if (row_of[b] != a) {
        row_of[b] = a;
        cell_of[b] = static_cast<int>(cells.size() - row_start);
        cells.push_back({a, b, 0, 0.0});
      }
      ContingencyCell &cell = cells[row_start + cell_of[b]];
      cell.count++;
      cell.area += faceArea[f];
    }
    // Sorting waits until the row is complete, because cell_of holds offsets into the unsorted
    // cells.
    std::sort(cells.begin() + row_start, cells.end(), [&](const ContingencyCell &x, const ContingencyCell &y) {
      return columnRank[x.b] < columnRank[y.b];
    });
  }
  return cells;
}

void AppendTime(std::string &report, const ElapsedTimer &timer)
{
  AppendFormat(report, "  Time = %.2f seconds\n", timer.Elapsed());
}

}  // namespace mora
