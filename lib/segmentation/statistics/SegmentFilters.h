// Which segments the statistics of a segmentation leave out (the trivial
// ones), and which edges lie on the cuts between the others.
#pragma once

#include <vector>

#include <mora/MeshGraph.h>
#include <mora/SegmentLabels.h>

namespace mora {

// One byte per segment in index order: 1 for fewer than 3 faces or less
// than 0.0001 of the segmentation's area.
std::vector<unsigned char> MarkTrivialSegments(const SegmentLabels &segmentation);

// An edge between faces of two different segments, neither of them trivial.
// Segments are compared by position (every distinct id is a segment of its
// own); an edge with one face is on none.
inline bool IsCutEdge(const MeshGraph::Edge &edge, const SegmentLabels &segmentation,
                      const std::vector<unsigned char> &trivial)
{
  if (!edge.Inner()) return false;
  const int a = segmentation.faceSegment[edge.face[0]], b = segmentation.faceSegment[edge.face[1]];
  return a != b && !trivial[a] && !trivial[b];
}

}  // namespace mora
