// The Python module mora: meshes, segment files, the measures of
// regionScore, the statistics of regionStats and the transfer of regionTidy
// on numpy arrays, running the programs' own code. The library's reports are
// captured while it runs, so failures come back as Python exceptions with
// the programs' messages and nothing ends the interpreter; the GIL is
// released while the library computes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <mora/MeshReaders.h>
#include <mora/Parallel.h>
#include <mora/Report.h>
#include <mora/Segmentation.h>
#include <mora/SegmentationGroup.h>

#include "Measures.h"
#include "SegmentationTransfer.h"
#include "SeparateParts.h"
#include "StatsCommon.h"

using namespace mora;

namespace py = pybind11;

namespace {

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

// What the library said while a call ran, handed to Python as warnings once
// the GIL is held again.
void Warn(const std::vector<std::string> &texts)
{
  for (const std::string &text : texts)
    if (PyErr_WarnEx(PyExc_UserWarning, text.c_str(), 2) < 0) throw py::error_already_set();
}

std::string PathText(const py::object &path) { return py::str(py::module_::import("os").attr("fspath")(path)); }

// A mesh and the lock that keeps two calls from using it at once (the
// transfer writes into its faces, and what is derived from it is made on
// first use); the arrays handed out are made once.
struct Mesh {
  std::unique_ptr<R3Mesh> mesh;
  std::mutex lock;
  py::object vertices, faces;

  // What the measures read, made on first use (the lock held).
  const MeshScoreData &ScoreData()
  {
    if (!score_data) score_data = std::make_unique<MeshScoreData>(*mesh);
    return *score_data;
  }
  // The mesh with current edge lengths and face planes, which the
  // statistics only read.
  R3Mesh &Prepared()
  {
    if (!prepared) PrepareMesh(*mesh);
    prepared = true;
    return *mesh;
  }

private:
  std::unique_ptr<MeshScoreData> score_data;
  bool prepared = false;
};

using MeshHandle = std::shared_ptr<Mesh>;

template <class T>
py::array ReadOnly(py::array_t<T> array)
{
  array.attr("flags").attr("writeable") = false;
  return std::move(array);
}

py::object VertexArray(Mesh &m)
{
  if (!m.vertices) {
    const int n = m.mesh->vertices.NEntries();
    py::array_t<double> array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(3)});
    double *out = array.mutable_data();
    for (int i = 0; i < n; i++) {
      const R3Point &p = m.mesh->vertices.Kth(i)->position;
      out[3 * i] = p.x;
      out[3 * i + 1] = p.y;
      out[3 * i + 2] = p.z;
    }
    m.vertices = ReadOnly(array);
  }
  return m.vertices;
}

py::object FaceArray(Mesh &m)
{
  if (!m.faces) {
    const int n = m.mesh->faces.NEntries();
    py::array_t<int64_t> array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(3)});
    int64_t *out = array.mutable_data();
    for (int i = 0; i < n; i++)
      for (int k = 0; k < 3; k++) out[3 * i + k] = m.mesh->faces.Kth(i)->vertex[k]->id;
    m.faces = ReadOnly(array);
  }
  return m.faces;
}

char Kind(const py::array &array) { return array.dtype().kind(); }

// An N x 3 array of numbers as float64 / of integers as int64, C order.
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

// Builds the mesh as the readers do: vertices in order, then every triangle
// under the readers' rules (corners that are not three different vertices
// skip the face, a refused face is re-created on three new vertices).
MeshHandle MakeMesh(const py::object &vertex_object, const py::object &face_object)
{
  py::array_t<double> vertices = PointRows(vertex_object, "vertices");
  py::array_t<int64_t> faces = IntegerArray(face_object, "faces", 2);
  const py::ssize_t nvertices = vertices.shape(0), nfaces = faces.shape(0);
  if (nvertices > (1 << 29) || nfaces > (1 << 29)) throw InputFailure{"the mesh has too many vertices or faces"};
  const double *points = vertices.data();
  const int64_t *corners = faces.data();

  auto handle = std::make_shared<Mesh>();
  handle->mesh = std::make_unique<R3Mesh>();
  R3Mesh &mesh = *handle->mesh;
  int refused = 0, skipped = 0;
  std::string failure;
  std::vector<std::string> warnings;
  {
    py::gil_scoped_release release;
    ReportCapture capture;
    std::vector<int> ids(static_cast<size_t>(3 * nfaces));
    for (py::ssize_t k = 0; k < 3 * nfaces && failure.empty(); k++) {
      if (corners[k] < 0 || corners[k] >= nvertices)
        failure = "face " + std::to_string(k / 3) + " names vertex " + std::to_string(corners[k]) +
                  ", outside 0 .. " + std::to_string(nvertices - 1);
      ids[static_cast<size_t>(k)] = static_cast<int>(corners[k]);
    }
    if (failure.empty()) {
      mesh.vertices.Resize(static_cast<int>(nvertices));
      mesh.faces.Resize(static_cast<int>(nfaces));
      mesh.edges.Resize(static_cast<int>(nfaces + nfaces / 2));
      mesh.ReserveRecords(nvertices, nfaces + nfaces / 2, nfaces);
      for (py::ssize_t i = 0; i < nvertices; i++)
        mesh.NewVertex(R3Point(points[3 * i], points[3 * i + 1], points[3 * i + 2]));
      mesh.ReserveEdgeLists(ids.data(), ids.size());
      // Refused faces add vertices (and may move the array), so vertices are
      // looked up anew each time; the given indices stay valid.
      for (size_t t = 0; t < ids.size(); t += 3) {
        const int before = mesh.vertices.NEntries();
        if (!AddTriangle(mesh, mesh.vertices.Kth(ids[t]), mesh.vertices.Kth(ids[t + 1]), mesh.vertices.Kth(ids[t + 2])))
          skipped++;
        else if (mesh.vertices.NEntries() != before) refused++;
      }
      if (mesh.faces.NEntries() == 0) failure = "the mesh has no faces";
    }
    warnings = capture.Warnings();
  }
  if (!failure.empty()) throw InputFailure{failure};
  Warn(warnings);
  if (refused > 0)
    Warn({std::to_string(refused) + " faces were refused by the mesh (a third face on an edge, or a second one "
          "running along it the same way) and re-created on three new vertices each"});
  if (skipped > 0)
    Warn({std::to_string(skipped) + " faces whose corners are not three different vertices were skipped"});
  return handle;
}

MeshHandle LoadMeshFile(const py::object &path_object)
{
  const std::string path = PathText(path_object);
  auto handle = std::make_shared<Mesh>();
  handle->mesh = std::make_unique<R3Mesh>();
  int nfaces = 0, open_error = 0;
  std::string messages;
  std::vector<std::string> warnings;
  {
    py::gil_scoped_release release;
    ReportCapture capture;
    nfaces = handle->mesh->LoadFile(path.c_str());
    if (nfaces == 0) {
      // Whether the file itself could not be opened decides the exception.
      if (FILE *file = std::fopen(path.c_str(), "rb")) std::fclose(file);
      else open_error = errno;
    }
    messages = capture.Messages();
    warnings = capture.Warnings();
  }
  if (nfaces == 0) {
    if (messages.empty()) messages = "No faces read from " + path;
    if (open_error) throw FileFailure{open_error, messages, path};
    throw InputFailure{messages};
  }
  // Reports of a file that was read all the same (text after the last face).
  if (!messages.empty()) warnings.insert(warnings.begin(), messages);
  Warn(warnings);
  return handle;
}

// Labels renumbered 0 .. k-1 in order of first appearance, as the segments of
// a segmentation are ordered, so that any integer labels (negative, sparse,
// beyond the segment files' id range) group the faces as they say.
struct DenseLabels {
  std::vector<int> ids;
  std::vector<int64_t> labels;  // the label of each dense id
};

DenseLabels Densify(const int64_t *labels, size_t n)
{
  DenseLabels dense;
  dense.ids.resize(n);
  if (n == 0) return dense;
  int64_t low = labels[0], high = labels[0];
  for (size_t i = 1; i < n; i++) {
    if (labels[i] < low) low = labels[i];
    if (labels[i] > high) high = labels[i];
  }
  auto assign = [&](int &slot, size_t i) {
    if (slot < 0) {
      slot = static_cast<int>(dense.labels.size());
      dense.labels.push_back(labels[i]);
    }
    dense.ids[i] = slot;
  };
  // A direct table when the labels span little more than the faces; a hash
  // table otherwise. Both give the same numbering.
  if (static_cast<uint64_t>(high) - static_cast<uint64_t>(low) < 4 * static_cast<uint64_t>(n) + 1024) {
    std::vector<int> table(static_cast<size_t>(high - low) + 1, -1);
    for (size_t i = 0; i < n; i++) assign(table[static_cast<size_t>(labels[i] - low)], i);
  } else {
    std::unordered_map<int64_t, int> table;
    for (size_t i = 0; i < n; i++) assign(table.emplace(labels[i], -1).first->second, i);
  }
  return dense;
}

py::array_t<int64_t> LabelArray(const py::object &object, const Mesh &m, const char *name)
{
  py::array_t<int64_t> labels = IntegerArray(object, name, 1);
  const int nfaces = m.mesh->faces.NEntries();
  if (labels.shape(0) != nfaces)
    throw InputFailure{std::string(name) + " holds " + std::to_string(labels.shape(0)) + " labels for a mesh of " +
                       std::to_string(nfaces) + " faces"};
  return labels;
}

// The labels grouped as a segment file of the same ids would group them.
// Segment files hold at most 1,048,576 distinct ids (larger ones share the
// last segment); labels that would need more are refused rather than merged.
SegmentLabels Group(const py::array_t<int64_t> &labels, const std::vector<double> &face_area)
{
  DenseLabels dense = Densify(labels.data(), static_cast<size_t>(labels.shape(0)));
  if (dense.labels.size() > static_cast<size_t>(MAX_SEGMENT_ID) + 1)
    throw InputFailure{"labels hold " + std::to_string(dense.labels.size()) + " distinct values, more than the " +
                       std::to_string(MAX_SEGMENT_ID + 1) + " segments a segmentation can have"};
  return MakeSegmentLabels(face_area, dense.ids);
}

struct Scores {
  ConsistencyError ce;
  HammingDistance hd;
  double ri = 0, cd = 0;
};

py::dict ScoreDict(const Scores &s)
{
  py::dict d;
  d["GCE"] = s.ce.GCE;
  d["LCE"] = s.ce.LCE;
  d["GCE_area"] = s.ce.GCEa;
  d["LCE_area"] = s.ce.LCEa;
  d["HD"] = s.hd.HammingDistance;
  d["HD_missing"] = s.hd.MissingRate;
  d["HD_false_alarm"] = s.hd.FalseAlarmRate;
  d["RI"] = s.ri;
  d["CD"] = s.cd;
  return d;
}

// Every pair i < j of the labelings, in pair order, scored as regionScore
// scores it: each labeling is grouped and its cut's distances found once, on
// all threads, then the pairs are scored on all threads.
std::vector<std::pair<std::pair<int, int>, Scores>> ScoreGroup(Mesh &m, const std::vector<py::object> &label_objects)
{
  std::vector<py::array_t<int64_t>> arrays;
  for (size_t k = 0; k < label_objects.size(); k++)
    arrays.push_back(LabelArray(label_objects[k], m, ("labels " + std::to_string(k)).c_str()));
  std::vector<std::pair<std::pair<int, int>, Scores>> results;
  for (size_t i = 0; i < arrays.size(); i++)
    for (size_t j = i + 1; j < arrays.size(); j++) results.push_back({{static_cast<int>(i), static_cast<int>(j)}, {}});

  py::gil_scoped_release release;
  std::lock_guard<std::mutex> hold(m.lock);
  ReportCapture capture;
  const MeshScoreData &data = m.ScoreData();
  const int n = static_cast<int>(arrays.size());
  std::vector<SegmentLabels> groups(n);
  std::vector<std::vector<double>> to_cut(n);
  ParallelFor(n, [&](int k) {
    groups[k] = Group(arrays[k], data.faceArea);
    if (!ComputeDistancesToCut(data, groups[k], to_cut[k])) throw std::bad_alloc();
  });
  ParallelFor(static_cast<int>(results.size()), [&](int p) {
    const int i = results[p].first.first, j = results[p].first.second;
    SegmentationPair pair(data, groups[i], groups[j]);
    Scores &s = results[p].second;
    s.ce = ComputeConsistencyError(pair);
    s.hd = ComputeHammingDistance(pair);
    s.ri = ComputeRandIndex(pair).value;
    s.cd = ComputeCutDiscrepancy(data, to_cut[i], to_cut[j]).value;
  });
  return results;
}

py::dict ScorePair(const MeshHandle &m, const py::object &a, const py::object &b)
{
  return ScoreDict(ScoreGroup(*m, {a, b}).front().second);
}

py::dict ScoreAll(const MeshHandle &m, const py::iterable &label_list)
{
  std::vector<py::object> objects;
  for (py::handle item : label_list) objects.push_back(py::reinterpret_borrow<py::object>(item));
  py::dict out;
  for (const auto &entry : ScoreGroup(*m, objects))
    out[py::make_tuple(entry.first.first, entry.first.second)] = ScoreDict(entry.second);
  return out;
}

template <class T>
py::array_t<T> ToArray(const std::vector<T> &values)
{
  py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
  if (!values.empty()) std::memcpy(array.mutable_data(), values.data(), values.size() * sizeof(T));
  return array;
}

py::dict SegmentStats(const MeshHandle &m, const py::object &label_object)
{
  py::array_t<int64_t> labels = LabelArray(label_object, *m, "labels");
  AreaShares areas;
  std::vector<double> lengths, length_ratios, on_cut, not_on_cut;
  int nsegments = 0, nontrivial = 0;
  {
    py::gil_scoped_release release;
    std::lock_guard<std::mutex> hold(m->lock);
    ReportCapture capture;
    R3Mesh &mesh = m->Prepared();
    const SegmentLabels segmentation = Group(labels, m->ScoreData().faceArea);
    areas = ComputeAreaShares(segmentation);
    nsegments = segmentation.NSegments();
    for (unsigned char trivial : MarkTrivialSegments(segmentation)) nontrivial += !trivial;
    ComputeCutLengths(mesh, segmentation, 0, mesh.MeanCentroidDistance(), lengths, length_ratios);
    const std::vector<unsigned char> classes = ClassifyEdges(EdgeEndsOf(mesh), segmentation);
    for (int k = 0; k < mesh.edges.NEntries(); k++) {
      if (classes[k] == EDGE_ON_CUT) on_cut.push_back(DihedralAngle(mesh.edges.Kth(k)));
      else if (classes[k] == EDGE_NOT_ON_CUT) not_on_cut.push_back(DihedralAngle(mesh.edges.Kth(k)));
    }
  }
  py::dict d;
  d["area"] = ToArray(areas.shares);
  d["areaRatio"] = ToArray(areas.ratios);
  d["nseg"] = py::make_tuple(nsegments, nontrivial);
  d["length"] = ToArray(lengths);
  d["lengthRatio"] = ToArray(length_ratios);
  d["angleOnCut"] = ToArray(on_cut);
  d["angleNotOnCut"] = ToArray(not_on_cut);
  return d;
}

py::array_t<int64_t> Transfer(const MeshHandle &source, const py::object &label_object, const MeshHandle &target,
                              bool split_parts)
{
  py::array_t<int64_t> labels = LabelArray(label_object, *source, "labels");
  std::vector<int64_t> result(static_cast<size_t>(target->mesh->faces.NEntries()));
  std::vector<std::string> messages;
  {
    py::gil_scoped_release release;
    // One lock when both are the same mesh.
    std::unique_lock<std::mutex> hold_source(source->lock), hold_target;
    if (target != source) hold_target = std::unique_lock<std::mutex>(target->lock);
    ReportCapture capture;
    DenseLabels dense = Densify(labels.data(), static_cast<size_t>(labels.shape(0)));
    R3Mesh &from = *source->mesh, &to = *target->mesh;
    for (int i = 0; i < from.faces.NEntries(); i++) from.faces.Kth(i)->segment = dense.ids[static_cast<size_t>(i)];
    TransferSegmentation(&to, &from);
    if (split_parts && !SeparateParts(&to)) throw std::bad_alloc();
    for (int i = 0; i < to.faces.NEntries(); i++) {
      const int id = to.faces.Kth(i)->segment;
      // Without the split the labels come back as given; -1 marks a face
      // too far from every source face.
      result[static_cast<size_t>(i)] = (split_parts || id < 0) ? id : dense.labels[static_cast<size_t>(id)];
    }
    messages = capture.Warnings();
    if (!capture.Messages().empty()) messages.insert(messages.begin(), capture.Messages());
  }
  Warn(messages);
  return ToArray(result);
}

py::array_t<int64_t> ReadSegmentation(const py::object &path_object, const MeshHandle &m)
{
  const std::string path = PathText(path_object);
  const int nfaces = m->mesh->faces.NEntries();
  // A mesh made from arrays has no file name.
  const std::string mesh_name = m->mesh->name[0] ? m->mesh->name : "made from arrays";
  std::vector<int> ids;
  SegmentIdsRead read;
  bool read_well = false;
  int error = 0;
  std::string messages;
  std::vector<std::string> warnings;
  {
    py::gil_scoped_release release;
    ReportCapture capture;
    read = ReadSegmentIdList(path.c_str(), nfaces, ids);
    error = errno;
    // The loaders' messages and warnings for the same read.
    read_well = ReportSegmentIdsRead(read, mesh_name.c_str(), path.c_str(), nfaces);
    messages = capture.Messages();
    warnings = capture.Warnings();
  }
  if (read.status == SegmentIdsRead::CANNOT_OPEN) throw FileFailure{error ? error : ENOENT, messages, path};
  if (!read_well) throw InputFailure{messages};
  Warn(warnings);
  return ToArray(std::vector<int64_t>(ids.begin(), ids.end()));
}

}  // namespace

PYBIND11_MODULE(mora, module)
{
  module.doc() = "Per-face segmentations of triangle meshes: the measures, statistics and transfer of MORA.";

  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      if (thrown) std::rethrow_exception(thrown);
    } catch (const FileFailure &failure) {
      py::object error = py::module_::import("builtins")
                             .attr("OSError")(failure.error, failure.message, failure.path);
      PyErr_SetObject(reinterpret_cast<PyObject *>(Py_TYPE(error.ptr())), error.ptr());
    } catch (const InputFailure &failure) {
      PyErr_SetString(PyExc_ValueError, failure.message.c_str());
    }
  });

  py::class_<Mesh, MeshHandle>(module, "Mesh",
                               "A triangle mesh. Mesh(vertices, faces) takes an (N, 3) array of coordinates and an "
                               "(M, 3) array of vertex indices and builds the mesh as the file readers do.")
      .def(py::init(&MakeMesh), py::arg("vertices"), py::arg("faces"))
      .def_property_readonly("vertices", [](Mesh &m) { return VertexArray(m); },
                             "(N, 3) float64 vertex positions, read-only; refused faces add vertices at the end")
      .def_property_readonly("faces", [](Mesh &m) { return FaceArray(m); },
                             "(M, 3) int64 corner indices of the faces in face order, read-only")
      .def("__repr__", [](const Mesh &m) {
        return "<mora.Mesh " + std::to_string(m.mesh->vertices.NEntries()) + " vertices, " +
               std::to_string(m.mesh->faces.NEntries()) + " faces>";
      });

  module.def("load_mesh", &LoadMeshFile, py::arg("path"),
             "Reads a mesh file (.off, .obj, .ply, .stl, .wrl, .ray, .cat, .ifs) as the programs do.");
  module.def("read_segmentation", &ReadSegmentation, py::arg("path"), py::arg("mesh"),
             "Reads one segment id per face of mesh from a segment file; an int64 array.");
  module.def("score", &ScorePair, py::arg("mesh"), py::arg("labels_a"), py::arg("labels_b"),
             "The measures of regionScore for two labelings of the faces: a dict with GCE, LCE, GCE_area, LCE_area, "
             "HD, HD_missing, HD_false_alarm, RI and CD.");
  module.def("score_all", &ScoreAll, py::arg("mesh"), py::arg("labelings"),
             "score for every pair i < j of the labelings: a dict from (i, j) to score's dict, in pair order.");
  module.def("segment_stats", &SegmentStats, py::arg("mesh"), py::arg("labels"),
             "The values regionStats writes for one labeling, keyed by its file extensions: area, areaRatio, "
             "nseg (segments, non-trivial segments), length, lengthRatio, angleOnCut, angleNotOnCut.");
  module.def("transfer", &Transfer, py::arg("source_mesh"), py::arg("labels"), py::arg("target_mesh"),
             py::arg("split_parts") = true,
             "Carries the labels of source_mesh's faces to target_mesh by closest faces, as regionTidy does; with "
             "split_parts the target's segments are split into edge-connected pieces and numbered 0 .. k-1.");
}
