// What the window's status line and help overlay say, as text: the lines
// are made here, without GL, and drawn by the window.
#pragma once

#include <string>
#include <vector>

#include "CutPainterState.h"

namespace mora {

// The display switches and their keys.
struct DisplaySwitches {
  bool segmentColours = true;  // S
  bool anchors = true;         // A
  bool paths = true;           // P
  bool faces = true;           // F
  bool backFaces = true;       // B
  bool edges = false;          // E
  bool vertices = false;       // V
};

// What lies under the pointer: the segment position of the face there (-1
// for none) and the vertex a pick would choose (-1 for none).
struct PointerInfo {
  int segment = -1;
  int vertex = -1;
};

// The status line's lines, top to bottom:
//   the segments, the current loop with its anchors, the segment under the
//   pointer, the segment c would cut, saved or unsaved changes;
//   the display switches (with Caps Lock when it is on);
//   the last message, while it is shown (empty message: no line).
std::vector<std::string> StatusLines(const CutPainterState &state, const DisplaySwitches &switches,
                                     const PointerInfo &pointer, bool capsLock, const std::string &message);

// The help overlay: every key and button.
const std::vector<std::string> &HelpLines();

}  // namespace mora
