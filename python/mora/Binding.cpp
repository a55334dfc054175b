#include "Binding.h"

#include <algorithm>
#include <new>
#include <tuple>

#include <mora/MeshFromArrays.h>
#include <mora/Parallel.h>
#include <mora/Report.h>

namespace mora::python {

namespace {

struct Registered {
  int rank;
  std::string name;
  BindFunction bind;
};

std::vector<Registered> &Registry()
{
  static std::vector<Registered> registry;
  return registry;
}

char Kind(const py::array &array) { return array.dtype().kind(); }

}  // namespace

Binding::Binding(int rank, const char *name, BindFunction bind) { Registry().push_back({rank, name, bind}); }

void DefineBindings(py::module_ &module)
{
  std::vector<Registered> bindings = Registry();
  std::sort(bindings.begin(), bindings.end(), [](const Registered &a, const Registered &b) {
    return std::tie(a.rank, a.name) < std::tie(b.rank, b.name);
  });
  for (const Registered &binding : bindings) binding.bind(module);
}

void Warn(const std::vector<std::string> &texts)
{
  for (const std::string &text : texts)
    if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 2) < 0) throw py::error_already_set();
}

std::string PathText(const py::object &path) { return py::str(py::module_::import("os").attr("fspath")(path)); }

const MeshGraph &Mesh::Graph()
{
  std::call_once(graphMade, [this] { graph = std::make_unique<MeshGraph>(*mesh); });
  return *graph;
}

const FaceSearchTree &Mesh::Tree()
{
  std::call_once(treeMade, [this] { tree = std::make_unique<FaceSearchTree>(mesh.get()); });
  return *tree;
}

MeshHandle MeshOfArrays(const py::array_t<double> &vertices, const py::array_t<int64_t> &faces)
{
  CapturedReports reports;
  std::unique_ptr<R3Mesh> mesh;
  {
    py::gil_scoped_release release;
    FatalReportsThrow fatal;
    mesh = MeshFromArrays(vertices.data(), static_cast<size_t>(vertices.shape(0)), faces.data(),
                          static_cast<size_t>(faces.shape(0)), reports);
  }
  if (!mesh) throw InputFailure{reports.Messages()};
  Warn(reports.Warnings());
  return std::make_shared<Mesh>(std::move(mesh));
}

py::array_t<double> PointRows(const py::object &object, const char *name)
{
  py::array array = py::array::ensure(object);
  if (!array) throw InputFailure{std::string(name) + " must be an array of numbers"};
  if (array.ndim() != 2 || array.shape(1) != 3)
    throw InputFailure{std::string(name) + " must have the shape (N, 3)"};
  const char kind = Kind(array);
  if (kind != 'f' && kind != 'i' && kind != 'u')
    throw InputFailure{std::string(name) + " must hold real numbers, not dtype " + std::string(py::str(array.dtype()))};
  return py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
}

py::array_t<int64_t> IntegerArray(const py::object &object, const char *name, int ndim)
{
  py::array array = py::array::ensure(object);
  if (!array) throw InputFailure{std::string(name) + " must be an array of integers"};
  if (array.ndim() != ndim || (ndim == 2 && array.shape(1) != 3))
    throw InputFailure{std::string(name) + (ndim == 2 ? " must have the shape (M, 3)" : " must be one-dimensional")};
  const char kind = Kind(array);
  if (kind != 'i' && kind != 'u')
    throw InputFailure{std::string(name) + " must hold integers, not dtype " + std::string(py::str(array.dtype()))};
  return py::array_t<int64_t, py::array::c_style | py::array::forcecast>::ensure(array);
}

py::array_t<int64_t> LabelArray(const py::object &object, const Mesh &mesh, const char *name)
{
  py::array_t<int64_t> labels = IntegerArray(object, name, 1);
  const int nfaces = mesh.Records().faces.NEntries();
  if (labels.shape(0) != nfaces)
    throw InputFailure{std::string(name) + " holds " + std::to_string(labels.shape(0)) + " labels for a mesh of " +
                       std::to_string(nfaces) + " faces"};
  return labels;
}

SegmentLabels GroupLabels(const py::array_t<int64_t> &labels, const MeshGraph &graph, std::vector<int64_t> *values)
{
  SegmentLabels grouped;
  std::vector<int64_t> kept;
  std::string failure;
  if (!GroupFaceValues(graph.faceArea, labels.data(), static_cast<size_t>(labels.shape(0)), grouped, kept, failure))
    throw InputFailure{failure};
  if (values) *values = std::move(kept);
  return grouped;
}

std::vector<PairScores> ScoreLabelings(Mesh &mesh, const std::vector<py::object> &labelings)
{
  std::vector<py::array_t<int64_t>> arrays;
  for (size_t k = 0; k < labelings.size(); k++)
    arrays.push_back(LabelArray(labelings[k], mesh, ("labels " + std::to_string(k)).c_str()));

  py::gil_scoped_release release;
  FatalReportsThrow fatal;
  const MeshGraph &graph = mesh.Graph();
  std::vector<SegmentLabels> groups(arrays.size());
  ParallelFor(static_cast<int>(arrays.size()), [&](int k) { groups[k] = GroupLabels(arrays[k], graph); });
  std::vector<PairScores> pairs = ScorePairs(graph, groups, MeasureSelection());
  for (const PairScores &scores : pairs)
    if (scores.cdFailed) throw std::bad_alloc();
  return pairs;
}

py::dict ScoreDict(const PairScores &s)
{
  py::dict d;
  d["GCE"] = s.ce->GCE;
  d["LCE"] = s.ce->LCE;
  d["GCE_area"] = s.ce->GCEa;
  d["LCE_area"] = s.ce->LCEa;
  d["HD"] = s.hd->HammingDistance;
  d["HD_missing"] = s.hd->MissingRate;
  d["HD_false_alarm"] = s.hd->FalseAlarmRate;
  d["RI"] = s.ri->value;
  d["CD"] = s.cd->value;
  return d;
}

}  // namespace mora::python
