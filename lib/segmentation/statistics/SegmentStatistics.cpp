/*
 * Gathers the area, count, cut length and angle results of one segmentation; no step reads
 * another's result.
 */
#include <mora/SegmentStatistics.h>

#include <mora/CutLengths.h>

namespace mora {

SegmentStatistics ComputeSegmentStatistics(const R3Mesh &mesh, const MeshGraph &graph,
                                           const SegmentLabels &segmentation)
{
  SegmentStatistics statistics;
  statistics.areas = ComputeAreaShares(segmentation);
  statistics.counts = CountSegments(segmentation);
  // The index 0 would only name the segmentation in the verbose report, which is not requested
  // here.
  ComputeCutLengths(mesh, segmentation, 0, graph.meanCentroidDistance, statistics.lengths, statistics.lengthRatios);
  statistics.angles = ComputeCutAngles(mesh, graph, segmentation);
  return statistics;
}

}  // namespace mora
