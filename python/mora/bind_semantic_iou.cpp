// mora.metrics.semantic_iou: mIoU, accuracy and the IoU of every id.
#include "Binding.h"

namespace mora::python {

// Compares labels by value rather than by grouping, and returns the mean IoU, the accuracy and a
// dict of the IoU by label value.
MORA_BINDING(2, semantic_iou)
{
  DefineMetric(
      module, "semantic_iou",
      [](const Labellings &l) {
        // The label values go in beside the table, because the score must know which segments
        // carry the same value; predValues comes first.
        const SemanticScores scores = OfTable(l, [&](const WeightedTable &table) {
          // The values of the labels, as A (pred) and B (true) hold them.
          return SemanticIoUOf(table, l.predValues, l.trueValues);
        });
        py::dict iou;
        // ids and iou run in parallel, and the dict keeps the order of ids.
        for (size_t k = 0; k < scores.ids.size(); k++) iou[py::int_(scores.ids[k])] = scores.iou[k];
        // In the docstring's example value 0 has IoU 2/3 and value 1 has 1/2, so miou is 0.583; 3
        // of 4 samples agree, so accuracy is 0.75.
        return ResultType("SemanticIoU", {"miou", "accuracy", "iou"})(scores.mIoU, scores.accuracy, iou);
      },
      "Semantic scores of labels_pred against labels_true, whose values are part classes (the same value means "
      "the same class in both): a named tuple (miou, accuracy, iou) with iou a dict from every value present "
      "in either labelling, ascending, to its intersection over union, miou their mean, accuracy the share of "
      "the weight on samples of equal values. All in [0, 1], higher is better; 1 for equal labels. Symmetric. "
      "Equal to scikit-learn's jaccard_score(average='macro') and accuracy_score, but that a value whose "
      "samples all weigh 0 is not present (as if those samples were not there). Weighted by sample_weight "
      "(None: counted; mesh.face_areas gives mora.score's mIoU_area and accuracy_area).\n\n"
      ">>> mora.metrics.semantic_iou([0, 0, 1, 1], [0, 0, 0, 1])\n"
      "SemanticIoU(miou=0.5833333333333333, accuracy=0.75, iou={0: 0.6666666666666666, 1: 0.5})");
}

}  // namespace mora::python
