// mora.score_all(mesh, labelings, measures=None, bf_tol=0.01): score for
// every pair of the labelings.
#include "Binding.h"

namespace mora::python {

MORA_BINDING(1, score_all)
{
  module.def(
      "score_all",
      [](const MeshHandle &mesh, const py::iterable &labelings, const py::object &measures, double bf_tol) {
        Mesh &m = MeshArgument(mesh, "mesh");
        std::vector<py::object> objects;
        for (py::handle item : labelings) objects.push_back(py::reinterpret_borrow<py::object>(item));
        py::dict out;
        for (const PairScores &scores : ScoreLabelings(m, objects, SelectedMeasures(measures, bf_tol, m)))
          out[py::make_tuple(scores.first, scores.second)] = ScoreDict(scores);
        return out;
      },
      py::arg("mesh"), py::arg("labelings"), py::arg("measures") = py::none(), py::arg("bf_tol") = 0.01,
      "score for every pair i < j of the labelings (i first, j the reference): a dict from (i, j) to score's "
      "dict, in pair order.");
}

}  // namespace mora::python
