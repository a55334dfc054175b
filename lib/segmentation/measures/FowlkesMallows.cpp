// Fowlkes-Mallows index: the geometric mean of the precision and the recall
// of the pairs of faces that A puts together (TP / sqrt((TP + FP)(TP + FN))),
// in [0, 1], higher is better; 1 for labellings that group the faces alike
// with a pair inside a segment, 0 when no pair lies together in both, as the
// usual library has it. Symmetric. By face count and by face area.
#include <cmath>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>
#include <mora/PairCounts.h>

namespace mora {

double FowlkesMallowsOf(const WeightedTable &table)
{
  const PairCounts pairs = CountPairs(table);
  if (std::isnan(pairs.both)) return pairs.both;
  // No pair together in both: 0, as the usual library, whose 0 / 0 is 0
  // too: also for equal labellings with no pair inside a segment (every
  // face alone, fewer than two faces) and for a table without weight.
  if (pairs.both <= 0) return 0;
  // Labellings that group the faces alike: exactly 1.
  if (table.SamePartition()) return 1;
  return InUnitRange(std::sqrt(pairs.both / pairs.inA) * std::sqrt(pairs.both / pairs.inB));
}

FowlkesMallows ComputeFowlkesMallows(const SegmentationPair &pair, std::string *report)
{
  ElapsedTimer timer;
  FowlkesMallows result;
  result.FMI = FowlkesMallowsOf(pair.Counts());
  // The areas in units of the mean face area, as for the adjusted Rand index.
  result.FMI_area = FowlkesMallowsOf(ScaledTable(pair.Areas(), pair.NFaces()));
  if (report) {
    AppendFormat(*report, "Evaluating Fowlkes-Mallows Index ...\n");
    AppendFormat(*report, "  FMI = %.2f \n", result.FMI);
    AppendFormat(*report, "  FMI_area = %.2f \n", result.FMI_area);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
