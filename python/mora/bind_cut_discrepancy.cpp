// mora.metrics.cut_discrepancy(mesh, labels_true, labels_pred): the cut
// discrepancy of two labellings of a mesh's faces.
#include "Binding.h"

namespace mora::python {

// Measures how far apart the cuts of two labellings lie: CutsOfLabels prepares the graph and the
// distances to either cut, and ComputeCutDiscrepancy makes one value of them. Warnings are
// gathered while the GIL is released and passed to Python afterwards.
MORA_BINDING(2, cut_discrepancy)
{
  MetricsModule(module).def(
      "cut_discrepancy",
      [](const MeshArg &mesh, const ArrayArg &labels_true, const ArrayArg &labels_pred) {
        // Built before the GIL is released, since it still reads the Python arguments.
        const LabelledCuts cuts = CutsOfLabels(*MeshArgument(mesh, "mesh"), labels_true, labels_pred);
        CapturedReports reports;
        CutDiscrepancy result;
        {
          py::gil_scoped_release release;
          // The warnings must name the labellings in the order A, B, the reverse of the Python
          // arguments.
          result = ComputeCutDiscrepancy(*cuts.graph, cuts.toCutOfA, cuts.toCutOfB);
          // A is labels_pred, as in mora.score.
          ReportCutDiscrepancyWarnings(reports, result, "labels_pred", "labels_true");
        }
        // Raised only after the block above has taken the GIL back, as Python's warnings need it.
        Warn(CapturedWarnings(reports));
        return result.value;
      },
      py::arg("mesh"), py::arg("labels_true"), py::arg("labels_pred"),
      "The cut discrepancy of labels_pred and labels_true, one label per face of mesh, as regionScore's CD: the "
      "mean distance along mesh edges from the vertices on either labelling's cut to the other's cut, over the "
      "mesh's mean centroid distance; vertices on a part of the mesh that the other cut does not reach are left out "
      "of the mean, with a UserWarning. At least 0, lower is better; 0 for labellings that group the faces alike, "
      "and (with a UserWarning) when only one has a cut or no vertex of either cut reaches the other. Symmetric up to rounding; mora.score(mesh, labels_pred, labels_true)['CD'].");
}

}  // namespace mora::python
