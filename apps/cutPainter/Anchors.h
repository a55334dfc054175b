// Editing the anchor loops of the cut table: adding an anchor where it
// lengthens the loop least, removing one and bridging the gap, forgetting all
// loops, and moving between loops. The vertex is the one picked under the
// pointer (null when nothing was picked: then nothing happens).
#pragma once

#include "CutPainterState.h"

namespace mora {

void AddAnchor(CutPainterState &state, R3MeshVertex *vertex);
void RemoveAnchor(CutPainterState &state, R3MeshVertex *vertex);
// Empties every record in use; one record in use, the current one 0.
void ClearCuts(CutPainterState &state);
// The next record becomes current; past the last one a fresh record is put
// in use, unless all MAX_CUTS are ("Exceeded maximum number of cuts: 128").
void NextCut(CutPainterState &state);
void PreviousCut(CutPainterState &state);

}  // namespace mora
