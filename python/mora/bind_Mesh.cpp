// mora.Mesh(vertices, faces): a mesh from an (N, 3) array of coordinates and
// an (M, 3) array of vertex indices, built as the file readers build one.
#include "Binding.h"

namespace mora::python {

namespace {

MeshHandle MakeMesh(const ArrayArg &vertex_object, const ArrayArg &face_object)
{
  return MeshOfArrays(PointRows(vertex_object, "vertices"), IntegerArray(face_object.object, "faces", 2));
}

// A new read-only view of the given shape of the values kept in memory,
// made by fill on first use. The view's base is the capsule, not an array:
// numpy lets no one set such a view writeable again, so no caller can
// change what the next call hands out.
template <class T, class Fill>
py::array ReadOnlyView(py::capsule &memory, const std::vector<py::ssize_t> &shape, Fill fill)
{
  if (!memory) {
    size_t size = 1;
    for (py::ssize_t extent : shape) size *= static_cast<size_t>(extent);
    auto values = std::make_unique<std::vector<T>>(size);
    fill(values->data());
    memory = py::capsule(values.get(), [](void *kept) { delete static_cast<std::vector<T> *>(kept); });
    values.release();
  }
  const T *data = static_cast<std::vector<T> *>(memory.get_pointer())->data();
  py::array_t<T> view(shape, data, memory);
  view.attr("flags").attr("writeable") = false;
  return std::move(view);
}

py::array VertexArray(Mesh &m)
{
  const R3Mesh &mesh = m.Records();
  return ReadOnlyView<double>(m.vertices, {mesh.vertices.NEntries(), 3}, [&](double *out) {
    for (int i = 0; i < mesh.vertices.NEntries(); i++) {
      const R3Point &p = mesh.vertices.Kth(i)->position;
      out[3 * i] = p.x;
      out[3 * i + 1] = p.y;
      out[3 * i + 2] = p.z;
    }
  });
}

py::array FaceArray(Mesh &m)
{
  const R3Mesh &mesh = m.Records();
  return ReadOnlyView<int64_t>(m.faces, {mesh.faces.NEntries(), 3}, [&](int64_t *out) {
    for (int i = 0; i < mesh.faces.NEntries(); i++)
      for (int k = 0; k < 3; k++) out[3 * i + k] = mesh.faces.Kth(i)->vertex[k]->id;
  });
}

py::array FaceAreaArray(Mesh &m)
{
  const MeshGraph *graph;
  {
    // The graph may be in the making by another thread.
    py::gil_scoped_release release;
    graph = &m.Graph();
  }
  return ReadOnlyView<double>(m.faceAreas, {static_cast<py::ssize_t>(graph->faceArea.size())}, [&](double *out) {
    std::copy(graph->faceArea.begin(), graph->faceArea.end(), out);
  });
}

}  // namespace

MORA_BINDING(0, Mesh)
{
  py::class_<Mesh, MeshHandle>(module, "Mesh",
                               "A triangle mesh. Mesh(vertices, faces) takes an (N, 3) array of coordinates and an "
                               "(M, 3) array of vertex indices and builds the mesh as the file readers do; the "
                               "arrays are copied, so changing them afterwards changes nothing.")
      .def(py::init(&MakeMesh), py::arg("vertices"), py::arg("faces"))
      .def_property_readonly("vertices", &VertexArray,
                             "(N, 3) float64 vertex positions, a new read-only array at each access; refused faces "
                             "add vertices at the end")
      .def_property_readonly("faces", &FaceArray,
                             "(M, 3) int64 corner indices of the faces in face order, a new read-only array at each "
                             "access")
      .def_property_readonly("face_areas", &FaceAreaArray,
                             "(M,) float64 area of every face in face order, a new read-only array at each access: "
                             "the weights of the _area measures (mora.metrics' sample_weight; the pair-counting "
                             "rand_score, adjusted_rand_score and fowlkes_mallows_score take weights as "
                             "frequencies, so score's ARI_area and FMI_area are theirs with face_areas / "
                             "face_areas.mean())")
      .def("__repr__", [](const Mesh &m) {
        return "<mora.Mesh " + std::to_string(m.Records().vertices.NEntries()) + " vertices, " +
               std::to_string(m.Records().faces.NEntries()) + " faces>";
      });
}

}  // namespace mora::python
