// mora.metrics.adjusted_rand_score: the adjusted Rand index.
#include "Binding.h"

namespace mora::python {

// Runs at rank 2, after the rank 0 class Mesh. DefineMetric reads the three Python arguments into
// Labellings while the GIL is held, and only then calls the lambda below.
MORA_BINDING(2, adjusted_rand_score)
{
  // OfTable gives up the GIL while it builds the pair and its table, so the measure passed here
  // must not touch Python objects.
  DefineMetric(
      module, "adjusted_rand_score", [](const Labellings &l) { return OfTable(l, AdjustedRandIndexOf); },
      "The adjusted Rand index (Hubert and Arabie) of labels_pred against labels_true: the Rand index "
      "corrected for chance, at most 1 (labellings that group the samples alike, one segment each, every "
      "sample alone in both), about 0 for independent labellings, negative below chance; higher is better. "
      "Symmetric. Equals scikit-learn's adjusted_rand_score. sample_weight: frequencies, a weight of k counts "
      "as k copies of the sample; mora.score's ARI_area is this with sample_weight=mesh.face_areas / "
      "mesh.face_areas.mean() (areas in units of the mean face area).\n\n"
      ">>> mora.metrics.adjusted_rand_score([0, 0, 1, 1], [1, 1, 0, 0])\n1.0");
}

}  // namespace mora::python
