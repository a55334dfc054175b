// mora.metrics.rand_score: the Rand index, a similarity.
#include "Binding.h"

namespace mora::python {

// Registers a similarity over pairs of samples, computed by RandScoreOf through OfTable.
MORA_BINDING(2, rand_score)
{
  // The docstring's example has 6 pairs: 1 is together in both labellings and 2 are apart in both,
  // so 3 of 6 agree and the score is 0.5.
  DefineMetric(
      module, "rand_score", [](const Labellings &l) { return OfTable(l, RandScoreOf); },
      "The Rand index of labels_pred against labels_true: the share of pairs of samples on which the two "
      "labellings agree (both together or both apart), in [0, 1], higher is better; 1 for labellings that group "
      "the samples alike and for fewer than two samples. Symmetric. Equals scikit-learn's rand_score. Note "
      "that regionScore's RI (and mora.score's 'RI') is 1 minus this, a dissimilarity. sample_weight: "
      "frequencies, a weight of k counts as k copies of the sample (so their unit matters).\n\n"
      ">>> mora.metrics.rand_score([0, 0, 1, 1], [0, 0, 0, 1])\n0.5");
}

}  // namespace mora::python
