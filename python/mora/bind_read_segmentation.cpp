// mora.read_segmentation(path, mesh): the segment ids of a segment file, one
// per face of the mesh, read as the programs read them (by the faces'
// positions in the mesh file).
#include "Binding.h"

#include <cerrno>

#include <mora/Segmentation.h>

namespace mora::python {

namespace {

py::array_t<int64_t> ReadSegmentation(const PathArg &path_object, const MeshArg &mesh_object)
{
  const std::string path = PathArgument(path_object, "path");
  const MeshHandle m = MeshArgument(mesh_object, "mesh");
  const R3Mesh &mesh = m->Records();
  const int nfaces = mesh.faces.NEntries();
  // A mesh made from arrays has no file name.
  const std::string mesh_name = mesh.name[0] ? mesh.name : "made from arrays";
  std::vector<int> ids;
  SegmentIdsRead read;
  bool read_well = false;
  int error = 0;
  CapturedReports reports;
  {
    py::gil_scoped_release release;
    FatalReportsThrow fatal;
    read = ReadSegmentIdList(path.c_str(), nfaces, ids, &mesh.facePositions);
    error = errno;
    // The loaders' messages and warnings for the same read.
    read_well = ReportSegmentIdsRead(read, mesh_name.c_str(), path.c_str(), nfaces, reports);
  }
  if (read.status == SegmentIdsRead::CANNOT_OPEN) throw FileFailure{error ? error : ENOENT, reports.Messages(), path};
  if (!read_well) throw InputFailure{reports.Messages()};
  Warn(CapturedWarnings(reports, false));
  return ToArray(std::vector<int64_t>(ids.begin(), ids.end()));
}

}  // namespace

MORA_BINDING(1, read_segmentation)
{
  module.def("read_segmentation", &ReadSegmentation, py::arg("path"), py::arg("mesh"),
             "Reads one segment id per face of mesh from a segment file as the programs do: the file lists one id "
             "per face the mesh file describes, and the ids of faces its reader left out are skipped; an int64 array "
             "of one id per face of mesh. path is a str, bytes or os.PathLike. OSError when the file cannot be "
             "opened, ValueError when it holds too few ids or a word that is not one; more ids than faces come as a "
             "UserWarning.");
}

}  // namespace mora::python
