// The state of the interactive cutting tool apart from the window: the mesh
// and its segmentation, the table of anchor loops (cuts), the undo and redo
// steps, the colours of the segments, and loading and writing the segment
// files (the segment file, its autosave and the session log).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <mora/AnchorLoops.h>
#include <mora/MeshGraph.h>
#include <mora/R3Mesh.h>
#include <mora/Report.h>
#include <mora/SegmentCut.h>
#include <mora/SegmentLabels.h>
#include <mora/ShortestPath.h>

#include "ConsoleReports.h"

namespace mora {

// What u takes back and U does again: a cut (the faces it moved into a new
// segment of the given id and colour, cut from segment parent whose area
// was parentArea), or the r that forgot the loops. loops holds the anchor
// loops shown before the step was done (or, once undone, before the undo):
// undoing and redoing swap them with the loops shown, so neither loses a
// loop.
struct UndoStep {
  enum Kind { CUT, CLEAR };
  Kind kind = CUT;
  int parent = -1;
  int id = 0;
  int colour = 0;
  double parentArea = 0;
  std::vector<int> faces;
  CutTableCopy loops;
};

// The files a session writes beside the segment file fnSeg.
std::string AutosavePath(const std::string &segmentPath);  // fnSeg.autosave
std::string LogPath(const std::string &segmentPath);       // fnSeg.log
std::string BackupPath(const std::string &path);           // path~

struct CutPainterState : CutTable {
  std::unique_ptr<R3Mesh> mesh;
  // The segments with the ids as read; a cut's new segment gets the
  // smallest id above every id in use.
  SegmentLabels segmentation;
  // Per segment position: the colour table entry it is drawn in, and the
  // position of the segment a cut made it from (-1 for those read).
  std::vector<int> colours;
  std::vector<int> parents;
  std::vector<UndoStep> undoSteps, redoSteps;

  std::string segmentPath;  // the segment file that SaveSegmentation writes
  std::string startPath;    // the segment file the session started from (-seg), or ""
  bool debug = false;       // prints the diagnostics of the anchor and cut operations
  // Where the library's reports go (loading, saving): printed.
  ConsoleReports reports;

  // Changes of the segmentation so far, and how many of them the segment
  // file holds.
  long long changes = 0, savedChanges = 0;
  bool Unsaved() const { return changes != savedChanges; }

  // What the session's writes have done so far: a file found in the place
  // of one of them is kept as path~ before the first write over it.
  bool segmentFileKept = false, autosaveKept = false, logKept = false;
  bool autosaveWritten = false;  // this session wrote fnSeg.autosave
  bool autosaveFailed = false;   // the last autosave could not be written
  long long autosavedChanges = -1;  // the changes the autosave holds

  CutMarks marks;

  // What the last operation did, in a line for the window's status line,
  // and how many such lines there have been.
  std::string message;
  long long messages = 0;
  void Say(const std::string &line)
  {
    message = line;
    messages++;
  }

  CutRecord &CurrentCut() { return cuts[currentCut]; }
  const CutRecord &CurrentCut() const { return cuts[currentCut]; }
  // The graph of the mesh (face areas, vertex edges and face neighbours) and
  // the search over it, made on first use.
  const MeshGraph &Graph();
  ShortestPathSearch &Search();

private:
  std::unique_ptr<MeshGraph> graph;
  std::unique_ptr<ShortestPathSearch> search;
};

// Prints the message on stdout when the state's debug switch is on.
void PrintDebug(const CutPainterState &state, const char *message);

// Loads the mesh file and, when segPath is given, the segment ids from that
// segment file instead of the mesh's own (read as every program reads a
// segment file, with its messages; a file with more ids than the mesh has
// faces is refused as well, naming both counts), then groups the faces
// into segments with the ids as read and colours them. 0 when loaded;
// otherwise the exit status (the reports have said why): 1 when the
// segment file cannot be opened, 255 when the mesh or the segment file
// cannot be read. meshRead, when given, tells whether the mesh was read.
int LoadCutPainterMesh(CutPainterState &state, const char *meshPath, const char *segPath = nullptr,
                       bool *meshRead = nullptr);
// Makes the graph and the search's records, which the first search and the
// first cut would otherwise make themselves. The tool calls it once its
// first frame is shown, so that neither the first frame nor the first click
// waits for them.
void PrepareSearchAndCut(CutPainterState &state);

// Writes every face's segment id, one per line, to state.segmentPath. A
// regular file found there at the session's first save is kept as fnSeg~
// first (when it cannot be, nothing is written). The file is written with
// WriteFileWhole: a save that fails leaves the last save. On a failure the
// warning goes to the reports, why is in failure (when given), and false is
// returned.
bool SaveSegmentation(CutPainterState &state, std::string *failure = nullptr);
// Writes the segment ids to fnSeg.autosave with WriteFileWhole, so that a
// failed autosave leaves the one before (an older autosave found at the
// session's first one is kept as fnSeg.autosave~).
// A failure is warned about once, until an autosave succeeds again.
bool Autosave(CutPainterState &state);
// The autosave the session wrote, or started from, goes: the session ended
// with its work saved.
void RemoveAutosave(CutPainterState &state);
bool IsRegularFile(const std::string &path);
// Before a session's first write over path (kept tells): a regular file
// there is kept as path~. False, with why (for the status line) and the
// system's error, when it cannot be.
bool KeepOldFile(const std::string &path, bool &kept, std::string &failure, int *error = nullptr);
// Writes the text to path so that path holds either what it held or the
// whole text, even when the program ends midway or the disk fills up: a
// regular file of one name there (or none) is replaced by a new file
// written beside it (path.saving-PID-N) and renamed over it, keeping the old
// file's mode. Anything else there (a pipe, a device, a symbolic link, a
// file of several names) is written in place by OutputFile, which leaves
// nothing of a file it cannot write in full. False, with the error of the
// call that failed, when the text is not there.
bool WriteFileWhole(const std::string &path, const std::string &text, int &error);
// The faces' ids in the layout of a segment file.
std::string SegmentFileText(const CutPainterState &state);

}  // namespace mora
