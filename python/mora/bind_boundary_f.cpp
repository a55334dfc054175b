// mora.metrics.boundary_f(mesh, labels_true, labels_pred, tol=0.01): the
// boundary F-score of two labellings of a mesh's faces.
#include "Binding.h"

#include <cmath>

namespace mora::python {

// Checks the cheap arguments first, then has CutsOfLabels group both labellings and measure
// distances to their cuts, and last compares the two cuts without the GIL.
MORA_BINDING(2, boundary_f)
{
  MetricsModule(module).def(
      "boundary_f",
      [](const MeshArg &mesh, const ArrayArg &labels_true, const ArrayArg &labels_pred, double tol) {
        // The handle shares ownership of the mesh, so m and the graph that cuts points to outlive
        // the stretch without the GIL.
        const MeshHandle handle = MeshArgument(mesh, "mesh");
        // NaN needs the isfinite test, since NaN < 0 is false; a tol of 0 is accepted.
        if (!std::isfinite(tol) || tol < 0) throw InputFailure{"tol must be a finite number of at least 0"};
        Mesh &m = *handle;
        const LabelledCuts cuts = CutsOfLabels(m, labels_true, labels_pred);
        BoundaryF bf;
        {
          // The inner scope ends the release before ResultType, which makes Python objects and
          // needs the GIL.
          py::gil_scoped_release release;
          const MeshGraph &graph = *cuts.graph;
          // A is labels_pred and B labels_true, so swapping them would swap precision and recall.
          // The tolerance becomes a length here: tol 0.01 on a diagonal of 2 gives 0.02.
          bf = ComputeBoundaryF(CutEdgesOf(graph, cuts.A), cuts.toCutOfA, CutEdgesOf(graph, cuts.B), cuts.toCutOfB,
                                graph, tol * BoundingBoxDiagonal(m.Records()));
        }
        return ResultType("BoundaryF", {"precision", "recall", "f"})(bf.BF_precision, bf.BF_recall, bf.BF);
      },
      py::arg("mesh"), py::arg("labels_true"), py::arg("labels_pred"), py::arg("tol") = 0.01,
      "The boundary F-score of labels_pred against the reference labels_true, one label per face of mesh: a "
      "named tuple (precision, recall, f). precision: the share of the length of labels_pred's cut (the edges "
      "between faces of different labels) whose edges have both end vertices within tol times the mesh's "
      "bounding-box diagonal of labels_true's cut, distances along mesh edges as the cut discrepancy measures "
      "them; recall: the same of labels_true's cut near labels_pred's; f their harmonic mean (0 when both are "
      "0). All in [0, 1], higher is better; 1 for labellings that group the faces alike and when neither has a "
      "cut; when only one has a cut, 0 (the share of an empty cut is 0). Swapping the arguments swaps precision "
      "and recall. Cut edges weigh their length. mora.score's BF_precision, BF_recall and BF.");
}

}  // namespace mora::python
