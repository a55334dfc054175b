// The session log: every action of a session that changes the anchor loops
// or the segmentation, one line each, so that a session can be run again
// without a window (-replay) and give the same segment file.
//
// A line is the key of the action, followed for the anchor edits by the id
// of the vertex the pick chose:
//   a V     add vertex V as an anchor (a, Insert, Shift + left click)
//   d V     remove the anchor at vertex V (d, Backspace, Delete)
//   c       cut (c, Enter)
//   u       undo
//   U       redo
//   r       forget the anchor loops
//   Up      next loop
//   Down    previous loop
//   s       save the segment file
// Blank lines and lines starting with # are passed over; the tool starts its
// log with a # line naming the mesh.
#pragma once

#include <string>
#include <vector>

#include "CutPainterState.h"

namespace mora {

struct SessionAction {
  enum Kind { ADD_ANCHOR, REMOVE_ANCHOR, CUT, UNDO, REDO, CLEAR, NEXT, PREVIOUS, SAVE };
  Kind kind = CUT;
  int vertex = -1;  // ADD_ANCHOR, REMOVE_ANCHOR
};

// The action's line, without its line break.
std::string ActionLine(const SessionAction &action);

// Runs the action on the state as the key does in the window; true when it
// changed the segmentation (what an autosave is for).
bool RunAction(CutPainterState &state, const SessionAction &action);

// The actions of a log file; false, with the message (naming the file and
// the line) in failure, when it cannot be read or a line is no action or
// names a vertex the mesh of nvertices vertices does not have.
bool ReadSessionLog(const std::string &path, int nvertices, std::vector<SessionAction> &actions,
                    std::string &failure);

// What the # line a session log starts with says of the session that wrote
// it: the mesh's counts, and the segment file it started from (-seg).
struct SessionLogHeader {
  bool found = false;  // the log starts with the tool's own # line
  long long vertices = 0, faces = 0;
  bool fromSegmentFile = false;
  std::string startPath;
};
// The header of the log's first line (found false for any other first
// line, or a log that cannot be read).
SessionLogHeader ReadSessionLogHeader(const std::string &path);
// Before a replay: false, with the message in failure, when the log was
// written on a mesh of other counts (its vertex ids would name other
// vertices); a warning to the state's reports when the log's session
// started from a segment file and this one does not, or the other way
// round (the replay then starts from other ids than the session did).
bool CheckReplayStart(const std::string &path, CutPainterState &state, std::string &failure);

// The log of an interactive session, written whole (WriteFileWhole) after
// every action, so that what was done is on disk whatever ends the session.
// A log found in its place is kept as fnSeg.log~ before the first write.
class SessionLog {
public:
  SessionLog(CutPainterState &state, const std::string &meshPath);
  void Record(const SessionAction &action);

private:
  void Write();
  CutPainterState &state;
  std::string path, text;
  bool failed = false;
};

}  // namespace mora
