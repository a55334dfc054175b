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

py::str FileSystemText(const std::string &text)
{
  // Texts hold file names as the system gave them, which need not be UTF-8.
  PyObject *decoded = PyUnicode_DecodeFSDefaultAndSize(text.data(), static_cast<Py_ssize_t>(text.size()));
  if (!decoded) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

std::string TypeName(const py::handle &object)
{
  return py::str(py::type::handle_of(object).attr("__name__"));
}

std::string PathArgument(const PathArg &path, const char *name)
{
  py::module_ os = py::module_::import("os");
  py::object text;
  try {
    text = os.attr("fspath")(path.object);
  } catch (py::error_already_set &error) {
    if (!error.matches(PyExc_TypeError)) throw;
    throw py::type_error(std::string(name) + " must be a str, bytes or os.PathLike, not " + TypeName(path.object));
  }
  std::string bytes = os.attr("fsencode")(text).cast<std::string>();
  // The library takes C strings: the name would end at the NUL.
  if (bytes.find('\0') != std::string::npos) throw InputFailure{std::string(name) + " holds an embedded null byte"};
  return bytes;
}

std::vector<std::string> CapturedWarnings(const CapturedReports &reports, bool withMessages)
{
  std::vector<std::string> texts;
  if (withMessages) {
    const std::string messages = reports.Messages();
    size_t start = 0;
    while (start < messages.size()) {
      size_t end = messages.find('\n', start);
      if (end == std::string::npos) end = messages.size();
      if (end > start) texts.push_back(messages.substr(start, end - start));
      start = end + 1;
    }
  }
  for (std::string &text : reports.Warnings()) texts.push_back(std::move(text));
  return texts;
}

void Warn(const std::vector<std::string> &texts)
{
  std::vector<std::string> said;
  for (const std::string &text : texts) {
    if (std::find(said.begin(), said.end(), text) != said.end()) continue;
    said.push_back(text);
    // Level 1 is the Python line that called the function (a function of
    // the module has no frame of its own).
    py::module_::import("warnings").attr("warn")(FileSystemText(text), py::handle(PyExc_UserWarning), 1);
  }
}

MeshHandle MeshArgument(const MeshArg &mesh, const char *name)
{
  if (!py::isinstance<Mesh>(mesh.object))
    throw py::type_error(std::string(name) + " must be a mora.Mesh, not " + TypeName(mesh.object));
  return mesh.object.cast<MeshHandle>();
}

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

namespace {

// The argument as a numpy array: the caller's own when it is one, so only
// the copy below reads its elements.
py::array AsArray(const py::handle &object, const std::string &name, const char *elements)
{
  if (object.is_none()) throw py::type_error(name + " must be an array of " + elements + ", not NoneType");
  try {
    return py::module_::import("numpy").attr("asarray")(object);
  } catch (py::error_already_set &error) {
    if (error.matches(PyExc_MemoryError)) throw;
    throw InputFailure{name + " must be an array of " + elements};
  }
}

// A new array that no one else holds: aligned, C order, of type T.
template <class T>
py::array_t<T> PrivateCopy(const py::array &array)
{
  py::object copy = py::module_::import("numpy").attr("array")(array, py::arg("dtype") = py::dtype::of<T>(),
                                                              py::arg("order") = "C", py::arg("copy") = true);
  return py::reinterpret_borrow<py::array_t<T>>(copy);
}

}  // namespace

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
  Warn(CapturedWarnings(reports));
  return std::make_shared<Mesh>(std::move(mesh));
}

py::array_t<double> PointRows(const ArrayArg &object, const char *name)
{
  py::array array = AsArray(object.object, name, "numbers");
  if (array.ndim() != 2 || array.shape(1) != 3)
    throw InputFailure{std::string(name) + " must have the shape (N, 3)"};
  const char kind = Kind(array);
  if (kind != 'f' && kind != 'i' && kind != 'u')
    throw InputFailure{std::string(name) + " must hold real numbers, not dtype " + std::string(py::str(array.dtype()))};
  return PrivateCopy<double>(array);
}

namespace {

// The caller's integer array, its shape and element type checked.
py::array CheckedIntegers(const py::handle &object, const std::string &name, int ndim)
{
  py::array array = AsArray(object, name, "integers");
  if (array.ndim() != ndim || (ndim == 2 && array.shape(1) != 3))
    throw InputFailure{name + (ndim == 2 ? " must have the shape (M, 3)" : " must be one-dimensional")};
  const char kind = Kind(array);
  if (kind != 'i' && kind != 'u')
    throw InputFailure{name + " must hold integers, not dtype " + std::string(py::str(array.dtype()))};
  return array;
}

}  // namespace

py::array_t<int64_t> IntegerArray(const py::handle &object, const std::string &name, int ndim)
{
  return PrivateCopy<int64_t>(CheckedIntegers(object, name, ndim));
}

py::array_t<int64_t> LabelArray(const py::handle &object, const Mesh &mesh, const std::string &name)
{
  py::array labels = CheckedIntegers(object, name, 1);
  const int nfaces = mesh.Records().faces.NEntries();
  if (labels.shape(0) != nfaces)
    throw InputFailure{name + " holds " + std::to_string(labels.shape(0)) + " labels for a mesh of " +
                       std::to_string(nfaces) + " faces"};
  return PrivateCopy<int64_t>(labels);
}

SegmentLabels GroupLabels(const py::array_t<int64_t> &labels, const MeshGraph &graph, std::vector<int64_t> *values)
{
  std::vector<int64_t> kept;
  SegmentLabels grouped = GroupFaceValues(graph.faceArea, labels.data(), static_cast<size_t>(labels.shape(0)), kept);
  if (values) *values = std::move(kept);
  return grouped;
}

std::vector<PairScores> ScoreLabelings(Mesh &mesh, const std::vector<std::pair<py::object, std::string>> &labelings)
{
  std::vector<py::array_t<int64_t>> arrays;
  for (const auto &[labels, name] : labelings) arrays.push_back(LabelArray(labels, mesh, name));

  // Scoring says nothing: there are no warnings to hand on.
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
