// The colour table entries of the tool's segments.
#pragma once

#include <vector>

#include <mora/MeshGraph.h>
#include <mora/R3Mesh.h>
#include <mora/SegmentLabels.h>

namespace mora {

// The entry of every segment position of the labels.
std::vector<int> ColourSegments(const R3Mesh &mesh, const SegmentLabels &labels);
// The entry of the labels' last segment, which a cut has just made, given
// the entries of the others: the others keep theirs.
int ColourNewSegment(const MeshGraph &graph, const SegmentLabels &labels, const std::vector<int> &colours);

}  // namespace mora
