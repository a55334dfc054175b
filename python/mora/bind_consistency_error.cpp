// mora.metrics.consistency_error: the global and local consistency errors.
#include "Binding.h"

namespace mora::python {

// The result is a named tuple rather than one number, so the lambda manages the GIL itself instead
// of going through OfTable.
MORA_BINDING(2, consistency_error)
{
  DefineMetric(
      module, "consistency_error",
      [](const Labellings &l) {
        // Declared outside the block so that it outlives the release and can be read once the GIL
        // is back.
        ConsistencyError ce;
        {
          py::gil_scoped_release release;
          // In the docstring's example the per-sample errors are 0, 0, 1/2, 1/2 one way and 1/3,
          // 1/3, 2/3, 0 the other: gce is the smaller mean, 0.25, lce the mean of the smaller
          // errors, 0.125.
          ce = ComputeConsistencyError(l.Pair());
        }
        return ResultType("ConsistencyError", {"gce", "lce"})(ce.GCEa, ce.LCEa);
      },
      "The global and local consistency errors (Martin et al.) of labels_pred against labels_true, as "
      "regionScore computes them: a named tuple (gce, lce), each in [0, 1), lower is better, 0 when one "
      "labelling refines the other. Symmetric. Each sample's error is the share of its segment in one "
      "labelling outside its segment in the other, measured in sample_weight (None: counted), and the mean is "
      "over the samples, each counting once: sample_weight=mesh.face_areas gives mora.score's GCE_area and "
      "LCE_area.\n\n"
      ">>> mora.metrics.consistency_error([0, 0, 0, 1], [0, 0, 1, 1])\nConsistencyError(gce=0.25, lce=0.125)");
}

}  // namespace mora::python
