/*
 * Chooses colour table entries from the segments that touch: for all segments at once, or for a
 * newly cut last segment from the entries around it.
 */
#include "SegmentColouring.h"

#include <algorithm>

#include <mora/SegmentColours.h>

namespace mora {

std::vector<int> ColourSegments(const R3Mesh &mesh, const SegmentLabels &labels)
{
  return AssignSegmentColours(TouchingSegments(mesh, labels.faceSegment, labels.NSegments()));
}

int ColourNewSegment(const MeshGraph &graph, const SegmentLabels &labels, const std::vector<int> &colours)
{
  // The colours of the segments across the edges of the new segment's faces.
  const int last = labels.NSegments() - 1;
  std::vector<int> touching;
  for (int k = labels.segmentStart[last]; k < labels.segmentStart[last + 1]; k++) {
    const size_t f = static_cast<size_t>(labels.segmentFaces[k]);
    // Face f owns the edge slots 3f to 3f + 2, so face 5 has 15, 16 and 17.
    for (size_t e = 3 * f; e < 3 * f + 3; e++) {
      const int across = graph.across[e];
      if (across < 0) continue;
      const int segment = labels.faceSegment[across];
      if (segment != last) touching.push_back(colours[segment]);
    }
  }
  // Several edges may meet the same colour: 4, 2, 4 becomes 2, 4.
  std::sort(touching.begin(), touching.end());
  touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
  return NewSegmentColour(last, touching);
}

}  // namespace mora
