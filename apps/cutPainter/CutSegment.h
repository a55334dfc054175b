// Cutting a segment in two along the paths of every anchor loop, and undoing
// the newest cut. Both keep the segmentation's labels consistent: every
// face in the segment its position names, the segments' faces in face
// order, their face counts and areas, and the segments' parents.
#pragma once

#include "CutPainterState.h"

namespace mora {

// Splits the segment the paths run through; the piece of largest area keeps
// it (the earlier piece on equal areas), every other face of it forms a new
// last segment whose parent is the cut one. Clears the anchor loops and
// returns true when a split happened; otherwise changes nothing.
bool CutSegment(CutPainterState &state);

// Merges the last segment back into its parent; false (and no change) when
// the last segment was not made by a cut.
bool UndoCut(CutPainterState &state);

}  // namespace mora
