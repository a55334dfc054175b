// Normalised mutual information: I(A; B) over the arithmetic mean of the
// entropies H(A) and H(B) (the usual library's default), natural logarithm,
// in [0, 1], higher is better; 1 for labellings that group the faces alike
// and when both have one segment, 0 when only one of them has one.
// Symmetric. By face count and by face area.
#include <cfloat>
#include <cmath>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>

namespace mora {

namespace {

// -sum (n / N) log(n / N) over the totals, as log n - log N.
double Entropy(const std::vector<double> &totals, double total)
{
  double entropy = 0;
  const double log_total = std::log(total);
  for (double weight : totals)
    if (weight > 0) entropy -= (weight / total) * (std::log(weight) - log_total);
  return entropy;
}

}  // namespace

double NormalizedMutualInformationOf(const WeightedTable &table)
{
  if (table.SamePartition()) return 1;
  // One segment on one side (the other has more): no information, 0.
  if (table.NRows() == 1 || table.NColumns() == 1) return 0;
  // The terms as the usual library forms them, those below the rounding
  // of 1 dropped.
  const double log_total = std::log(table.total);
  double mutual = 0;
  for (const WeightedCell &cell : table.cells) {
    const double share = cell.weight / table.total;
    const double term = share * (std::log(cell.weight) - log_total) +
                        share * (2 * log_total - std::log(table.rowTotal[cell.a]) - std::log(table.columnTotal[cell.b]));
    if (!(std::fabs(term) < DBL_EPSILON)) mutual += term;
  }
  if (std::isnan(mutual)) return mutual;
  if (mutual <= 0) return 0;
  const double mean = (Entropy(table.rowTotal, table.total) + Entropy(table.columnTotal, table.total)) / 2;
  return InUnitRange(mutual / mean);
}

NormalizedMutualInformation ComputeNormalizedMutualInformation(const SegmentationPair &pair, std::string *report)
{
  ElapsedTimer timer;
  NormalizedMutualInformation result;
  result.NMI = NormalizedMutualInformationOf(pair.Counts());
  result.NMI_area = NormalizedMutualInformationOf(pair.Areas());
  if (report) {
    AppendFormat(*report, "Evaluating Normalized Mutual Information ...\n");
    AppendFormat(*report, "  NMI = %.2f \n", result.NMI);
    AppendFormat(*report, "  NMI_area = %.2f \n", result.NMI_area);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
