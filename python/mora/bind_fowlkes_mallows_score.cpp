// mora.metrics.fowlkes_mallows_score: the Fowlkes-Mallows index.
#include "Binding.h"

namespace mora::python {

// Registers a pair-counting similarity, computed by FowlkesMallowsOf through OfTable from the two
// labellings.
MORA_BINDING(2, fowlkes_mallows_score)
{
  // In the docstring's example one labelling puts 2 pairs together and the other 3, with 1 pair in
  // both: 1 / sqrt(2 * 3) = 0.408. Swapping the labellings only swaps the factors.
  DefineMetric(
      module, "fowlkes_mallows_score", [](const Labellings &l) { return OfTable(l, FowlkesMallowsOf); },
      "The Fowlkes-Mallows index of labels_pred against labels_true: TP / sqrt((TP + FP)(TP + FN)) over the pairs of "
      "samples that labels_pred puts together, in [0, 1], higher is better; 1 for labellings that group the samples "
      "alike with a pair inside a segment, 0 when no pair is together in both (also for equal labellings of every "
      "sample alone, fewer than two samples or no weight). Symmetric. Equals scikit-learn's fowlkes_mallows_score. "
      "sample_weight: frequencies, a weight of k counts as k copies of the sample; mora.score's FMI_area is this "
      "with sample_weight=mesh.face_areas / mesh.face_areas.mean().\n\n"
      ">>> mora.metrics.fowlkes_mallows_score([0, 0, 1, 1], [0, 0, 0, 1])\n0.408248290463863");
}

}  // namespace mora::python
