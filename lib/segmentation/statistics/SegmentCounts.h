// The number of segments of a segmentation, and of its non-trivial ones
// (the line of ".nseg").
#pragma once

#include <mora/SegmentLabels.h>

namespace mora {

struct SegmentCounts {
  int segments = 0;
  int nonTrivial = 0;
};
SegmentCounts CountSegments(const SegmentLabels &segmentation);

}  // namespace mora
