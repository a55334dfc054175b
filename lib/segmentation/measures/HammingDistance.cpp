// Hamming distance: the area that the best-matching segments leave uncovered,
// in both directions.
#include <cmath>
#include <cstdio>
#include <vector>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>

namespace mora {

HammingDistance ComputeHammingDistance(const SegmentationPair &pair, std::string *report)
{
  ElapsedTimer timer;
  HammingDistance result;
  const double total = pair.A.area;

  // The largest overlap of every row and every column. Every segment has a
  // cell, and the cells left out hold 0, which is never larger.
  std::vector<double> row_best(pair.A.NSegments(), -10000.0), column_best(pair.B.NSegments(), -10000.0);
  for (const ContingencyCell &cell : pair.Cells()) {
    if (cell.area > row_best[cell.a]) row_best[cell.a] = cell.area;
    if (cell.area > column_best[cell.b]) column_best[cell.b] = cell.area;
  }
  // Columns and rows are taken in id order.
  double missing = total, false_alarm = total;
  for (int b : pair.columnOrder) missing -= column_best[b];
  for (int a : pair.rowOrder) false_alarm -= row_best[a];
  // Neither amount can be negative, only rounding makes one so; and where
  // every column (row) lies in one segment of the other side nothing is
  // missed (falsely found): exactly 0, unless the area is not a number.
  const size_t ncells = pair.Cells().size();
  if (missing < 0 || (ncells == column_best.size() && !std::isnan(missing))) missing = 0;
  if (false_alarm < 0 || (ncells == row_best.size() && !std::isnan(false_alarm))) false_alarm = 0;

  // A mesh without area has nothing to miss; an area that is not a number
  // gives numbers that are not either, never a false perfect match.
  if (total != 0) {
    result.HammingDistance = (false_alarm + missing) / (2 * total);
    result.MissingRate = missing / total;
    result.FalseAlarmRate = false_alarm / total;
  }

  if (report) {
    AppendFormat(*report, "Evaluation of Hamming Distance ...\n");
    AppendFormat(*report, "  HammingDistance  = %.2f \n", result.HammingDistance);
    AppendFormat(*report, "  MissingRate  = %.2f \n", result.MissingRate);
    AppendFormat(*report, "  FalseAlarmRate = %.2f \n", result.FalseAlarmRate);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
