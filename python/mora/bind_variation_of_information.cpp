// mora.metrics.variation_of_information: VI and its two conditional
// entropies.
#include "Binding.h"

namespace mora::python {

// Registers a metric whose lambda turns the entropies computed from the labellings' table into a
// named tuple; DefineMetric is given the name, the lambda and the help text.
MORA_BINDING(2, variation_of_information)
{
  DefineMetric(
      module, "variation_of_information",
      [](const Labellings &l) {
        const Entropies e = OfTable(l, VariationOfInformationOf);
        // The values are passed by position, so their order must match the field names: A stands
        // for labels_pred and B for labels_true. In the help text's example labels_true is [0, 0,
        // 1, 1] and labels_pred is all 0, so H_A_given_B is 0, H_B_given_A is log 2, and vi, their
        // sum, is log 2 too.
        return ResultType("VariationOfInformation", {"vi", "h_pred_given_true", "h_true_given_pred"})(
            e.VI, e.H_A_given_B, e.H_B_given_A);
      },
      "The variation of information (Meila) of labels_pred against labels_true, natural logarithm: a named tuple "
      "(vi, h_pred_given_true, h_true_given_pred), vi = H(pred|true) + H(true|pred). Each at least 0, lower is "
      "better, 0 for labellings that group the samples alike; h_pred_given_true is 0 when labels_true refines "
      "labels_pred (over-merging shows in h_true_given_pred, over-splitting in h_pred_given_true); swapping the "
      "arguments swaps the two. mora.score's H_A_given_B is h_pred_given_true of the same labels_pred and "
      "labels_true. scikit-image's variation_of_information(labels_true, labels_pred) gives the two in bits (divide "
      "by log 2). sample_weight: any non-negative weights, only their ratios matter (mesh.face_areas gives "
      "mora.score's VI_area).\n\n"
      ">>> mora.metrics.variation_of_information([0, 0, 1, 1], [0, 0, 0, 0]).h_true_given_pred\n0.6931471805599453");
}

}  // namespace mora::python
