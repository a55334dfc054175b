#include "ScoreData.h"

#include <algorithm>
#include <cstdio>

MeshScoreData::MeshScoreData(R3Mesh &mesh)
    : nfaces(mesh.faces.NEntries()), nvertices(mesh.vertices.NEntries())
{
  faceArea.resize(nfaces);
  for (int f = 0; f < nfaces; f++) faceArea[f] = FaceArea(mesh.faces.Kth(f));

  const int nedges = mesh.edges.NEntries();
  for (int e = 0; e < nedges; e++) {
    const R3MeshEdge *edge = mesh.edges.Kth(e);
    if (!edge->face[0] || !edge->face[1]) continue;
    innerEdges.push_back({{edge->face[0]->id, edge->face[1]->id}, {edge->vertex[0]->id, edge->vertex[1]->id}});
  }

  first.resize(static_cast<size_t>(nvertices) + 1);
  neighbour.reserve(2 * static_cast<size_t>(nedges));
  length.reserve(2 * static_cast<size_t>(nedges));
  for (int v = 0; v < nvertices; v++) {
    R3MeshVertex *vertex = mesh.vertices.Kth(v);
    first[v] = static_cast<int>(neighbour.size());
    const PtrArray<R3MeshEdge> &edges = vertex->edges;
    for (int k = 0; k < edges.NEntries(); k++) {
      R3MeshEdge *edge = edges.Kth(k);
      if (!(edge->flags & R3MeshEdge::LengthValidFlag)) mesh.RefreshEdgeLength(edge);
      neighbour.push_back((edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0])->id);
      length.push_back(edge->length);
    }
  }
  first[nvertices] = static_cast<int>(neighbour.size());
  meanCentroidDistance = mesh.MeanCentroidDistance();
}

std::vector<ContingencyCell> ContingencyCells(const std::vector<double> &faceArea, const SegmentLabels &A,
                                              const SegmentLabels &B)
{
  const int nb = B.NSegments(), na = A.NSegments();
  std::vector<int> row_of(nb, -1), cell_of(nb);
  std::vector<ContingencyCell> cells;
  for (int a = 0; a < na; a++) {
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
    std::sort(cells.begin() + row_start, cells.end(),
              [](const ContingencyCell &x, const ContingencyCell &y) { return x.b < y.b; });
  }
  return cells;
}

void AppendTime(std::string &report, const ElapsedTimer &timer)
{
  AppendFormat(report, "  Time = %.2f seconds\n", timer.Elapsed());
}
