// Part IoU, as shape-part benchmarks report it: for every segment b of the
// reference B, its intersection over union with a segment a of A (the
// weight of the faces in both over that of the faces in either), averaged over B's segments (each counting once). IoU_best takes
// for each b its best a; IoU_matched the a of the one-to-one matching of
// segments that maximises the total IoU (Hungarian), a segment of B left
// unmatched scoring 0. Both in [0, 1], higher is better; 1 for labellings
// that group the faces alike. Swapping A and B averages over the other
// side. By face count and by face area (intersections and unions in area).
#include <cmath>

#include <mora/AppendFormat.h>
#include <mora/MaximumWeightMatching.h>
#include <mora/Measures.h>

namespace mora {

namespace {

// Both segments of a cell have weight, so their union has too; one that
// is not a number gives a score that is not either.
double CellIoU(const WeightedTable &table, const WeightedCell &cell)
{
  const double overlap = cell.weight;
  return overlap / (table.rowTotal[cell.a] + table.columnTotal[cell.b] - overlap);
}

}  // namespace

double PartIoUOf(const WeightedTable &table, bool matched)
{
  if (table.SamePartition()) return 1;
  // The best (or matched) IoU of every segment of B by position; those
  // without weight are no segments here and stay out of the mean.
  const int ncolumns = static_cast<int>(table.columnTotal.size());
  std::vector<double> score(ncolumns, 0);
  if (!matched) {
    for (const WeightedCell &cell : table.cells) {
      const double iou = CellIoU(table, cell);
      if (std::isnan(iou)) return iou;
      if (iou > score[cell.b]) score[cell.b] = iou;
    }
  } else {
    std::vector<MatchingEdge> edges;
    for (const WeightedCell &cell : table.cells) {
      const double iou = CellIoU(table, cell);
      if (std::isnan(iou)) return iou;
      if (iou > 0) edges.push_back({cell.a, cell.b, iou});
    }
    const std::vector<int> match =
        MaximumWeightMatching(static_cast<int>(table.rowTotal.size()), ncolumns, edges);
    for (const MatchingEdge &edge : edges)
      if (match[edge.row] == edge.column) score[edge.column] = edge.weight;
  }
  double sum = 0;
  for (double iou : score) sum += iou;
  return InUnitRange(sum / table.NColumns());
}

PartIoU ComputePartIoU(const SegmentationPair &pair, std::string *report)
{
  ElapsedTimer timer;
  PartIoU result;
  result.IoU_best = PartIoUOf(pair.Counts(), false);
  result.IoU_best_area = PartIoUOf(pair.Areas(), false);
  result.IoU_matched = PartIoUOf(pair.Counts(), true);
  result.IoU_matched_area = PartIoUOf(pair.Areas(), true);
  if (report) {
    AppendFormat(*report, "Evaluating Part IoU ...\n");
    AppendFormat(*report, "  IoU_best = %.2f \n", result.IoU_best);
    AppendFormat(*report, "  IoU_best_area = %.2f \n", result.IoU_best_area);
    AppendFormat(*report, "  IoU_matched = %.2f \n", result.IoU_matched);
    AppendFormat(*report, "  IoU_matched_area = %.2f \n", result.IoU_matched_area);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
