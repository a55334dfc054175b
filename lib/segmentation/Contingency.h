// The contingency table of two segmentations of one mesh, as the measures
// that compare them read it: the cells that hold faces, with their face
// counts and areas, made once per pair and shared by every measure.
#pragma once

#include <string>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/MeshGraph.h>
#include <mora/SegmentLabels.h>

namespace mora {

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

// Two segmentations of the mesh of the graph (which has its FACE_AREAS), A
// first. The cells are made on first use and kept for the other measures
// of the pair; a pair is used by one thread.
class SegmentationPair {
public:
  SegmentationPair(const MeshGraph &mesh, const SegmentLabels &A, const SegmentLabels &B)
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

  const MeshGraph &mesh;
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
