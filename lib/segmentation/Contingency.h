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

// One weighting of the contingency table, as the measures beyond the four
// of regionScore's first release read it: the weight of every cell that
// holds weight (its face count, or the weight of its faces), and the
// totals of every row, every column and the whole, all summed from these
// cells in cell order. So a row or column of one cell has exactly that
// cell's weight as its total, and equal labellings give exact results. A
// segment whose faces all weigh 0 has no cell and is no segment of this
// weighting, as if its faces were not there (integer weights count as that
// many copies of a face, 0 as none).
struct WeightedCell {
  int a, b;  // segment positions in A and in B
  double weight;
};
struct WeightedTable {
  // Row by row and by ascending column within a row, rows and columns in id
  // order, as ContingencyCells lists them.
  std::vector<WeightedCell> cells;
  // By segment position of A (rows) and of B (columns); 0 for a segment
  // without weight.
  std::vector<double> rowTotal, columnTotal;
  double total = 0;
  // The segments with weight: the rows and columns that hold a cell.
  int rows = 0, columns = 0;

  int NRows() const { return rows; }
  int NColumns() const { return columns; }
  // A and B group the faces that weigh alike (whatever their ids): every
  // row and every column holds one cell. True for a table without weight.
  bool SamePartition() const
  {
    return cells.size() == static_cast<size_t>(rows) && cells.size() == static_cast<size_t>(columns);
  }
};

// The table of the cells' face counts (byArea false) or face weights.
WeightedTable MakeWeightedTable(const std::vector<ContingencyCell> &cells, int nrows, int ncolumns, bool byArea);
// The same table with every weight multiplied by total / table.total, so
// that the weights add up to total; a table without weight is returned as
// it is.
WeightedTable ScaledTable(const WeightedTable &table, double total);

// Two segmentations of one set of faces, A first (B is the reference where
// a measure tells them apart), with a weight for every face: its area when
// made from the mesh graph (which has its FACE_AREAS), any weights
// otherwise (a sample weight). The cells and tables are made on first use
// and kept for the other measures of the pair; a pair is used by one
// thread.
class SegmentationPair {
public:
  SegmentationPair(const MeshGraph &mesh, const SegmentLabels &A, const SegmentLabels &B)
      : SegmentationPair(mesh.faceArea, A, B)
  {
    graph = &mesh;
  }
  // Without a mesh: the measures that walk the mesh (the cut discrepancy)
  // cannot be taken of such a pair.
  SegmentationPair(const std::vector<double> &faceWeight, const SegmentLabels &A, const SegmentLabels &B)
      : faceWeight(faceWeight), A(A), B(B), rowOrder(SegmentsInIdOrder(A)), columnOrder(SegmentsInIdOrder(B))
  {
  }
  const std::vector<ContingencyCell> &Cells() const
  {
    if (!cellsMade) {
      std::vector<int> column_rank(columnOrder.size());
      for (size_t k = 0; k < columnOrder.size(); k++) column_rank[columnOrder[k]] = static_cast<int>(k);
      cells = ContingencyCells(faceWeight, A, B, rowOrder, column_rank);
      cellsMade = true;
    }
    return cells;
  }
  // The table of face counts, and that of face weights (areas).
  const WeightedTable &Counts() const { return Table(0); }
  const WeightedTable &Areas() const { return Table(1); }
  // The mesh graph the pair was made from; null without one.
  const MeshGraph *Mesh() const { return graph; }
  int NFaces() const { return A.NFaces(); }

  const std::vector<double> &faceWeight;
  const SegmentLabels &A, &B;
  // The segment positions of A and of B in id order.
  const std::vector<int> rowOrder, columnOrder;

private:
  const WeightedTable &Table(int byArea) const
  {
    if (!tableMade[byArea]) {
      tables[byArea] = MakeWeightedTable(Cells(), A.NSegments(), B.NSegments(), byArea != 0);
      tableMade[byArea] = true;
    }
    return tables[byArea];
  }
  const MeshGraph *graph = nullptr;
  mutable std::vector<ContingencyCell> cells;
  mutable bool cellsMade = false;
  mutable WeightedTable tables[2];
  mutable bool tableMade[2] = {false, false};
};

// "  Time = %.2f seconds\n" with the timer's seconds.
void AppendTime(std::string &report, const ElapsedTimer &timer);

}  // namespace mora
