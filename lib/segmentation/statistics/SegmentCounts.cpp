/*
 * Starts both counts at the number of segments, then subtracts the 0 or 1 mark of each from
 * nonTrivial.
 */
#include <mora/SegmentCounts.h>

#include <mora/SegmentFilters.h>

namespace mora {

SegmentCounts CountSegments(const SegmentLabels &segmentation)
{
  SegmentCounts counts;
  counts.segments = counts.nonTrivial = segmentation.NSegments();
  for (unsigned char trivial : MarkTrivialSegments(segmentation)) counts.nonTrivial -= trivial;
  return counts;
}

}  // namespace mora
