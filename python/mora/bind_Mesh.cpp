// mora.Mesh(vertices, faces): a mesh from an (N, 3) array of coordinates and
// an (M, 3) array of vertex indices, built as the file readers build one.
#include "Binding.h"

#include <mora/MeshFromArrays.h>
#include <mora/Report.h>

namespace mora::python {

namespace {

MeshHandle MakeMesh(const py::object &vertex_object, const py::object &face_object)
{
  py::array_t<double> vertices = PointRows(vertex_object, "vertices");
  py::array_t<int64_t> faces = IntegerArray(face_object, "faces", 2);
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

template <class T>
py::array ReadOnly(py::array_t<T> array)
{
  array.attr("flags").attr("writeable") = false;
  return std::move(array);
}

py::object VertexArray(Mesh &m)
{
  if (!m.vertices) {
    const R3Mesh &mesh = m.Records();
    const int n = mesh.vertices.NEntries();
    py::array_t<double> array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(3)});
    double *out = array.mutable_data();
    for (int i = 0; i < n; i++) {
      const R3Point &p = mesh.vertices.Kth(i)->position;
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
    const R3Mesh &mesh = m.Records();
    const int n = mesh.faces.NEntries();
    py::array_t<int64_t> array({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(3)});
    int64_t *out = array.mutable_data();
    for (int i = 0; i < n; i++)
      for (int k = 0; k < 3; k++) out[3 * i + k] = mesh.faces.Kth(i)->vertex[k]->id;
    m.faces = ReadOnly(array);
  }
  return m.faces;
}

py::object FaceAreaArray(Mesh &m)
{
  if (!m.faceAreas) {
    const MeshGraph *graph;
    {
      py::gil_scoped_release release;
      graph = &m.Graph();
    }
    m.faceAreas = ReadOnly(ToArray(graph->faceArea));
  }
  return m.faceAreas;
}

}  // namespace

MORA_BINDING(0, Mesh)
{
  py::class_<Mesh, MeshHandle>(module, "Mesh",
                               "A triangle mesh. Mesh(vertices, faces) takes an (N, 3) array of coordinates and an "
                               "(M, 3) array of vertex indices and builds the mesh as the file readers do.")
      .def(py::init(&MakeMesh), py::arg("vertices"), py::arg("faces"))
      .def_property_readonly("vertices", &VertexArray,
                             "(N, 3) float64 vertex positions, read-only; refused faces add vertices at the end")
      .def_property_readonly("faces", &FaceArray, "(M, 3) int64 corner indices of the faces in face order, read-only")
      .def_property_readonly("face_areas", &FaceAreaArray,
                             "(M,) float64 area of every face in face order, read-only: the weights of the _area "
                             "measures (mora.metrics' sample_weight; the pair-counting rand_score, "
                             "adjusted_rand_score and fowlkes_mallows_score take weights as frequencies, so "
                             "score's ARI_area and FMI_area are theirs with face_areas / face_areas.mean())")
      .def("__repr__", [](const Mesh &m) {
        return "<mora.Mesh " + std::to_string(m.Records().vertices.NEntries()) + " vertices, " +
               std::to_string(m.Records().faces.NEntries()) + " faces>";
      });
}

}  // namespace mora::python
