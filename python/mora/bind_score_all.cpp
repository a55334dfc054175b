// mora.score_all(mesh, labelings, measures=None, bf_tol=0.01): score for
// every pair of the labelings.
#include "Binding.h"

namespace mora::python {

namespace {

// Scores the pairs of a collection of labellings in one call of ScoreLabelings and returns a dict
// keyed by index pairs. The measures are resolved before the labellings are iterated, and the
// iterable is read to its end before scoring starts.
py::dict ScoreAll(const MeshArg &mesh_object, const ArraysArg &labelings, const py::object &measures, double bf_tol)
{
  const MeshHandle mesh = MeshArgument(mesh_object, "mesh");
  const MeasureSelection selection = SelectedMeasures(measures, bf_tol, *mesh);
  py::iterator items;
  // Only a TypeError from asking for the iterator is reworded; other errors pass through.
  try {
    items = py::iter(labelings.object);
  } catch (py::error_already_set &error) {
    if (!error.matches(PyExc_TypeError)) throw;
    throw py::type_error("labelings must be an iterable of label arrays, not " + TypeName(labelings.object));
  }
  std::vector<std::pair<py::object, std::string>> named;
  // Each item is held by its own reference, so a generator's arrays outlive the iteration. The
  // size is read before the append, so the first name is labelings[0].
  for (py::handle item : items)
    named.emplace_back(py::reinterpret_borrow<py::object>(item), "labelings[" + std::to_string(named.size()) + "]");
  // As regionScore, which ends with status 5 for fewer than two files.
  if (named.size() < 2)
    throw InputFailure{"score_all needs at least two labelings; labelings holds " + std::to_string(named.size())};
  // Three labellings give the keys (0, 1), (0, 2) and (1, 2).
  py::dict out;
  for (const PairScores &scores : ScoreLabelings(*mesh, named, selection))
    out[py::make_tuple(scores.first, scores.second)] = ScoreDict(scores);
  return out;
}

}  // namespace

MORA_BINDING(1, score_all)
{
  module.def("score_all", &ScoreAll, py::arg("mesh"), py::arg("labelings"), py::arg("measures") = py::none(),
             py::arg("bf_tol") = 0.01,
             "score for every pair i < j of two or more labelings (i scored, j the reference): a dict from (i, j) "
             "to score(mesh, labelings[i], labelings[j], measures, bf_tol), in pair order. ValueError for fewer "
             "than two.");
}

}  // namespace mora::python
