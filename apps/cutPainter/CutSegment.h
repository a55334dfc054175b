// Cutting a segment along the anchor loops, and taking cuts and the
// forgetting of loops back and doing them again, as the tool does them: the
// library's cut applied to the state's labels with the new segment's id and
// colour, an undo step for each, the diagnostics printed in debug mode and
// a line for the status line.
#pragma once

#include "CutPainterState.h"

namespace mora {

// Splits the piece of the segment the loops lie on (SegmentCut.h): a new
// last segment, with the smallest id above every id in use and a colour
// none of the segments it touches has, whose parent is the cut one. The
// loops are forgotten (the undo step keeps them). True when a split
// happened; otherwise nothing changes.
bool CutSegment(CutPainterState &state);
// Takes the newest step (a cut or an r) back: a cut's segment is merged back
// into its parent and its loops come back. False when there is none.
bool UndoCut(CutPainterState &state);
// Does the newest step taken back again. False when there is none; a new
// cut or r forgets the steps taken back.
bool RedoCut(CutPainterState &state);
// Forgets every anchor loop (r), as a step u takes back. False, with no
// step, when there was no anchor.
bool ClearLoops(CutPainterState &state);

}  // namespace mora
