// mora.score(mesh, labels_a, labels_b, measures=None, bf_tol=0.01): the
// measures of regionScore for two labelings of the faces.
#include "Binding.h"

namespace mora::python {

MORA_BINDING(1, score)
{
  module.def(
      "score",
      [](const MeshHandle &mesh, const py::object &a, const py::object &b, const py::object &measures,
         double bf_tol) {
        Mesh &m = MeshArgument(mesh, "mesh");
        return ScoreDict(ScoreLabelings(m, {a, b}, SelectedMeasures(measures, bf_tol, m)).front());
      },
      py::arg("mesh"), py::arg("labels_a"), py::arg("labels_b"), py::arg("measures") = py::none(),
      py::arg("bf_tol") = 0.01,
      "The measures of regionScore for two labelings of the faces, labels_a first and labels_b the reference "
      "(as regionScore's first and second file): a dict of the values under the names of the result files' "
      "columns. measures names the measures by regionScore's options, a name or a list of them: CE (GCE, LCE, "
      "GCE_area, LCE_area), HD (HD, HD_missing, HD_false_alarm), RI, CD, ARI (ARI, ARI_area), VI (VI, "
      "H_A_given_B, H_B_given_A and the three _area), NMI (NMI, NMI_area), FMI (FMI, FMI_area), IoU (IoU_best, "
      "IoU_best_area, IoU_matched, IoU_matched_area), semantic (mIoU, mIoU_area, accuracy, accuracy_area), BF "
      "(BF_precision, BF_recall, BF, within bf_tol times the bounding-box diagonal), or all; None is all. "
      "Dissimilarities, lower is better, 0 for labelings that group the faces alike: GCE, LCE, HD and its "
      "rates, RI (1 - Rand index), CD, VI and its entropies. Similarities, higher is better, 1 for labelings "
      "that group the faces alike: ARI, NMI, FMI, IoU_*, mIoU, accuracy, BF_*. Names without _area count faces "
      "(HD and CD excepted: HD weighs by area, CD measures along edges, BF weighs cut edges by length); _area "
      "weighs each face by its area. Labels are any integers, one per face; mora.metrics has each measure "
      "for any labels.");
}

}  // namespace mora::python
