// mesh.to_meshio(): the mesh as a meshio.Mesh of one block of triangles.
#include "Binding.h"

namespace mora::python {

namespace {

// Hands copies of the mesh's vertices and faces to meshio's Mesh constructor, importing meshio
// only when the method is called, so the binding itself does not need it.
py::object ToMeshio(const py::object &self)
{
  py::module_ meshio;
  try {
    meshio = py::module_::import("meshio");
  } catch (py::error_already_set &error) {
    // Only a failed import is reworded; any other error raised while meshio loads passes through.
    if (!error.matches(PyExc_ImportError)) throw;
    throw py::import_error("Mesh.to_meshio needs the Python package meshio (Debian: python3-meshio)");
  }
  // numpy.array copies by default, so changes to the meshio mesh do not reach this one.
  py::object vertices = py::module_::import("numpy").attr("array")(self.attr("vertices"));
  py::object faces = py::module_::import("numpy").attr("array")(self.attr("faces"));
  py::list cells;
  cells.append(py::make_tuple("triangle", faces));
  return meshio.attr("Mesh")(vertices, cells);
}

}  // namespace

MORA_BINDING(1, to_meshio)
{
  // The class is looked up in the module, so Mesh must be registered before this binding runs.
  py::reinterpret_borrow<py::class_<Mesh, MeshHandle>>(module.attr("Mesh"))
      .def("to_meshio", &ToMeshio,
           "The mesh as a meshio.Mesh: its vertices (float64) and one block of triangles in face order, for "
           "meshio.write to any format it writes; Mesh.from_meshio of it gives this mesh again.");
}

}  // namespace mora::python
