// mora.score(mesh, labels_pred, labels_true, measures=None, bf_tol=0.01): the
// measures of regionScore for two labelings of the faces.
#include "Binding.h"

namespace mora::python {

// Scores one labelling against a reference by the chosen measures and returns a dict. The mesh and
// the measures are resolved first; then the two labellings go, each with its argument name,
// through ScoreLabelings, which score_all uses as well, and ScoreDict turns the resulting pair
// into the Python dict.
MORA_BINDING(1, score)
{
  module.def(
      "score",
      [](const MeshArg &mesh_object, const ArrayArg &labels_pred, const ArrayArg &labels_true,
         const py::object &measures, double bf_tol) {
        // The handle stays in a local variable because the selection and the scoring both work on
        // the mesh it points to.
        const MeshHandle mesh = MeshArgument(mesh_object, "mesh");
        const MeasureSelection selection = SelectedMeasures(measures, bf_tol, *mesh);
        // The scored labelling comes first and the reference second, while cut_discrepancy and
        // part_iou take labels_true first. Exchanging the entries would swap the directed values,
        // such as HD_missing and HD_false_alarm.
        const std::vector<std::pair<py::object, std::string>> labelings = {{labels_pred.object, "labels_pred"},
                                                                            {labels_true.object, "labels_true"}};
        // Two labellings form a single pair, so front() is the whole result; ScoreDict reads it
        // before the temporary vector is destroyed.
        return ScoreDict(ScoreLabelings(*mesh, labelings, selection).front());
      },
      py::arg("mesh"), py::arg("labels_pred"), py::arg("labels_true"), py::arg("measures") = py::none(),
      py::arg("bf_tol") = 0.01,
      "The measures of regionScore for two labelings of the faces, in the order of its pair of files (the scored "
      "one, labels_pred, then the reference, labels_true, as mora-dataset runs it): a dict of the values under the "
      "names of the result files' columns. measures names the measures by regionScore's options, a name or a list of "
      "them: CE (GCE, LCE, GCE_area, LCE_area), HD (HD, HD_missing, HD_false_alarm), RI, CD, ARI (ARI, ARI_area), VI "
      "(VI, H_A_given_B, H_B_given_A and the three _area), NMI (NMI, NMI_area), FMI (FMI, FMI_area), IoU (IoU_best, "
      "IoU_best_area, IoU_matched, IoU_matched_area), semantic (mIoU, mIoU_area, accuracy, accuracy_area), BF "
      "(BF_precision, BF_recall, BF, within bf_tol times the bounding-box diagonal), or all; None is all. "
      "Dissimilarities, lower is better, 0 for labelings that group the faces alike: GCE, LCE, HD and its rates, RI "
      "(1 - Rand index), CD (mean distance between the cuts over the mesh's mean radius), VI and its entropies. "
      "Similarities, higher is better, 1 for labelings that group the faces alike (FMI: 0 where no pair of faces "
      "lies together, as scikit-learn's): ARI, NMI, FMI, IoU_*, mIoU, accuracy, BF_*. Swapping the two swaps "
      "HD_missing and HD_false_alarm, H_A_given_B and H_B_given_A, BF_precision and BF_recall, and averages IoU_* "
      "over the other's segments. Names without _area count faces (HD and CD excepted: HD weighs by area, CD "
      "measures along edges, BF weighs cut edges by length); _area weighs each face by its area. Labels are any "
      "integers, one per face; mora.metrics has each measure for any labels.");
}

}  // namespace mora::python
