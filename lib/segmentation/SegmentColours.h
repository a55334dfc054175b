// The colours segments are drawn in, shared by every program that draws a
// segmentation, so that one segmentation looks the same in each of them.
//
// The table holds 30 colours. Segments are taken in order of position
// (first appearance of their id in face order). The segment at position p
// prefers colour p mod 30. In position order, a segment takes its preferred
// colour unless a segment it touches (shares a mesh edge with) already has
// that colour; then it takes the first colour after its preferred one in
// the table, cyclically, that no touching segment already coloured has.
// When every colour is taken by its neighbours it keeps its preferred one.
// So two touching segments never share a colour while the table has another
// for them, and a segmentation of at most 30 segments, or one whose
// segments touch few others, shows every boundary.
//
// A tool that cuts a segment in two colours the new segment by the same
// preference from its position, taking the first colour none of the
// segments it touches has, and leaves every other segment's colour as it
// was (NewSegmentColour): a cut never recolours what the user already sees.
#pragma once

#include <vector>

#include <mora/MeshGraph.h>
#include <mora/R3Mesh.h>

namespace mora {

constexpr int SEGMENT_COLOUR_COUNT = 30;
// Red, green and blue between 0 and 1, in table order.
extern const float SEGMENT_COLOUR_TABLE[SEGMENT_COLOUR_COUNT][3];

// Which segments touch which: the segments that share a mesh edge with
// segment s are neighbour[first[s]] .. neighbour[first[s + 1] - 1], in
// ascending position.
struct SegmentNeighbours {
  std::vector<int> first;
  std::vector<int> neighbour;

  int NSegments() const { return static_cast<int>(first.size()) - 1; }
};

// The segments touching each other across the edges of the graph (which
// has its EDGES) that have a face on both sides, for the segment positions
// of the faces (faceSegment of SegmentLabels, one per face in face order).
SegmentNeighbours TouchingSegments(const MeshGraph &graph, const std::vector<int> &faceSegment, int nsegments);
// The same from the mesh's own edges, for a caller that has no graph with
// EDGES yet (the cutting tool colours its segments before its first frame).
SegmentNeighbours TouchingSegments(const R3Mesh &mesh, const std::vector<int> &faceSegment, int nsegments);

// The table entry of every segment position, by the rule above.
std::vector<int> AssignSegmentColours(const SegmentNeighbours &neighbours);

// The table entry of a new segment at the given position, which touches
// segments of the given colours: its preferred colour (position mod 30)
// unless one of them has it, then the next one cyclically that none has;
// its preferred colour when they have them all.
int NewSegmentColour(int position, const std::vector<int> &touchingColours);

}  // namespace mora
