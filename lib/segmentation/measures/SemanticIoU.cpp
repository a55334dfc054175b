// Semantic scores, for labellings whose ids are part classes (the same id
// means the same class in A and in B): the IoU of every id present in A or
// B (the weight of the faces that have it in both over that of the faces
// that have it in either), mIoU their mean, and accuracy, the share of the
// weight on faces whose two ids are equal. All in [0, 1], higher is
// better; 1 for equal ids on every face. Symmetric. By face count and by
// face area.
#include <algorithm>
#include <cmath>
#include <utility>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>

namespace mora {

SemanticScores SemanticIoUOf(const WeightedTable &table, const std::vector<int64_t> &idsA,
                             const std::vector<int64_t> &idsB)
{
  SemanticScores scores;
  // Every id of A and B with its segment on either side (-1: none).
  struct Class {
    int64_t id;
    int a, b;
  };
  std::vector<Class> classes;
  // A segment without weight is no segment here: its id is present only
  // where the other side has it.
  for (size_t a = 0; a < table.rowTotal.size(); a++)
    if (table.rowTotal[a] != 0) classes.push_back({idsA[a], static_cast<int>(a), -1});
  for (size_t b = 0; b < table.columnTotal.size(); b++)
    if (table.columnTotal[b] != 0) classes.push_back({idsB[b], -1, static_cast<int>(b)});
  std::sort(classes.begin(), classes.end(), [](const Class &x, const Class &y) {
    return x.id != y.id ? x.id < y.id : x.a > y.a;
  });
  std::vector<int> row_class(table.rowTotal.size(), -1), column_class(table.columnTotal.size(), -1);
  size_t kept = 0;
  for (size_t k = 0; k < classes.size(); k++) {
    if (kept > 0 && classes[kept - 1].id == classes[k].id) {
      if (classes[k].b >= 0) classes[kept - 1].b = classes[k].b;
      continue;
    }
    classes[kept++] = classes[k];
  }
  classes.resize(kept);
  for (size_t k = 0; k < classes.size(); k++) {
    if (classes[k].a >= 0) row_class[classes[k].a] = static_cast<int>(k);
    if (classes[k].b >= 0) column_class[classes[k].b] = static_cast<int>(k);
  }

  // Faces of equal ids lie in the cell of their class's two segments.
  std::vector<double> overlap(classes.size(), 0);
  bool every_cell_agrees = true;
  for (const WeightedCell &cell : table.cells) {
    if (row_class[cell.a] == column_class[cell.b]) overlap[row_class[cell.a]] = cell.weight;
    else every_cell_agrees = false;
  }
  // Equal ids on every face that weighs (no weight at all, too): 1
  // everywhere.
  const bool perfect = every_cell_agrees;
  scores.ids.reserve(classes.size());
  scores.iou.reserve(classes.size());
  double sum = 0, agreeing = 0;
  for (size_t k = 0; k < classes.size(); k++) {
    const double in_a = classes[k].a >= 0 ? table.rowTotal[classes[k].a] : 0;
    const double in_b = classes[k].b >= 0 ? table.columnTotal[classes[k].b] : 0;
    // Every id here has weight on one side at least, so its union has too.
    const double iou = perfect ? 1.0 : InUnitRange(overlap[k] / (in_a + in_b - overlap[k]));
    scores.ids.push_back(classes[k].id);
    scores.iou.push_back(iou);
    sum += iou;
    agreeing += overlap[k];
  }
  if (!perfect) {
    scores.mIoU = InUnitRange(sum / classes.size());
    scores.accuracy = InUnitRange(agreeing / table.total);
  }
  return scores;
}

SemanticIoU ComputeSemanticIoU(const SegmentationPair &pair, const std::vector<int64_t> &idsA,
                               const std::vector<int64_t> &idsB, std::string *report)
{
  ElapsedTimer timer;
  SemanticIoU result;
  const SemanticScores count = SemanticIoUOf(pair.Counts(), idsA, idsB);
  const SemanticScores area = SemanticIoUOf(pair.Areas(), idsA, idsB);
  result.mIoU = count.mIoU;
  result.mIoU_area = area.mIoU;
  result.accuracy = count.accuracy;
  result.accuracy_area = area.accuracy;
  if (report) {
    AppendFormat(*report, "Evaluating Semantic IoU ...\n");
    AppendFormat(*report, "  mIoU = %.2f \n", result.mIoU);
    AppendFormat(*report, "  mIoU_area = %.2f \n", result.mIoU_area);
    AppendFormat(*report, "  accuracy = %.2f \n", result.accuracy);
    AppendFormat(*report, "  accuracy_area = %.2f \n", result.accuracy_area);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
