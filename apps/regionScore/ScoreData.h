// What the measures read: the mesh that all segmentations of a run share,
// derived once (face areas, the edges between faces, the edge graph for the
// distance searches, the mesh's size), and a pair of segmentations with the
// cells of their contingency table.
#pragma once

#include <string>
#include <vector>

#include <mora/AppendFormat.h>
#include <mora/ElapsedTimer.h>
#include <mora/SegmentationGroup.h>

namespace mora {

// An edge with a face on both sides: its two faces and its two vertices, by
// index. Only such an edge can lie on a cut.
struct InnerEdge {
  int face[2];
  int vertex[2];
};

// Read-only once built, so any number of threads may share it.
class MeshScoreData {
public:
  // Refreshes the mesh's stale edge lengths. Throws std::bad_alloc when the
  // tables do not fit in memory.
  explicit MeshScoreData(R3Mesh &mesh);

  int NFaces() const { return nfaces; }
  int NVertices() const { return nvertices; }

  // Half the length of (p1 - p0) x (p2 - p0) of every face.
  std::vector<double> faceArea;
  // The edges with two faces, in edge order.
  std::vector<InnerEdge> innerEdges;
  // The edges of vertex v in its edge-list order are the (neighbour, length)
  // pairs first[v] .. first[v + 1] - 1: a distance search walks memory in
  // order instead of chasing edge and vertex records, and relaxes the same
  // edges in the same order.
  std::vector<int> first, neighbour;
  std::vector<double> length;
  // R3Mesh::MeanCentroidDistance.
  double meanCentroidDistance = 0;

private:
  int nfaces = 0, nvertices = 0;
};

// One cell of the contingency table of A and B that holds faces: its segment
// positions, its face count and the area of its faces.
struct ContingencyCell {
  int a, b;
  int count;
  double area;
};

// The segment positions of a segmentation in ascending order of their ids.
// The tables of the measures have a row or column per segment id, and their
// sums run in id order: for ids 0 .. k-1 that is the id itself, whatever
// order the ids first appear in.
std::vector<int> SegmentsInIdOrder(const SegmentLabels &segmentation);

// The cells that hold faces, row by row and by ascending column within a
// row, rows and columns in id order (rowOrder: A's positions by id;
// columnRank: the place of each of B's positions in B's id order); within
// a cell the face areas are added in face order, as a full table filled in
// face order would add them. Cells without faces add nothing to any sum or
// maximum of the measures, so keeping only these gives the numbers of the
// full nA x nB table in at most F cells.
std::vector<ContingencyCell> ContingencyCells(const std::vector<double> &faceArea, const SegmentLabels &A,
                                              const SegmentLabels &B, const std::vector<int> &rowOrder,
                                              const std::vector<int> &columnRank);

// Two segmentations of the mesh, A first. The cells are made on first use
// and kept for the other measures of the pair; a pair is used by one thread.
class SegmentationPair {
public:
  SegmentationPair(const MeshScoreData &mesh, const SegmentLabels &A, const SegmentLabels &B)
      : mesh(mesh), A(A), B(B), rowOrder(SegmentsInIdOrder(A)), columnOrder(SegmentsInIdOrder(B))
  {
  }
  const std::vector<ContingencyCell> &Cells() const
  {
    if (!cellsMade) {
      std::vector<int> column_rank(columnOrder.size());
      for (size_t k = 0; k < columnOrder.size(); k++) column_rank[columnOrder[k]] = static_cast<int>(k);
      cells = ContingencyCells(mesh.faceArea, A, B, rowOrder, column_rank);
      cellsMade = true;
    }
    return cells;
  }

  const MeshScoreData &mesh;
  const SegmentLabels &A, &B;
  // The segment positions of A and of B in id order.
  const std::vector<int> rowOrder, columnOrder;

private:
  mutable std::vector<ContingencyCell> cells;
  mutable bool cellsMade = false;
};

// "  Time = %.2f seconds\n" with the timer's seconds.
void AppendTime(std::string &report, const ElapsedTimer &timer);

}  // namespace mora
