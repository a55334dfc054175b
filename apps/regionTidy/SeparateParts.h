// Renumbering a segmentation densely and splitting its segments into their
// edge-connected pieces.
#pragma once

#include <mora/R3Mesh.h>

namespace mora {

// Renumbers the segments held in the faces' segment fields in order of
// first appearance and gives every edge-connected piece but the first of a
// segment a new id; 2 when some segment was split, else 1, and 0 when the
// segmentation cannot be built ("Unable to allocate segmentation").
int SeparateParts(R3Mesh *mesh);

}  // namespace mora
