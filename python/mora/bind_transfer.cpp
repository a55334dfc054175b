// mora.transfer(source_mesh, labels, target_mesh, split_parts=True): the
// labels carried to another mesh by closest faces, as regionTidy does.
#include "Binding.h"

#include <mora/Report.h>
#include <mora/SegmentationTransfer.h>
#include <mora/SeparateParts.h>

namespace mora::python {

namespace {

py::array_t<int64_t> Transfer(const MeshHandle &source, const py::object &label_object, const MeshHandle &target,
                              bool split_parts)
{
  py::array_t<int64_t> labels = LabelArray(label_object, *source, "labels");
  std::vector<int64_t> result;
  std::vector<std::string> messages;
  {
    py::gil_scoped_release release;
    ReportCapture capture;
    if (split_parts) {
      const SegmentLabels given = GroupLabels(labels, source->Graph());
      const std::vector<int> closest = ClosestFaces(source->Tree(), target->Records());
      const SegmentLabels carried = TransferSegmentation(closest, given, target->Graph().faceArea);
      const std::vector<int> ids = FaceIds(SeparateParts(target->Graph(), carried));
      result.assign(ids.begin(), ids.end());
    } else {
      // Without the split no segmentation is made, so labels of any number
      // of values come back as given: each face takes the label of its
      // closest source face, and -1 marks a face too far from every one.
      std::vector<int> faces(static_cast<size_t>(source->Records().faces.NEntries()));
      for (size_t f = 0; f < faces.size(); f++) faces[f] = static_cast<int>(f);
      const std::vector<int> from = TransferSegmentIds(ClosestFaces(source->Tree(), target->Records()), faces);
      result.resize(from.size());
      for (size_t f = 0; f < from.size(); f++) result[f] = from[f] < 0 ? -1 : labels.data()[from[f]];
    }
    messages = capture.Warnings();
    if (!capture.Messages().empty()) messages.insert(messages.begin(), capture.Messages());
  }
  Warn(messages);
  return ToArray(result);
}

}  // namespace

MORA_BINDING(1, transfer)
{
  module.def("transfer", &Transfer, py::arg("source_mesh").none(false), py::arg("labels"),
             py::arg("target_mesh").none(false), py::arg("split_parts") = true,
             "Carries the labels of source_mesh's faces to target_mesh by closest faces, as regionTidy does; with "
             "split_parts the target's segments are split into edge-connected pieces and numbered 0 .. k-1.");
}

}  // namespace mora::python
