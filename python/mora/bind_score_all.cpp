// mora.score_all(mesh, labelings): score for every pair of the labelings.
#include "Binding.h"

namespace mora::python {

MORA_BINDING(1, score_all)
{
  module.def(
      "score_all",
      [](const MeshHandle &mesh, const py::iterable &labelings) {
        std::vector<py::object> objects;
        for (py::handle item : labelings) objects.push_back(py::reinterpret_borrow<py::object>(item));
        py::dict out;
        for (const PairScores &scores : ScoreLabelings(*mesh, objects))
          out[py::make_tuple(scores.first, scores.second)] = ScoreDict(scores);
        return out;
      },
      py::arg("mesh").none(false), py::arg("labelings"),
      "score for every pair i < j of the labelings: a dict from (i, j) to score's dict, in pair order.");
}

}  // namespace mora::python
