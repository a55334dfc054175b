// Adjusted Rand index (Hubert and Arabie): the Rand index corrected for
// chance, (index - expected) / (largest - expected) over pairs of faces; 1
// for labellings that group the faces alike, about 0 for independent ones,
// negative below chance (at least -1); higher is better. Symmetric. Also
// the Rand index itself, the share of pairs on which A and B agree, in
// [0, 1], higher is better. By face count and by face area.
#include <mora/AppendFormat.h>
#include <mora/Measures.h>
#include <mora/PairCounts.h>

namespace mora {

double RandScoreOf(const WeightedTable &table)
{
  if (table.SamePartition()) return 1;
  const PairCounts pairs = CountPairs(table);
  const double agree = pairs.both + pairs.Neither();
  // No pair at all (fewer than two faces), or every pair agrees: as the
  // usual library, 1.
  if (agree == pairs.all || pairs.all == 0) return 1;
  return InUnitRange(agree / pairs.all);
}

double AdjustedRandIndexOf(const WeightedTable &table)
{
  if (table.SamePartition()) return 1;
  const PairCounts pairs = CountPairs(table);
  const double tp = pairs.both, fp = pairs.OnlyA(), fn = pairs.OnlyB(), tn = pairs.Neither();
  // No pair on which the two disagree (no pair at all, too): 1.
  if (fp == 0 && fn == 0) return 1;
  // The usual library's form of (index - expected) / (largest - expected).
  const double ari = 2.0 * (tp * tn - fn * fp) / ((tp + fn) * (fn + tn) + (tp + fp) * (fp + tn));
  return ari > 1 ? 1.0 : ari;
}

AdjustedRandIndex ComputeAdjustedRandIndex(const SegmentationPair &pair, std::string *report)
{
  ElapsedTimer timer;
  AdjustedRandIndex result;
  result.ARI = AdjustedRandIndexOf(pair.Counts());
  // The areas in units of the mean face area: the pairs do not depend on
  // the unit of length, and faces of equal area give the count's value.
  result.ARI_area = AdjustedRandIndexOf(ScaledTable(pair.Areas(), pair.NFaces()));
  if (report) {
    AppendFormat(*report, "Evaluating Adjusted Rand Index ...\n");
    AppendFormat(*report, "  ARI = %.2f \n", result.ARI);
    AppendFormat(*report, "  ARI_area = %.2f \n", result.ARI_area);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
