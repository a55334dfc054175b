#include "SegmentColouring.h"

namespace mora {

std::vector<int> ColourSegments(const R3Mesh &, const SegmentLabels &labels)
{
  std::vector<int> colours(static_cast<size_t>(labels.NSegments()));
  for (int s = 0; s < labels.NSegments(); s++) colours[s] = s % 30;
  return colours;
}

int ColourNewSegment(const MeshGraph &, const SegmentLabels &labels, const std::vector<int> &)
{
  return (labels.NSegments() - 1) % 30;
}

}  // namespace mora
