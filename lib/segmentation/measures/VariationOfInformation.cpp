// Variation of information (Meila): VI = H(A|B) + H(B|A), with the two
// conditional entropies, natural logarithm, of the share p_ab of the weight
// in each cell: H(A|B) = -sum p_ab log(n_ab / n_b), what is left of A once
// B is known (0 when B refines A), and H(B|A) the same from A's side. All
// three at least 0 (VI at most log n for n faces by count), lower is
// better; 0 for labellings that group the faces alike. Swapping A and B
// swaps the two entropies. By face count and by face area.
#include <cmath>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>

namespace mora {

Entropies VariationOfInformationOf(const WeightedTable &table)
{
  Entropies result;
  if (table.SamePartition()) return result;
  double a_given_b = 0, b_given_a = 0;
  for (const WeightedCell &cell : table.cells) {
    const double share = cell.weight / table.total;
    // A cell that is its whole column adds exactly 0 to H(A|B): its total
    // is that cell's weight.
    a_given_b -= share * std::log(cell.weight / table.columnTotal[cell.b]);
    b_given_a -= share * std::log(cell.weight / table.rowTotal[cell.a]);
  }
  result.H_A_given_B = NotNegative(a_given_b);
  result.H_B_given_A = NotNegative(b_given_a);
  result.VI = result.H_A_given_B + result.H_B_given_A;
  return result;
}

VariationOfInformation ComputeVariationOfInformation(const SegmentationPair &pair, std::string *report)
{
  ElapsedTimer timer;
  VariationOfInformation result;
  result.count = VariationOfInformationOf(pair.Counts());
  result.area = VariationOfInformationOf(pair.Areas());
  if (report) {
    AppendFormat(*report, "Evaluating Variation of Information ...\n");
    AppendFormat(*report, "  VI = %.2f \n", result.count.VI);
    AppendFormat(*report, "  H_A_given_B = %.2f \n", result.count.H_A_given_B);
    AppendFormat(*report, "  H_B_given_A = %.2f \n", result.count.H_B_given_A);
    AppendFormat(*report, "  VI_area = %.2f \n", result.area.VI);
    AppendFormat(*report, "  H_A_given_B_area = %.2f \n", result.area.H_A_given_B);
    AppendFormat(*report, "  H_B_given_A_area = %.2f \n", result.area.H_B_given_A);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
