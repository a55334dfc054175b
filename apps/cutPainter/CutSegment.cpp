/*
 * Cuts a piece off a segment and moves the record of it between the undo and the redo list.
 * CutSegment has FindCut choose the faces, makes them the last segment and pushes an UndoStep;
 * UndoCut and RedoCut pop the newest step of one list, reverse or repeat it, and push it on the
 * other. The labels, colours and parents grow and shrink together, one entry per segment position.
 * Steps must be taken back newest first, because only the last segment can be merged away.
 */
#include "CutSegment.h"

#include <climits>
#include <cstdio>
#include <string>
#include <utility>

#include "SegmentColouring.h"

namespace mora {

namespace {

// The segment's id as the status line names it.
std::string SegmentName(const CutPainterState &state, int position)
{
  return "segment " + std::to_string(state.segmentation.segmentId[position]);
}

// Shows the loops the step keeps and keeps the ones shown.
void SwapLoops(CutPainterState &state, UndoStep &step)
{
  // The loops shown are copied before the restore overwrites them. After the swap the step holds
  // what the opposite operation will need, so undo and redo share this function.
  CutTableCopy shown = CopyCutTable(state);
  RestoreCutTable(state, step.loops);
  step.loops = std::move(shown);
}

// Redo uses the id and colour stored in the step instead of choosing new ones, so the segment
// returns as it was.
void ApplyCut(CutPainterState &state, const UndoStep &step)
{
  SplitOffSegment(state.segmentation, step.parent, step.faces, step.id, state.Graph().faceArea);
  state.colours.push_back(step.colour);
  state.parents.push_back(step.parent);
  state.changes++;
}

// The step's segment must be the last one, as both pop_back calls assume. The change count goes up
// here too: after a save at 3 changes an undo makes 4, so Unsaved() is true.
void TakeCutBack(CutPainterState &state, const UndoStep &step)
{
  MergeLastSegment(state.segmentation, step.parent, step.parentArea);
  state.colours.pop_back();
  state.parents.pop_back();
  state.changes++;
}

}  // namespace

bool CutSegment(CutPainterState &state)
{
  const MeshGraph &graph = state.Graph();
  const CutResult cut = FindCut(*state.mesh, graph, state.segmentation, state, state.marks);
  if (cut.outcome == CutResult::NO_SEGMENT) {
    PrintDebug(state, "No segment selected\n");
    state.Say("No segment selected");
    return false;
  }
  if (state.debug) std::printf("Cutting segment %d\n", cut.segment);
  if (cut.outcome == CutResult::NO_COMPONENT) {
    PrintDebug(state, "No connected component found\n");
    state.Say("No connected component found");
    return false;
  }
  if (cut.outcome == CutResult::NOT_SPLIT) {
    PrintDebug(state, "Segment is not split by cut\n");
    state.Say("Segment is not split by cut");
    return false;
  }
  UndoStep step;
  // The id is settled before anything is changed, so running out of ids leaves the segmentation
  // and the loops as they were.
  if (!NextSegmentId(state.segmentation, step.id)) {
    state.Say("No segment id is left above " + std::to_string(INT_MAX) + ": not cut");
    return false;
  }
  if (state.debug) std::printf("Biggest component has %d out of %d faces\n", cut.keptFaces, cut.pieceFaces);

  step.kind = UndoStep::CUT;
  step.parent = cut.segment;
  // Read before the split, so that undo can give the parent its earlier area back.
  step.parentArea = state.segmentation.segmentArea[cut.segment];
  step.faces = cut.movedFaces;
  SplitOffSegment(state.segmentation, step.parent, step.faces, step.id, graph.faceArea);
  // This has to come after the split, which makes the new segment the last one, and before the
  // push, while colours still holds only the other segments' entries.
  step.colour = ColourNewSegment(graph, state.segmentation, state.colours);
  state.colours.push_back(step.colour);
  state.parents.push_back(step.parent);
  state.changes++;
  step.loops = CopyCutTable(state);
  ClearCuts(static_cast<CutTable &>(state));
  state.Say("Cut " + SegmentName(state, step.parent) + ": " + std::to_string(step.faces.size()) + " faces form " +
            SegmentName(state, state.segmentation.NSegments() - 1));
  state.undoSteps.push_back(std::move(step));
  // Steps taken back refer to segment positions and ids that the new cut has now put to other use.
  state.redoSteps.clear();
  PrintDebug(state, "Finished cut\n");
  return true;
}

bool UndoCut(CutPainterState &state)
{
  if (state.undoSteps.empty()) {
    state.Say("Nothing to undo");
    return false;
  }
  UndoStep step = std::move(state.undoSteps.back());
  state.undoSteps.pop_back();
  if (step.kind == UndoStep::CUT) {
    // The name is taken before the merge, after which the last position belongs to another
    // segment.
    const std::string merged = SegmentName(state, state.segmentation.NSegments() - 1);
    TakeCutBack(state, step);
    state.Say("Undone: " + merged + " is part of " + SegmentName(state, step.parent) + " again");
  } else {
    state.Say("Undone: the anchor loops are back");
  }
  // For a CLEAR step this swap is the whole undo.
  SwapLoops(state, step);
  state.redoSteps.push_back(std::move(step));
  return true;
}

bool RedoCut(CutPainterState &state)
{
  if (state.redoSteps.empty()) {
    state.Say("Nothing to redo");
    return false;
  }
  UndoStep step = std::move(state.redoSteps.back());
  state.redoSteps.pop_back();
  if (step.kind == UndoStep::CUT) {
    ApplyCut(state, step);
    state.Say("Redone: " + std::to_string(step.faces.size()) + " faces of " + SegmentName(state, step.parent) +
              " form " + SegmentName(state, state.segmentation.NSegments() - 1));
  } else {
    state.Say("Redone: the anchor loops are forgotten");
  }
  SwapLoops(state, step);
  state.undoSteps.push_back(std::move(step));
  return true;
}

bool ClearLoops(CutPainterState &state)
{
  if (!state.HasAnchors()) {
    ClearCuts(static_cast<CutTable &>(state));
    state.Say("No anchors to forget");
    return false;
  }
  UndoStep step;
  step.kind = UndoStep::CLEAR;
  step.loops = CopyCutTable(state);
  ClearCuts(static_cast<CutTable &>(state));
  state.undoSteps.push_back(std::move(step));
  state.redoSteps.clear();
  state.Say("Anchor loops forgotten (u brings them back)");
  return true;
}

}  // namespace mora
