/*
 * Converts session actions to text lines and back through one table of words, runs them on the
 * tool's state, and checks that a log fits the mesh it is replayed on. The session's log is held
 * whole in memory: each recorded action is appended to the text and the file is written again from
 * it, so a write that fails is made good by the next that succeeds. The header line written at the
 * start is parsed again before a replay, because anchor lines carry bare vertex ids that mean
 * something only on the same mesh.
 */
#include "SessionLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

#include "Anchors.h"
#include "CutSegment.h"

namespace mora {

namespace {

struct ActionWord {
  const char *word;
  SessionAction::Kind kind;
  bool vertex;
};
// Writer and reader both go by this table, so a word changed here makes older logs unreadable.
// Case matters: u is undo, U is redo. A kind without an entry would be logged as an empty line,
// which the reader passes over.
const ActionWord ACTION_WORDS[] = {
  {"a", SessionAction::ADD_ANCHOR, true}, {"d", SessionAction::REMOVE_ANCHOR, true},
  {"c", SessionAction::CUT, false},       {"u", SessionAction::UNDO, false},
  {"U", SessionAction::REDO, false},      {"r", SessionAction::CLEAR, false},
  {"Up", SessionAction::NEXT, false},     {"Down", SessionAction::PREVIOUS, false},
  {"s", SessionAction::SAVE, false},
};

}  // namespace

std::string ActionLine(const SessionAction &action)
{
  // Vertex 12 added as an anchor gives "a 12"; a cut gives "c" whatever its vertex field holds.
  for (const ActionWord &w : ACTION_WORDS)
    if (w.kind == action.kind) return w.vertex ? std::string(w.word) + " " + std::to_string(action.vertex) : w.word;
  return "";
}

bool RunAction(CutPainterState &state, const SessionAction &action)
{
  // An id outside the mesh, such as the default -1 of actions without a vertex, becomes null here
  // instead of reaching Kth.
  R3MeshVertex *vertex = action.vertex >= 0 && action.vertex < state.mesh->vertices.NEntries()
                             ? state.mesh->vertices.Kth(action.vertex)
                             : nullptr;
  switch (action.kind) {
  case SessionAction::ADD_ANCHOR: AddAnchor(state, vertex); return false;
  case SessionAction::REMOVE_ANCHOR: RemoveAnchor(state, vertex); return false;
  case SessionAction::CUT: return CutSegment(state);
  case SessionAction::UNDO: {
    // The change counter is compared around the call to learn whether the undo changed the
    // segmentation; redo does the same.
    const long long before = state.changes;
    UndoCut(state);
    return state.changes != before;
  }
  case SessionAction::REDO: {
    const long long before = state.changes;
    RedoCut(state);
    return state.changes != before;
  }
  case SessionAction::CLEAR: ClearLoops(state); return false;
  case SessionAction::NEXT: NextCut(state); return false;
  case SessionAction::PREVIOUS: PreviousCut(state); return false;
  // False even after a successful save, since the result tells of a changed segmentation; the
  // outcome goes to the user through Say.
  case SessionAction::SAVE: {
    std::string failure;
    if (SaveSegmentation(state, &failure)) state.Say("Saved " + state.segmentPath);
    else state.Say(failure);
    return false;
  }
  }
  return false;
}

bool ReadSessionLog(const std::string &path, int nvertices, std::vector<SessionAction> &actions, std::string &failure)
{
  std::ifstream in(path);
  if (!in) {
    failure = "Cannot read session log " + path + ": " + std::strerror(errno);
    return false;
  }
  // Cleared only once the file is open. When a later line is refused, the actions before it stay
  // in the vector, so callers must go by the result.
  actions.clear();
  std::string line;
  for (int number = 1; std::getline(in, line); number++) {
    // A log with Windows line ends leaves a carriage return on each line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word[0] == '#') continue;
    const ActionWord *found = nullptr;
    for (const ActionWord &w : ACTION_WORDS)
      if (word == w.word) found = &w;
    const std::string where = "Session log " + path + ": line " + std::to_string(number) + ": ";
    if (!found) {
      failure = where + "'" + word + "' is no action (a V, d V, c, u, U, r, Up, Down, s)";
      return false;
    }
    SessionAction action;
    action.kind = found->kind;
    if (found->vertex) {
      std::string id;
      char *end = nullptr;
      // Without an id, end stays null; the test below looks at id.empty() first, so it is not
      // dereferenced then.
      long value = -1;
      if (words >> id) {
        errno = 0;
        value = std::strtol(id.c_str(), &end, 10);
      }
      // "12x" stops at the x, and a number too big for long sets errno. With 100 vertices 99
      // passes and 100 does not, so the cast to int below cannot lose anything.
      if (id.empty() || *end || errno || value < 0 || value >= nvertices) {
        failure = where + "'" + word + "' needs the id of a vertex of the mesh (0 to " + std::to_string(nvertices - 1) +
                  ")" + (id.empty() ? "" : ", not '" + id + "'");
        return false;
      }
      action.vertex = static_cast<int>(value);
    }
    // "c 5" is refused for its 5, and "a 5 6" for its 6.
    std::string extra;
    if (words >> extra) {
      failure = where + "'" + extra + "' follows the action";
      return false;
    }
    actions.push_back(action);
  }
  // getline ends the loop at the end of the file and on a read error alike; only bad() tells them
  // apart.
  if (in.bad()) {
    failure = "Cannot read session log " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

SessionLogHeader ReadSessionLogHeader(const std::string &path)
{
  SessionLogHeader header;
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line)) return header;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The mesh's name may hold anything, the counts and -seg are at the end.
  static const std::regex written(
    R"(# cutPainter session log of .* \(([0-9]{1,18}) vertices, ([0-9]{1,18}) faces\)(, started from -seg (.*))?)");
  std::smatch match;
  if (!std::regex_match(line, match, written)) return header;
  header.found = true;
  // The pattern allows at most 18 digits, which fit a long long, so stoll cannot throw.
  header.vertices = std::stoll(match[1]);
  header.faces = std::stoll(match[2]);
  header.fromSegmentFile = match[3].matched;
  header.startPath = match[4];
  return header;
}

bool CheckReplayStart(const std::string &path, CutPainterState &state, std::string &failure)
{
  const SessionLogHeader header = ReadSessionLogHeader(path);
  // A log without the tool's header, such as one written by hand, is replayed unchecked.
  if (!header.found) return true;
  const long long vertices = state.mesh->vertices.NEntries(), faces = state.mesh->faces.NEntries();
  if (header.vertices != vertices || header.faces != faces) {
    failure = "Session log " + path + " was written on a mesh of " + std::to_string(header.vertices) + " vertices and " +
              std::to_string(header.faces) + " faces, not on this one of " + std::to_string(vertices) + " vertices and " +
              std::to_string(faces) + " faces";
    return false;
  }
  // Only whether each session had a -seg file is compared, not the two paths, and a difference
  // warns without stopping the replay.
  if (header.fromSegmentFile && state.startPath.empty())
    ReportWarning(state.reports,
                  "Session log %s is of a session that started from -seg %s; this replay starts from the mesh "
                  "file's segment ids",
                  path.c_str(), header.startPath.c_str());
  else if (!header.fromSegmentFile && !state.startPath.empty())
    ReportWarning(state.reports,
                  "Session log %s is of a session that started from the mesh file's segment ids; this replay starts "
                  "from -seg %s",
                  path.c_str(), state.startPath.c_str());
  return true;
}

SessionLog::SessionLog(CutPainterState &state, const std::string &meshPath)
  : state(state), path(LogPath(state.segmentPath))
{
  // This must keep matching the pattern in ReadSessionLogHeader, or replays skip their checks.
  // Nothing is written yet: the file is first touched by the first Record.
  text = "# cutPainter session log of " + meshPath + " (" + std::to_string(state.mesh->vertices.NEntries()) +
         " vertices, " + std::to_string(state.mesh->faces.NEntries()) + " faces)";
  if (!state.startPath.empty()) text += ", started from -seg " + state.startPath;
  text += "\n";
}

void SessionLog::Record(const SessionAction &action)
{
  text += ActionLine(action) + "\n";
  Write();
}

void SessionLog::Write()
{
  std::string why;
  int error = 0;
  // Keeping the old log comes before the write, and a failure returns early, so a log that could
  // not be kept is not overwritten.
  if (!KeepOldFile(path, state.logKept, why, &error)) {
    if (!failed)
      ReportWarning(state.reports, SystemError{error}, "Unable to keep %s as %s~; the session log is not written",
                    path.c_str(), path.c_str());
    failed = true;
    return;
  }
  const bool written = WriteFileWhole(path, text, error);
  if (!written && !failed)
    ReportWarning(state.reports, SystemError{error}, "Unable to write the session log %s", path.c_str());
  // Warnings are given only when failed was false, so a run of failures warns once; a success
  // resets it and a later failure warns again.
  failed = !written;
}

}  // namespace mora
