/*
 * Builds the status and help text as plain strings. StatusLines works only from its arguments and
 * keeps nothing between calls, so a caller ends a message's display by passing an empty one.
 * HelpLines hands out one fixed table. The key letters in both are typed by hand and have to match
 * the window's keyboard handler.
 */
#include "StatusLine.h"

#include <mora/SegmentCut.h>

namespace mora {

namespace {

// Only 1 takes the singular: 0 gives "0 anchors", 1 gives "1 anchor".
std::string Plural(long long n, const char *one, const char *many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The key becomes a string first, because a bare char plus a literal would be pointer arithmetic
// instead of text.
std::string Switch(char key, const char *name, bool on) { return std::string(1, key) + " " + name + (on ? " on" : " off"); }

}  // namespace

std::vector<std::string> StatusLines(const CutPainterState &state, const DisplaySwitches &switches,
                                     const PointerInfo &pointer, bool capsLock, const std::string &message)
{
  const SegmentLabels &labels = state.segmentation;
  std::string first = Plural(labels.NSegments(), "segment", "segments");
  // currentCut counts from 0, so 0 with two loops reads "loop 1 of 2".
  first += "  |  loop " + std::to_string(state.currentCut + 1) + " of " + std::to_string(state.ncuts) + ": " +
           Plural(state.CurrentCut().anchors.NEntries(), "anchor", "anchors");
  // The pointer carries a segment's position, while the user is shown its id, so segmentId
  // translates. The test for -1 has to come before that lookup. A vertex is named only along with
  // a segment.
  if (pointer.segment >= 0) {
    first += "  |  pointer: segment " + std::to_string(labels.segmentId[pointer.segment]);
    if (pointer.vertex >= 0) first += ", vertex " + std::to_string(pointer.vertex);
  } else {
    first += "  |  pointer: no face";
  }
  // Worked out again on every call, so the notice follows changes to the loops at once. The result
  // is a position as well, negative when there is nothing to cut.
  const int cut = SegmentUnderPaths(*state.mesh, labels, state);
  first += cut >= 0 ? "  |  c cuts segment " + std::to_string(labels.segmentId[cut]) : "  |  c: no loop to cut along";
  first += state.Unsaved() ? "  |  unsaved changes (s saves)" : "  |  saved";

  // Caps Lock's notice comes first, where the narrowest window shows it.
  std::string second = capsLock ? "CAPS LOCK IS ON: letters act as upper case  |  " : "";
  // A switch is listed even when off, so the line still tells which key brings a hidden part back.
  second += Switch('S', "colours", switches.segmentColours) + "  " + Switch('A', "anchors", switches.anchors) +
                       "  " + Switch('P', "paths", switches.paths) + "  " + Switch('F', "faces", switches.faces) + "  " +
                       Switch('B', "back faces", switches.backFaces) + "  " + Switch('E', "edges", switches.edges) +
                       "  " + Switch('V', "vertices", switches.vertices);
  second += "  |  h: help";

  std::vector<std::string> lines = {first, second};
  if (!message.empty()) lines.push_back(message);
  return lines;
}

const std::vector<std::string> &HelpLines()
{
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. Keys are padded with spaces to 32 characters, which a new row must follow to stay
  // aligned.
  static const std::vector<std::string> lines = {
    "cutPainter keys and buttons (h or F1 closes this)",
    "",
    "a, Insert, Shift + left click   add an anchor at the vertex under the pointer",
    "d, Backspace, Delete            remove the anchor under the pointer",
    "c, Enter                        cut the segment the loops lie on",
    "u                               undo the last cut or r (its anchors come back)",
    "U                               redo what u took back",
    "r                               forget every anchor loop (u brings them back)",
    "Up, Down                        next loop (a new one after the last), previous loop",
    "space                           centre of rotation and zoom at the vertex under the pointer",
    "Home                            the view at start-up",
    "f                               fit the mesh to the window",
    "s                               save the segment file",
    "Esc                             save and quit",
    "~                               save the next frame as iN.jpg",
    "S A P F B E V                   segment colours, anchors, paths, faces, back faces, edges, vertices",
    "h, F1                           this help",
    "",
    "left drag                       rotate about the centre",
    "middle drag, wheel              zoom towards the centre",
    "right drag                      move the view",
  };
  return lines;
}

}  // namespace mora
