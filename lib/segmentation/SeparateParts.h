// Splitting the segments of a segmentation into their edge-connected pieces
// and numbering them densely.
#pragma once

#include <string>

#include <mora/MeshGraph.h>
#include <mora/SegmentLabels.h>

namespace mora {

// The segmentation whose segments are the edge-connected pieces of the
// given one's (faces joined across an edge, by the graph's FACE_NEIGHBOURS),
// with ids 0 .. k-1: the piece holding segment i's lowest-numbered face
// keeps the id i, the other pieces get the ids from the segment count on,
// segment by segment, and within a segment in the order of each piece's
// lowest-numbered face. Areas are the graph's FACE_AREAS. When a report is
// given, the verbose report of the splitting is appended to it.
SegmentLabels SeparateParts(const MeshGraph &mesh, const SegmentLabels &segmentation, std::string *report = nullptr);

}  // namespace mora
