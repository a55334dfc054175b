// mora.metrics.normalized_mutual_info_score: normalised mutual information.
#include "Binding.h"

namespace mora::python {

// Registers an entropy-based similarity, computed by NormalizedMutualInformationOf through
// OfTable.
MORA_BINDING(2, normalized_mutual_info_score)
{
  // Only the grouping counts, not the label values: in the docstring's example 0, 1 and 5, 7 split
  // the samples alike, so the mutual information and both entropies are ln 2 and the score is 1.
  DefineMetric(
      module, "normalized_mutual_info_score",
      [](const Labellings &l) { return OfTable(l, NormalizedMutualInformationOf); },
      "The mutual information of labels_pred and labels_true over the arithmetic mean of their entropies "
      "(natural logarithm), in [0, 1], higher is better; 1 for labellings that group the samples alike and "
      "when both have one segment, 0 when only one of them has. Symmetric. Equals scikit-learn's "
      "normalized_mutual_info_score (average_method='arithmetic'). sample_weight: any non-negative weights, "
      "only their ratios matter (mesh.face_areas gives mora.score's NMI_area).\n\n"
      ">>> mora.metrics.normalized_mutual_info_score([0, 0, 1, 1], [5, 5, 7, 7])\n1.0");
}

}  // namespace mora::python
