// The transfer of a segmentation from one mesh to another by closest faces.
#pragma once

#include <mora/R3Mesh.h>

namespace mora {

// Gives every target face the segment id of the source face closest to its
// centroid; a face 1,000,000 or more from every source face gets -1 (and is
// counted in a message on standard error). The queries run on all threads;
// each answers one face, so the ids do not depend on the thread count.
// Returns 1.
int TransferSegmentation(R3Mesh *target, R3Mesh *source);

}  // namespace mora
