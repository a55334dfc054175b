// mora.load_mesh(path): a mesh file read as the programs read it.
#include "Binding.h"

#include <cerrno>
#include <cstdio>

#include <mora/Report.h>

namespace mora::python {

namespace {

MeshHandle LoadMeshFile(const py::object &path_object)
{
  const std::string path = PathText(path_object);
  auto mesh = std::make_unique<R3Mesh>();
  int nfaces = 0, open_error = 0;
  CapturedReports reports;
  {
    py::gil_scoped_release release;
    FatalReportsThrow fatal;
    nfaces = mesh->LoadFile(path.c_str(), reports);
    if (nfaces == 0) {
      // Whether the file itself could not be opened decides the exception.
      if (FILE *file = std::fopen(path.c_str(), "rb")) std::fclose(file);
      else open_error = errno;
    }
  }
  std::string messages = reports.Messages();
  std::vector<std::string> warnings = reports.Warnings();
  if (nfaces == 0) {
    if (messages.empty()) messages = "No faces read from " + path;
    if (open_error) throw FileFailure{open_error, messages, path};
    throw InputFailure{messages};
  }
  // Reports of a file that was read all the same (text after the last face).
  if (!messages.empty()) warnings.insert(warnings.begin(), messages);
  Warn(warnings);
  return std::make_shared<Mesh>(std::move(mesh));
}

}  // namespace

MORA_BINDING(1, load_mesh)
{
  module.def("load_mesh", &LoadMeshFile, py::arg("path"),
             "Reads a mesh file (.off, .obj, .ply, .stl, .wrl, .ray, .cat, .ifs) as the programs do.");
}

}  // namespace mora::python
