// mora.metrics.hamming_distance: the Hamming distance and its two rates.
#include "Binding.h"

namespace mora::python {

// Computes the distance and its two rates from the pair of labellings without the GIL, then
// returns them as a named tuple.
MORA_BINDING(2, hamming_distance)
{
  // In the docstring's example the first segment of labels_true has 3 samples, 2 of them in its
  // best match, so missing is 1/4; the second segment of labels_pred has 1 of 2 outside, so
  // false_alarm is 1/4.
  DefineMetric(
      module, "hamming_distance",
      [](const Labellings &l) {
        HammingDistance hd;
        {
          py::gil_scoped_release release;
          hd = ComputeHammingDistance(l.Pair());
        }
        // The values are passed by position and must keep the order of the field names.
        return ResultType("HammingDistance", {"hd", "missing", "false_alarm"})(
            hd.HammingDistance, hd.MissingRate, hd.FalseAlarmRate);
      },
      "The Hamming distance of labels_pred against the reference labels_true, as regionScore computes it: a "
      "named tuple (hd, missing, false_alarm), each in [0, 1], lower is better, 0 for labellings that group "
      "the samples alike. missing: the share of the weight of every segment of labels_true outside its "
      "best-matching segment of labels_pred; false_alarm: the same from labels_pred's side; hd their mean. "
      "Swapping the arguments swaps missing and false_alarm. Weighted by sample_weight (None: counted); "
      "mora.score's HD, HD_missing and HD_false_alarm weigh by area: sample_weight=mesh.face_areas.\n\n"
      ">>> mora.metrics.hamming_distance([0, 0, 0, 1], [0, 0, 1, 1])\n"
      "HammingDistance(hd=0.25, missing=0.25, false_alarm=0.25)");
}

}  // namespace mora::python
