// How the area of a segmentation is shared among its non-trivial segments.
#pragma once

#include <vector>

#include <mora/SegmentLabels.h>

namespace mora {

// The shares of the non-trivial segments, in index order, in the area they
// cover together, and their ratios to its mean (the lines of ".area" and
// ".areaRatio"); shares add up to 1, ratios to their count.
struct AreaShares {
  std::vector<double> shares, ratios;
  double total = 0;  // area of the non-trivial segments
};
AreaShares ComputeAreaShares(const SegmentLabels &segmentation);

}  // namespace mora
