// mora.score(mesh, labels_pred, labels_true): the measures of regionScore
// for two labelings of the faces.
#include "Binding.h"

namespace mora::python {

MORA_BINDING(1, score)
{
  module.def(
      "score",
      [](const MeshArg &mesh, const ArrayArg &labels_pred, const ArrayArg &labels_true) {
        return ScoreDict(ScoreLabelings(*MeshArgument(mesh, "mesh"),
                                        {{labels_pred.object, "labels_pred"}, {labels_true.object, "labels_true"}})
                             .front());
      },
      py::arg("mesh"), py::arg("labels_pred"), py::arg("labels_true"),
      "The measures of regionScore for two labelings of the faces, in the order of its pair of files (the scored "
      "one, then the reference, as mora-dataset runs it): a dict with GCE, LCE, GCE_area, LCE_area, HD, HD_missing, "
      "HD_false_alarm, RI and CD. Each is 0 for labelings that group the faces alike and at most 1 (CD: mean "
      "distance between the cuts over the mesh's mean radius); only HD_missing and HD_false_alarm change places "
      "when the two are swapped. Labels are any integers, one per face.");
}

}  // namespace mora::python
