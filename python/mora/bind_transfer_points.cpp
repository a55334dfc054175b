// mora.transfer_points(points, labels, mesh, split_parts=False,
// return_unreached=False): the labels of points carried onto the faces of a
// mesh, as regionTidy -points carries them.
#include "Binding.h"

#include <mora/Report.h>
#include <mora/SegmentationTransfer.h>
#include <mora/SeparateParts.h>

namespace mora::python {

namespace {

// Checks the arrays while the GIL is held, then runs the transfer and the optional split on plain
// C++ data with the GIL released, and goes back to Python objects only for the error, the warnings
// and the returned arrays. The result is one int64 per face, or a tuple with the unreached mask.
py::object TransferPoints(const ArrayArg &point_object, const ArrayArg &label_object, const MeshArg &mesh_object,
                          bool split_parts, bool return_unreached)
{
  const MeshHandle mesh = MeshArgument(mesh_object, "mesh");
  py::array_t<double> points = PointRows(point_object, "points");
  py::array_t<int64_t> labels = IntegerArray(label_object.object, "labels", 1);
  // The transfer gets a single count for both arrays, so unequal lengths have to stop here, before
  // raw pointers are passed on.
  if (labels.shape(0) != points.shape(0))
    throw InputFailure{"labels holds " + std::to_string(labels.shape(0)) + " labels for " +
                       std::to_string(points.shape(0)) + " points"};
  if (points.shape(0) == 0) throw InputFailure{"points holds no point"};
  const size_t npoints = static_cast<size_t>(points.shape(0));
  PointLabelTransfer carried;
  std::vector<int64_t> result;
  CapturedReports reports;
  bool done = false;
  {
    // Nothing in this block may create or change a Python object; points and labels stay alive as
    // locals while their buffers are read.
    py::gil_scoped_release release;
    FatalReportsThrow fatal;
    std::vector<R3Point> positions(npoints);
    const double *xyz = points.data();
    // Relies on contiguous rows of three: point 2 is read from xyz[6], xyz[7] and xyz[8].
    for (size_t i = 0; i < npoints; i++) positions[i] = R3Point(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    done = TransferPointLabels(mesh->Tree(), mesh->Records(), positions.data(), labels.data(), npoints, carried,
                               reports);
    if (done && split_parts) {
      // Split and numbered 0 .. k-1, the labels grouped first as the
      // library groups any 64-bit values.
      const MeshGraph &graph = mesh->Graph();
      std::vector<int64_t> values;
      const SegmentLabels grouped = GroupFaceValues(graph.faceArea, carried.faceLabel.data(), carried.faceLabel.size(), values);
      // These ids number the pieces, so the carried label values do not appear in the result.
      const std::vector<int> ids = FaceIds(SeparateParts(graph, grouped));
      result.assign(ids.begin(), ids.end());
    } else if (done) {
      // Only faceLabel is moved from; faceReached is still needed for the mask below.
      result = std::move(carried.faceLabel);
    }
  }
  // The flag brings a failure out of the block, so the exception is thrown with the GIL held again
  // and before any warning is issued.
  if (!done) throw InputFailure{reports.Messages()};
  Warn(CapturedWarnings(reports));
  py::array_t<int64_t> face_labels = ToArray(result);
  if (!return_unreached) return std::move(face_labels);
  py::array_t<bool> unreached(static_cast<py::ssize_t>(carried.faceReached.size()));
  bool *out = unreached.mutable_data();
  // Inverts the flag: a stored 0 becomes True, any other value False.
  for (size_t f = 0; f < carried.faceReached.size(); f++) out[f] = carried.faceReached[f] == 0;
  return py::make_tuple(face_labels, unreached);
}

}  // namespace

MORA_BINDING(1, transfer_points)
{
  module.def("transfer_points", &TransferPoints, py::arg("points"), py::arg("labels"), py::arg("mesh"),
             py::arg("split_parts") = false, py::arg("return_unreached") = false,
             "Carries one integer label per point ((N, 3) points, N labels) onto the faces of mesh, as regionTidy "
             "-points does: a face takes the label most of the points whose closest face it is carry (of equally "
             "many, the smallest), and a face that is no point's closest face the label of the point closest to its "
             "centroid. Returns the label of every face, as given (with split_parts the segments split into "
             "edge-connected pieces and numbered 0 .. k-1, as regionTidy -points writes them); with "
             "return_unreached also a boolean array, True for the faces that no point reached.");
}

}  // namespace mora::python
