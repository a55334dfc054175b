/*
 * Gathers the areas of the segments not marked trivial, then divides each by their finished total
 * and by their mean.
 */
#include <mora/AreaShares.h>

#include <mora/SegmentFilters.h>

namespace mora {

AreaShares ComputeAreaShares(const SegmentLabels &segmentation)
{
  AreaShares result;
  std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
  std::vector<double> areas;
  for (int k = 0; k < segmentation.NSegments(); k++) {
    if (trivial[k]) continue;
    areas.push_back(segmentation.segmentArea[k]);
    result.total += areas.back();
  }
  const int count = static_cast<int>(areas.size());
  // Areas 1 and 3 give shares 0.25 and 0.75, ratios 0.5 and 1.5; with no segment kept, the loop is
  // skipped and both lists stay empty.
  for (double area : areas) {
    result.shares.push_back(area / result.total);
    result.ratios.push_back(area / (result.total / count));
  }
  return result;
}

}  // namespace mora
