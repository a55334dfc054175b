// What the bindings of the module mora share. Every function of the module
// has a file of its own, bind_<function>.cpp, that registers it with
// MORA_BINDING: a docstring, the checks of its arguments, one call into the
// library with the GIL released, its reports kept (CapturedReports) and its
// fatal reports thrown (FatalReportsThrow), so that a failure comes back as
// a Python exception and never ends the interpreter, and the conversion of
// the results.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <mora/FaceSearchTree.h>
#include <mora/MeshGraph.h>
#include <mora/R3Mesh.h>
#include <mora/Report.h>
#include <mora/ScorePairs.h>
#include <mora/SegmentLabels.h>

namespace mora::python {

namespace py = pybind11;

// The module's definitions run in the order of their rank (classes first),
// then of their name, whatever order the files are linked in.
using BindFunction = void (*)(py::module_ &module);
struct Binding {
  Binding(int rank, const char *name, BindFunction bind);
};
void DefineBindings(py::module_ &module);
#define MORA_BINDING(rank, name)                                       \
  static void Bind_##name(pybind11::module_ &module);                  \
  static const ::mora::python::Binding binding_##name(rank, #name, Bind_##name); \
  static void Bind_##name(pybind11::module_ &module)

// A file that cannot be opened: raised as OSError(errno, message, path),
// which Python turns into FileNotFoundError and its kin.
struct FileFailure {
  int error;
  std::string message, path;
};

// Bad input: raised as ValueError.
struct InputFailure {
  std::string message;
};

// An argument as Python passed it, checked by the binding itself (the
// functions below) so that a wrong one gets an error naming it; Tag::name is
// its type in the signatures help() shows.
template <class Tag>
struct Passed {
  py::object object;
};
struct MeshTag { static constexpr char name[] = "mora.Mesh"; };
struct PathTag { static constexpr char name[] = "str | bytes | os.PathLike"; };
struct ArrayTag { static constexpr char name[] = "numpy.ndarray"; };
struct ArraysTag { static constexpr char name[] = "Iterable[numpy.ndarray]"; };
using MeshArg = Passed<MeshTag>;
using PathArg = Passed<PathTag>;
using ArrayArg = Passed<ArrayTag>;
using ArraysArg = Passed<ArraysTag>;

// A text of the library as a Python str: file names in it are bytes as the
// system gave them, decoded as os.fsdecode does.
py::str FileSystemText(const std::string &text);

// The type name Python shows for an object ("NoneType", "ndarray").
std::string TypeName(const py::handle &object);

// A path as the file functions take it: str, bytes or os.PathLike, as the
// bytes the system is given (os.fsencode). TypeError for anything else,
// ValueError for a path holding a NUL, which would cut it short.
std::string PathArgument(const PathArg &path, const char *name);

// What the library said while a call ran, in the report sink the binding
// passed it (its warnings and, for a call that succeeded all the same, its
// messages line by line), handed to Python once the GIL is held again: each
// text once, in order, as a UserWarning of the caller's line.
std::vector<std::string> CapturedWarnings(const CapturedReports &reports, bool withMessages = true);
void Warn(const std::vector<std::string> &texts);

// A mesh as Python holds it: the mesh, which does not change once made, and
// what the library derives from it (the graph, the face search tree), each
// made by the first call that needs it while the others wait, and only read
// afterwards. So calls on one mesh from several threads run side by side,
// and no call holds one mesh while it waits for another.
class Mesh {
public:
  explicit Mesh(std::unique_ptr<R3Mesh> mesh) : mesh(std::move(mesh)) {}
  const R3Mesh &Records() const { return *mesh; }
  // Every part of the graph.
  const MeshGraph &Graph();
  const FaceSearchTree &Tree();

  // The memory behind the arrays handed out (vertices, faces, face
  // areas), made once with the GIL held; each access hands out a new
  // read-only view of it.
  py::capsule vertices, faces, faceAreas;

private:
  std::unique_ptr<R3Mesh> mesh;
  std::once_flag graphMade, treeMade;
  std::unique_ptr<MeshGraph> graph;
  std::unique_ptr<FaceSearchTree> tree;
};
using MeshHandle = std::shared_ptr<Mesh>;

// The mesh an argument names; TypeError naming the argument for None or
// anything else that is not a mora.Mesh.
MeshHandle MeshArgument(const MeshArg &mesh, const char *name);

// The mesh of an (N, 3) array of coordinates and an (M, 3) array of vertex
// indices (copies the binding made), built as the file readers build one:
// ValueError for indices outside the vertices, the faces refused or skipped
// said in warnings.
MeshHandle MeshOfArrays(const py::array_t<double> &vertices, const py::array_t<int64_t> &faces);

// The arrays the library reads are copies the binding makes with the GIL
// held: aligned, in C order, and seen by no other thread, so that another
// thread that rewrites the caller's array while the library runs without the
// GIL changes nothing the library reads. A copy that cannot be allocated
// raises MemoryError.
// An N x 3 array of numbers as float64.
py::array_t<double> PointRows(const ArrayArg &object, const char *name);
// An array of integers (ndim 1, or 2 with 3 columns) as int64.
py::array_t<int64_t> IntegerArray(const py::handle &object, const std::string &name, int ndim);
// One integer label per face of the mesh; the count is checked before the
// copy is made.
py::array_t<int64_t> LabelArray(const py::handle &object, const Mesh &mesh, const std::string &name);
// The labels grouped as a segment file of the same ids would group them
// (GroupFaceValues), with the value of every segment when asked for.
SegmentLabels GroupLabels(const py::array_t<int64_t> &labels, const MeshGraph &graph,
                          std::vector<int64_t> *values = nullptr);

// score and score_all: the measures named (None: every one; a name or a
// list of names of regionScore's options, or "all"), with the boundary
// F-score's tolerance as a fraction of the mesh's bounding-box diagonal.
MeasureSelection SelectedMeasures(const py::object &measures, double boundaryTolerance, const Mesh &mesh);
// Every pair i < j of the labelings, in pair order, scored as regionScore
// scores them. Each labeling is given with its argument name
// ("labels_pred", "labelings[2]").
std::vector<PairScores> ScoreLabelings(Mesh &mesh, const std::vector<std::pair<py::object, std::string>> &labelings,
                                       const MeasureSelection &measures);
// The values of the measures that ran, under the names of regionScore's
// result files' columns.
py::dict ScoreDict(const PairScores &scores);

// The arguments of the functions of mora.metrics: labels_true (the
// reference) and labels_pred, integer arrays of equal length, and
// sample_weight, None (every sample weighs 1) or as many finite numbers
// of at least 0; the labels grouped as GroupLabels groups them, with the
// weights as their areas.
struct Labellings {
  std::vector<double> weight;
  SegmentLabels truth, prediction;
  std::vector<int64_t> trueValues, predValues;
  // The prediction first: A is labels_pred, the reference B labels_true.
  SegmentationPair Pair() const { return SegmentationPair(weight, prediction, truth); }
};
Labellings ReadLabellings(const py::handle &labelsTrue, const py::handle &labelsPred, const py::handle &sampleWeight);
// The submodule mora.metrics, made by the first function put into it.
py::module_ MetricsModule(py::module_ &module);
// A named tuple type of mora.metrics (made once).
py::object ResultType(const char *name, const std::vector<const char *> &fields);
// Puts name(labels_true, labels_pred, *, sample_weight=None) into
// mora.metrics: compute(labellings) gives the result, with the GIL held.
template <class Compute>
void DefineMetric(py::module_ &module, const char *name, Compute compute, const char *doc)
{
  MetricsModule(module).def(
      name,
      [compute](const ArrayArg &labels_true, const ArrayArg &labels_pred, const ArrayArg &sample_weight) {
        return compute(ReadLabellings(labels_true.object, labels_pred.object, sample_weight.object));
      },
      py::arg("labels_true"), py::arg("labels_pred"), py::kw_only(), py::arg("sample_weight") = py::none(), doc);
}
// The value of one weighted table of the labellings (pred as A, true as
// B), computed with the GIL released.
template <class Measure>
auto OfTable(const Labellings &labellings, Measure measure)
{
  py::gil_scoped_release release;
  const SegmentationPair pair = labellings.Pair();
  return measure(pair.Areas());
}

// labels_pred (A) and labels_true (B), one per face of the mesh, grouped,
// with the distance of every vertex to each one's cut (made with the GIL
// released; MemoryError when the searches run out of memory).
struct LabelledCuts {
  const MeshGraph *graph;
  SegmentLabels A, B;
  std::vector<double> toCutOfA, toCutOfB;
};
LabelledCuts CutsOfLabels(Mesh &mesh, const ArrayArg &labelsTrue, const ArrayArg &labelsPred);

template <class T>
py::array_t<T> ToArray(const std::vector<T> &values)
{
  py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
  if (!values.empty()) std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

}  // namespace mora::python

// The arguments above reach the functions as passed, whatever they are.
namespace pybind11::detail {
template <class Tag>
struct type_caster<mora::python::Passed<Tag>> {
  PYBIND11_TYPE_CASTER(mora::python::Passed<Tag>, const_name(Tag::name));
  bool load(handle source, bool)
  {
    value.object = reinterpret_borrow<object>(source);
    return true;
  }
  static handle cast(const mora::python::Passed<Tag> &passed, return_value_policy, handle)
  {
    return passed.object.inc_ref();
  }
};
}  // namespace pybind11::detail
