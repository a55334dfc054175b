// The edits of the anchor loops as the tool makes them: the library's edits
// of the state's cut table, with the diagnostics printed in debug mode and
// a line for the status line. The vertex is the one picked under the
// pointer (null when nothing was picked: then nothing happens).
#pragma once

#include "CutPainterState.h"

namespace mora {

void AddAnchor(CutPainterState &state, R3MeshVertex *vertex);
void RemoveAnchor(CutPainterState &state, R3MeshVertex *vertex);
// The next record becomes current; past the last one a fresh record is put
// in use, unless all MAX_CUTS are ("Exceeded maximum number of cuts: 128").
void NextCut(CutPainterState &state);
void PreviousCut(CutPainterState &state);

}  // namespace mora
