/*
 * Marks a segment when either test holds: of a total area of 100, 5 faces covering 0.005 are
 * trivial, 5 covering 0.02 are not.
 */
#include <mora/SegmentFilters.h>

namespace mora {

std::vector<unsigned char> MarkTrivialSegments(const SegmentLabels &segmentation)
{
  std::vector<unsigned char> trivial(segmentation.NSegments());
  for (int i = 0; i < segmentation.NSegments(); i++)
    trivial[i] = segmentation.segmentFaceCount[i] < 3 || segmentation.segmentArea[i] / segmentation.area < 0.0001;
  return trivial;
}

}  // namespace mora
