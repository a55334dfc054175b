/*
 * Builds the sparse table of how two segmentations share their faces, and weighted forms of it.
 * SegmentsInIdOrder fixes the order of rows and columns, ContingencyCells gathers the shared faces
 * in that order, and MakeWeightedTable turns the cells into weights and totals that ScaledTable
 * can rescale. Rows and columns are indexed by segment position throughout; ids only decide the
 * order.
 */
#include <mora/Contingency.h>

#include <algorithm>

#include <mora/AppendFormat.h>

namespace mora {

std::vector<int> SegmentsInIdOrder(const SegmentLabels &segmentation)
{
  const int n = segmentation.NSegments();
  std::vector<int> order(n, -1);
  // Ids 0 .. k-1 (each segment has an id of its own) are their own places;
  // other ids are sorted.
  bool dense = true;
  // Ids 2, 0, 1 give the order 1, 2, 0 without sorting. A repeated or out-of-range id ends the
  // attempt.
  for (int s = 0; s < n && dense; s++) {
    const int id = segmentation.segmentId[s];
    dense = id >= 0 && id < n && order[id] < 0;
    if (dense) order[id] = s;
  }
  if (dense) return order;
  // Overwrites whatever the failed attempt left in order.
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
  // row_of[b] names the last row that met column b, so nothing is cleared between rows; cell_of[b]
  // counts only while row_of[b] is the current row.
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
      // Taken after push_back, which may move the cells.
      ContingencyCell &cell = cells[row_start + cell_of[b]];
      cell.count++;
      cell.area += faceArea[f];
    }
    // Sorting must wait until the row is complete, because cell_of holds unsorted places.
    std::sort(cells.begin() + row_start, cells.end(), [&](const ContingencyCell &x, const ContingencyCell &y) {
      return columnRank[x.b] < columnRank[y.b];
    });
  }
  return cells;
}

WeightedTable MakeWeightedTable(const std::vector<ContingencyCell> &cells, int nrows, int ncolumns, bool byArea)
{
  WeightedTable table;
  table.cells.reserve(cells.size());
  table.rowTotal.assign(nrows, 0.0);
  table.columnTotal.assign(ncolumns, 0.0);
  std::vector<unsigned char> row_seen(nrows, 0), column_seen(ncolumns, 0);
  for (const ContingencyCell &cell : cells) {
    const double weight = byArea ? cell.area : cell.count;
    // A weight that is not a number is kept: it is not 0.
    if (weight == 0) continue;
    table.cells.push_back({cell.a, cell.b, weight});
    table.rowTotal[cell.a] += weight;
    table.columnTotal[cell.b] += weight;
    table.total += weight;
    // Adds 1 only for the row's first cell, so the seen marks must be set afterwards.
    table.rows += !row_seen[cell.a];
    table.columns += !column_seen[cell.b];
    row_seen[cell.a] = column_seen[cell.b] = 1;
  }
  return table;
}

WeightedTable ScaledTable(const WeightedTable &table, double total)
{
  // Written as a negation so that a NaN total also returns the table unchanged.
  if (!(table.total > 0)) return table;
  const double scale = total / table.total;
  WeightedTable scaled = table;
  for (WeightedCell &cell : scaled.cells) cell.weight *= scale;
  for (double &weight : scaled.rowTotal) weight *= scale;
  for (double &weight : scaled.columnTotal) weight *= scale;
  // Set directly, so rounding in the scaled weights does not reach it.
  scaled.total = total;
  return scaled;
}

void AppendTime(std::string &report, const ElapsedTimer &timer)
{
  AppendFormat(report, "  Time = %.2f seconds\n", timer.Elapsed());
}

}  // namespace mora
