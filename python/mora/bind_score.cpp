// mora.score(mesh, labels_a, labels_b): the measures of regionScore for two
// labelings of the faces.
#include "Binding.h"

namespace mora::python {

MORA_BINDING(1, score)
{
  module.def(
      "score",
      [](const MeshHandle &mesh, const py::object &a, const py::object &b) {
        return ScoreDict(ScoreLabelings(*mesh, {a, b}).front());
      },
      py::arg("mesh").none(false), py::arg("labels_a"), py::arg("labels_b"),
      "The measures of regionScore for two labelings of the faces: a dict with GCE, LCE, GCE_area, LCE_area, HD, "
      "HD_missing, HD_false_alarm, RI and CD. Each is 0 for labelings that group the faces alike and at most 1 (CD: "
      "mean distance between the cuts over the mesh's mean radius); labels are any integers, one per face.");
}

}  // namespace mora::python
