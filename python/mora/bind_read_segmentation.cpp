// mora.read_segmentation(path, mesh): the segment ids of a segment file, one
// per face of the mesh, read as the programs read them.
#include "Binding.h"

#include <cerrno>

#include <mora/Report.h>
#include <mora/Segmentation.h>

namespace mora::python {

namespace {

py::array_t<int64_t> ReadSegmentation(const py::object &path_object, const MeshHandle &m)
{
  const std::string path = PathText(path_object);
  const R3Mesh &mesh = m->Records();
  const int nfaces = mesh.faces.NEntries();
  // A mesh made from arrays has no file name.
  const std::string mesh_name = mesh.name[0] ? mesh.name : "made from arrays";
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

MORA_BINDING(1, read_segmentation)
{
  module.def("read_segmentation", &ReadSegmentation, py::arg("path"), py::arg("mesh").none(false),
             "Reads one segment id per face of mesh from a segment file; an int64 array.");
}

}  // namespace mora::python
