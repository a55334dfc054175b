// mora.metrics.cut_discrepancy(mesh, labels_true, labels_pred): the cut
// discrepancy of two labellings of a mesh's faces.
#include "Binding.h"

namespace mora::python {

MORA_BINDING(2, cut_discrepancy)
{
  MetricsModule(module).def(
      "cut_discrepancy",
      [](const MeshArg &mesh, const ArrayArg &labels_true, const ArrayArg &labels_pred) {
        const LabelledCuts cuts = CutsOfLabels(*MeshArgument(mesh, "mesh"), labels_true, labels_pred);
        py::gil_scoped_release release;
        return ComputeCutDiscrepancy(*cuts.graph, cuts.toCutOfA, cuts.toCutOfB).value;
      },
      py::arg("mesh"), py::arg("labels_true"), py::arg("labels_pred"),
      "The cut discrepancy of labels_pred and labels_true, one label per face of mesh, as regionScore's CD: the "
      "mean distance along mesh edges from the vertices on either labelling's cut to the other's cut, over the "
      "mesh's mean centroid distance. At least 0, lower is better; 0 for labellings that group the faces alike "
      "and when either has no cut. Symmetric up to rounding; mora.score(mesh, labels_pred, labels_true)['CD'].");
}

}  // namespace mora::python
