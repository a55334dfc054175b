// mora.metrics.part_iou: part IoU, best-match or one-to-one matched.
#include "Binding.h"

namespace mora::python {

// Averages an IoU over the segments of labels_true, with the matching argument choosing how each
// finds its partner. The labellings are read once and scored through OfTable.
MORA_BINDING(2, part_iou)
{
  MetricsModule(module).def(
      "part_iou",
      [](const ArrayArg &labels_true, const ArrayArg &labels_pred, const std::string &matching,
         const ArrayArg &sample_weight) {
        // Any other word is refused here, because the comparison below would take it for 'best'.
        if (matching != "best" && matching != "matched")
          throw InputFailure{"matching must be 'best' or 'matched', not '" + matching + "'"};
        const Labellings l = ReadLabellings(labels_true.object, labels_pred.object, sample_weight.object);
        // The two modes differ when segments compete: for labels_true [0, 1] and labels_pred [0,
        // 0] both segments have IoU 1/2 with the one predicted segment, so 'best' gives 0.5, while
        // 'matched' lets only one have it and gives 0.25.
        return OfTable(l, [&](const WeightedTable &table) { return PartIoUOf(table, matching == "matched"); });
      },
      py::arg("labels_true"), py::arg("labels_pred"), py::arg("matching") = "best", py::kw_only(),
      py::arg("sample_weight") = py::none(),
      "Part IoU of labels_pred against the reference labels_true, as shape-part benchmarks report it: the "
      "mean over the segments of labels_true (each counting once) of their intersection over union with a "
      "segment of labels_pred, the best one (matching='best', mora.score's IoU_best) or the one of the "
      "one-to-one matching of largest total IoU (matching='matched', Hungarian, IoU_matched; a segment of "
      "labels_true left unmatched scores 0). In [0, 1], higher is better; 1 for labellings that group the "
      "samples alike. Swapping the arguments averages over the other labelling's segments. Intersections and "
      "unions in sample_weight (None: counted; mesh.face_areas gives the _area values).\n\n"
      ">>> mora.metrics.part_iou([0, 0, 1, 1], [0, 0, 0, 1], matching='matched')\n0.5833333333333333");
}

}  // namespace mora::python
