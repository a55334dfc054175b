/*
 * Carries calls from Python to the library and results back. Arguments are checked and numpy
 * arrays copied while the GIL is held; the library then works on the copies with the GIL released,
 * and the reports it gathered become Python warnings once the GIL is held again. Refused arguments
 * are thrown as InputFailure or a Python TypeError whose text names the argument. Functions that
 * fill the Python module are registered in a shared list, which DefineBindings later runs through.
 * A Mesh builds its graph and search tree at first use and keeps them for later calls.
 */
#include "Binding.h"

#include <algorithm>
#include <cmath>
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

// A local static is made on first use, so a Binding constructed during static initialization finds
// the list ready, whatever the order in which source files are initialized.
std::vector<Registered> &Registry()
{
  static std::vector<Registered> registry;
  return registry;
}

char Kind(const py::array &array) { return array.dtype().kind(); }

}  // namespace

// Only records the function; it runs when DefineBindings passes it the module.
Binding::Binding(int rank, const char *name, BindFunction bind) { Registry().push_back({rank, name, bind}); }

void DefineBindings(py::module_ &module)
{
  // Registration order across source files is not fixed, so a copy is sorted by rank, then name:
  // (0, "b") runs before (1, "a"). A binding that needs another one made first must sort after it.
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
  // The decoder returns a new reference, so it is taken over; borrowing would add a count that is
  // never dropped.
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
    // fspath raises TypeError for an object that is no path; that error is replaced by one naming
    // the argument, while exceptions of other types go through unchanged.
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

// Messages come first, split into lines with blank ones dropped: "a\n\nb" gives "a" and "b". The
// warnings follow, each kept as one text.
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

// Needs the GIL. Equal texts are issued once, in order of first appearance. A warning filter set
// to raise turns a warning into an exception, which leaves here at once and drops the texts after
// it.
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

// call_once makes threads that arrive together with the GIL released wait for a single build. If
// the build throws, the flag stays unset and the next call tries again. The reference is valid as
// long as this Mesh.
const MeshGraph &Mesh::Graph()
{
  std::call_once(graphMade, [this] { graph = std::make_unique<MeshGraph>(*mesh); });
  return *graph;
}

// Has a flag of its own, so a caller that needs only the tree does not pay for the graph. The tree
// gets a bare pointer to the mesh, which this object owns.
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
  // numpy would turn None into an array holding one object, so it is refused before the
  // conversion.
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
  // copy=True makes numpy copy even when type and layout already fit. Otherwise the result could
  // be the caller's own array, which another Python thread might change while the library reads it
  // without the GIL.
  py::object copy = py::module_::import("numpy").attr("array")(array, py::arg("dtype") = py::dtype::of<T>(),
                                                              py::arg("order") = "C", py::arg("copy") = true);
  return py::reinterpret_borrow<py::array_t<T>>(copy);
}

}  // namespace

// Expects rows of three in C order, as PointRows and IntegerArray with ndim 2 give them, since the
// library gets only bare pointers and row counts. Without a mesh the gathered messages become the
// error text; warnings are issued only for a mesh that was made.
MeshHandle MeshOfArrays(const py::array_t<double> &vertices, const py::array_t<int64_t> &faces)
{
  CapturedReports reports;
  std::unique_ptr<R3Mesh> mesh;
  {
    // The block ends before Warn, which calls Python and needs the GIL back.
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
  // Shape (0, 3) passes, but [] does not: numpy gives it one dimension.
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
  // An empty array holds no value that is not an integer (numpy makes [] a
  // float64 array).
  if (kind != 'i' && kind != 'u' && array.size() != 0)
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
  // Grouping pairs each label with the area of its face, so the counts must agree; checking first
  // spares the copy.
  if (labels.shape(0) != nfaces)
    throw InputFailure{name + " holds " + std::to_string(labels.shape(0)) + " labels for a mesh of " +
                       std::to_string(nfaces) + " faces"};
  return PrivateCopy<int64_t>(labels);
}

// Takes the array by reference and reads only its data and length, so it can run in several
// threads without the GIL. A null values pointer discards the vector that GroupFaceValues fills.
SegmentLabels GroupLabels(const py::array_t<int64_t> &labels, const MeshGraph &graph, std::vector<int64_t> *values)
{
  std::vector<int64_t> kept;
  SegmentLabels grouped = GroupFaceValues(graph.faceArea, labels.data(), static_cast<size_t>(labels.shape(0)), kept);
  if (values) *values = std::move(kept);
  return grouped;
}

MeasureSelection SelectedMeasures(const py::object &measures, double boundaryTolerance, const Mesh &mesh)
{
  // NaN compares false with 0, so only isfinite stops it.
  if (!std::isfinite(boundaryTolerance) || boundaryTolerance < 0)
    throw InputFailure{"bf_tol must be a finite number of at least 0"};
  // The tolerance arrives as a share of the bounding box diagonal: 0.01 on a mesh with diagonal 5
  // gives a distance of 0.05.
  const double tolerance = boundaryTolerance * BoundingBoxDiagonal(mesh.Records());
  if (measures.is_none()) return MeasureSelection::All(tolerance);
  std::vector<std::string> names;
  // A str is itself iterable, so without this case "RI" would be read as the names "R" and "I".
  if (py::isinstance<py::str>(measures)) {
    names.push_back(measures.cast<std::string>());
  } else {
    py::iterator items;
    try {
      items = py::iter(measures);
    } catch (py::error_already_set &error) {
      if (!error.matches(PyExc_TypeError)) throw;
      throw py::type_error("measures must be a str or an iterable of str, not " + TypeName(measures));
    }
    for (py::handle item : items) {
      if (!py::isinstance<py::str>(item))
        throw py::type_error("measures[" + std::to_string(names.size()) + "] must be a str, not " + TypeName(item));
      names.push_back(item.cast<std::string>());
    }
  }
  if (names.empty()) throw InputFailure{"measures names no measure"};
  MeasureSelection selection = MeasureSelection::None();
  selection.boundaryTolerance = tolerance;
  for (const std::string &name : names) {
    if (name == "all") {
      // Replaces the whole selection, so the tolerance has to be passed again; names after "all"
      // are still checked.
      selection = MeasureSelection::All(tolerance);
    } else if (!SelectMeasure(selection, name)) {
      std::string known;
      for (const MeasureName &measure : MeasureNames()) known += std::string(measure.name) + ", ";
      throw InputFailure{"measures: no measure '" + name + "' (choose from " + known + "all)"};
    }
  }
  return selection;
}

std::vector<PairScores> ScoreLabelings(Mesh &mesh, const std::vector<std::pair<py::object, std::string>> &labelings,
                                       const MeasureSelection &measures)
{
  std::vector<py::array_t<int64_t>> arrays;
  // The copies are made here because numpy needs the GIL; a labelling that does not fit stops the
  // call before any scoring.
  for (const auto &[labels, name] : labelings) arrays.push_back(LabelArray(labels, mesh, name));

  // Only the cut discrepancy warns, naming the labelings as the caller did.
  CapturedReports reports;
  std::vector<PairScores> pairs;
  {
    py::gil_scoped_release release;
    FatalReportsThrow fatal;
    const MeshGraph &graph = mesh.Graph();
    std::vector<SegmentLabels> groups(arrays.size());
    // The semantic scores compare the labels' own values.
    std::vector<std::vector<int64_t>> values(arrays.size());
    // Both vectors have their full size already, so each task writes only its own elements and no
    // lock is needed.
    ParallelFor(static_cast<int>(arrays.size()), [&](int k) { groups[k] = GroupLabels(arrays[k], graph, &values[k]); });
    pairs = ScorePairs(graph, groups, measures, false, &values);
    for (const PairScores &scores : pairs) {
      // A failed cut discrepancy fails the whole call, with no partial scores; pybind11 turns
      // bad_alloc into a MemoryError.
      if (scores.cdFailed) throw std::bad_alloc();
      if (scores.cd)
        ReportCutDiscrepancyWarnings(reports, *scores.cd, labelings[scores.first].second,
                                     labelings[scores.second].second);
    }
  }
  Warn(CapturedWarnings(reports));
  return pairs;
}

// A measure that was not computed leaves its keys out altogether, so a caller has to test for a
// key and not for an empty value.
py::dict ScoreDict(const PairScores &s)
{
  py::dict d;
  if (s.ce) {
    d["GCE"] = s.ce->GCE;
    d["LCE"] = s.ce->LCE;
    d["GCE_area"] = s.ce->GCEa;
    d["LCE_area"] = s.ce->LCEa;
  }
  if (s.hd) {
    d["HD"] = s.hd->HammingDistance;
    d["HD_missing"] = s.hd->MissingRate;
    d["HD_false_alarm"] = s.hd->FalseAlarmRate;
  }
  if (s.ri) d["RI"] = s.ri->value;
  if (s.cd) d["CD"] = s.cd->value;
  if (s.ari) {
    d["ARI"] = s.ari->ARI;
    d["ARI_area"] = s.ari->ARI_area;
  }
  if (s.vi) {
    d["VI"] = s.vi->count.VI;
    d["H_A_given_B"] = s.vi->count.H_A_given_B;
    d["H_B_given_A"] = s.vi->count.H_B_given_A;
    d["VI_area"] = s.vi->area.VI;
    d["H_A_given_B_area"] = s.vi->area.H_A_given_B;
    d["H_B_given_A_area"] = s.vi->area.H_B_given_A;
  }
  if (s.nmi) {
    d["NMI"] = s.nmi->NMI;
    d["NMI_area"] = s.nmi->NMI_area;
  }
  if (s.fmi) {
    d["FMI"] = s.fmi->FMI;
    d["FMI_area"] = s.fmi->FMI_area;
  }
  if (s.iou) {
    d["IoU_best"] = s.iou->IoU_best;
    d["IoU_best_area"] = s.iou->IoU_best_area;
    d["IoU_matched"] = s.iou->IoU_matched;
    d["IoU_matched_area"] = s.iou->IoU_matched_area;
  }
  if (s.semantic) {
    d["mIoU"] = s.semantic->mIoU;
    d["mIoU_area"] = s.semantic->mIoU_area;
    d["accuracy"] = s.semantic->accuracy;
    d["accuracy_area"] = s.semantic->accuracy_area;
  }
  if (s.bf) {
    d["BF_precision"] = s.bf->BF_precision;
    d["BF_recall"] = s.bf->BF_recall;
    d["BF"] = s.bf->BF;
  }
  return d;
}

// Both labellings are grouped over the same weights, which take the place that face areas have for
// a mesh; without weights each sample counts 1.
Labellings ReadLabellings(const py::handle &labelsTrue, const py::handle &labelsPred, const py::handle &sampleWeight)
{
  py::array_t<int64_t> truth = IntegerArray(labelsTrue, "labels_true", 1);
  py::array_t<int64_t> prediction = IntegerArray(labelsPred, "labels_pred", 1);
  const py::ssize_t n = truth.shape(0);
  if (prediction.shape(0) != n)
    throw InputFailure{"labels_true and labels_pred differ in length: " + std::to_string(n) + " and " +
                       std::to_string(prediction.shape(0))};
  Labellings labellings;
  if (sampleWeight.is_none()) {
    labellings.weight.assign(static_cast<size_t>(n), 1.0);
  } else {
    py::array array = AsArray(sampleWeight, "sample_weight", "real numbers");
    if (Kind(array) != 'f' && Kind(array) != 'i' && Kind(array) != 'u')
      throw InputFailure{"sample_weight must be an array of real numbers"};
    if (array.ndim() != 1 || array.shape(0) != n)
      throw InputFailure{"sample_weight must hold one weight per label (" + std::to_string(n) + ")"};
    const py::array_t<double> weights = PrivateCopy<double>(array);
    labellings.weight.assign(weights.data(), weights.data() + n);
    for (double weight : labellings.weight)
      if (!std::isfinite(weight) || weight < 0)
        throw InputFailure{"sample_weight must hold finite numbers of at least 0"};
  }
  // Declared after the arrays, so it is destroyed before them and the GIL is held again when they
  // drop their Python references. No Python call may follow this line.
  py::gil_scoped_release release;
  // Any int64 values, as many distinct ones as there are samples.
  labellings.truth =
      GroupFaceValues(labellings.weight, truth.data(), static_cast<size_t>(n), labellings.trueValues);
  labellings.prediction =
      GroupFaceValues(labellings.weight, prediction.data(), static_cast<size_t>(n), labellings.predValues);
  return labellings;
}

py::module_ MetricsModule(py::module_ &module)
{
  if (py::hasattr(module, "metrics")) return module.attr("metrics").cast<py::module_>();
  py::module_ metrics = module.def_submodule(
      "metrics",
      "Measures of two labellings of the same samples (faces, points, pixels), in the shape of scikit-learn's "
      "clustering metrics: f(labels_true, labels_pred, *, sample_weight=None), labels_true the reference. "
      "Integer weights count as that many copies of a sample (0 as none: a segment whose samples all weigh 0 "
      "is absent). boundary_f and cut_discrepancy take the mesh first.");
  // So that "import mora.metrics" finds it.
  py::module_::import("sys").attr("modules")["mora.metrics"] = metrics;
  return metrics;
}

py::object ResultType(const char *name, const std::vector<const char *> &fields)
{
  // Found through the sys.modules entry that MetricsModule makes, so that function must have run
  // first.
  py::module_ metrics = py::module_::import("mora.metrics");
  // The first call for a name fixes the type; fields passed later under the same name are ignored.
  if (py::hasattr(metrics, name)) return metrics.attr(name);
  py::list names;
  for (const char *field : fields) names.append(field);
  py::object type = py::module_::import("collections").attr("namedtuple")(name, names);
  // pickle looks a class up by module and name, so it needs both this and the attribute set on the
  // next line.
  type.attr("__module__") = "mora.metrics";
  metrics.attr(name) = type;
  return type;
}

LabelledCuts CutsOfLabels(Mesh &mesh, const ArrayArg &labelsTrue, const ArrayArg &labelsPred)
{
  py::array_t<int64_t> truth = LabelArray(labelsTrue.object, mesh, "labels_true");
  py::array_t<int64_t> prediction = LabelArray(labelsPred.object, mesh, "labels_pred");
  py::gil_scoped_release release;
  FatalReportsThrow fatal;
  LabelledCuts cuts;
  // Points to the graph the mesh owns, so the mesh must outlive the returned cuts.
  cuts.graph = &mesh.Graph();
  // A is the prediction and B the reference, the reverse of the argument order; toCutOfA and
  // toCutOfB follow the same naming.
  cuts.A = GroupLabels(prediction, *cuts.graph);
  cuts.B = GroupLabels(truth, *cuts.graph);
  if (!ComputeDistancesToCut(*cuts.graph, cuts.A, cuts.toCutOfA) ||
      !ComputeDistancesToCut(*cuts.graph, cuts.B, cuts.toCutOfB))
    throw std::bad_alloc();
  return cuts;
}

}  // namespace mora::python
