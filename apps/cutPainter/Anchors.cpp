/*
 * Carries out the tool's edits of anchor loops by calling the library's functions of the same
 * names and turning their outcome into text. Each edit acts on the current cut of the state, and
 * its result goes to the status line through Say. Some refusals are also printed in debug mode.
 * Moving between cuts ends with a line giving the new position and its number of anchors.
 */
#include "Anchors.h"

#include <cstdio>
#include <string>

namespace mora {

namespace {

void LoopMessage(CutPainterState &state, const char *what)
{
  // currentCut counts from 0 and is shown from 1: index 0 reads as "loop 1".
  state.Say(std::string(what) + " (loop " + std::to_string(state.currentCut + 1) + ": " +
            std::to_string(state.CurrentCut().anchors.NEntries()) + " anchors)");
}

void LoopNumberMessage(CutPainterState &state)
{
  state.Say("Loop " + std::to_string(state.currentCut + 1) + " of " + std::to_string(state.ncuts) + ": " +
            std::to_string(state.CurrentCut().anchors.NEntries()) + " anchors");
}

}  // namespace

void AddAnchor(CutPainterState &state, R3MeshVertex *vertex)
{
  if (!vertex) return;
  bool outOfMemory = false;
  // The longer argument list selects the library's edit, not this function. Search() builds the
  // path search on first use, so the first anchor may take longer.
  const AnchorEdit edit = AddAnchor(state, state.Search(), *state.mesh, vertex, &outOfMemory);
  // Told apart from the outcome: the flag is reported whatever edit says.
  if (outOfMemory) std::fprintf(stderr, "Unable to allocate shortest path vertex data\n");
  switch (edit) {
  case AnchorEdit::DONE: LoopMessage(state, ("Anchor at vertex " + std::to_string(vertex->id)).c_str()); break;
  case AnchorEdit::ALREADY_ANCHOR:
    PrintDebug(state, "Vertex is already an anchor\n");
    std::fflush(stdout);
    state.Say("Vertex is already an anchor");
    break;
  case AnchorEdit::NO_PATH:
    PrintDebug(state, "No path found\n");
    state.Say("No path found");
    break;
  case AnchorEdit::NO_PLACE: state.Say("No path found"); break;
  default: break;
  }
}

void RemoveAnchor(CutPainterState &state, R3MeshVertex *vertex)
{
  if (!vertex) return;
  bool outOfMemory = false;
  const AnchorEdit edit = RemoveAnchor(state, state.Search(), *state.mesh, vertex, &outOfMemory);
  if (outOfMemory) std::fprintf(stderr, "Unable to allocate shortest path vertex data\n");
  switch (edit) {
  case AnchorEdit::DONE: LoopMessage(state, ("Anchor at vertex " + std::to_string(vertex->id) + " removed").c_str()); break;
  case AnchorEdit::NOT_AN_ANCHOR:
    PrintDebug(state, "Vertex is not an anchor\n");
    state.Say("Vertex is not an anchor");
    break;
  case AnchorEdit::NO_BRIDGE:
    PrintDebug(state, "Cannot find new path\n");
    state.Say("Cannot find new path");
    break;
  default: break;
  }
}

void NextCut(CutPainterState &state)
{
  // The cast selects the overload for CutTable; without it this function would call itself without
  // end.
  if (!NextCut(static_cast<CutTable &>(state))) {
    std::printf("Exceeded maximum number of cuts: %d\n", MAX_CUTS);
    state.Say("Exceeded maximum number of cuts: " + std::to_string(MAX_CUTS));
    return;
  }
  LoopNumberMessage(state);
}

void PreviousCut(CutPainterState &state)
{
  // The cast is needed here for the same reason as in NextCut.
  PreviousCut(static_cast<CutTable &>(state));
  LoopNumberMessage(state);
}

}  // namespace mora
