/*
 * Loads the mesh and segmentation that the tool works on, and writes the segmentation back as
 * saves and autosaves. Loading fills the state in steps and drops the mesh again if one fails.
 * Both kinds of save first move an existing file to its backup name, once per state, and then
 * write the new text through WriteFileWhole. The change counters noted after each success tell
 * which edits a file holds. The graph and the path search are built on first use and kept.
 */
#include "CutPainterState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mora/OutputFile.h>
#include <mora/Report.h>
#include <mora/Segmentation.h>

#include "SegmentColouring.h"

namespace mora {

std::string AutosavePath(const std::string &segmentPath) { return segmentPath + ".autosave"; }
std::string LogPath(const std::string &segmentPath) { return segmentPath + ".log"; }
std::string BackupPath(const std::string &path) { return path + "~"; }

const MeshGraph &CutPainterState::Graph()
{
  // Needs a loaded mesh. The graph is built once and not renewed here if the mesh is replaced.
  if (!graph)
    graph = std::make_unique<MeshGraph>(*mesh, MeshGraph::FACE_AREAS | MeshGraph::VERTEX_EDGES |
                                                   MeshGraph::FACE_NEIGHBOURS);
  return *graph;
}

ShortestPathSearch &CutPainterState::Search()
{
  if (!search) search = std::make_unique<ShortestPathSearch>(Graph());
  return *search;
}

void PrintDebug(const CutPainterState &state, const char *message)
{
  if (state.debug) std::printf("%s", message);
}

namespace {

// The whitespace-separated words of the file.
long long CountWords(const char *path)
{
  FILE *file = std::fopen(path, "r");
  if (!file) return -1;
  long long words = 0;
  bool inWord = false;
  char buffer[1 << 16];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    for (size_t i = 0; i < n; i++) {
      // The range from tab to carriage return covers codes 9 to 13: tab, line feed, vertical tab,
      // form feed and carriage return.
      const bool space = buffer[i] == ' ' || (buffer[i] >= '\t' && buffer[i] <= '\r');
      // A word is counted at its first character. inWord lives outside the read loop, so a word
      // split between two buffers counts once.
      if (!space && !inWord) words++;
      inWord = !space;
    }
  }
  std::fclose(file);
  return words;
}

// Reads the ids of the segment file into the mesh's faces; the exit status
// when it cannot.
int ReadStartingSegments(CutPainterState &state, const char *meshPath, const char *segPath)
{
  R3Mesh &mesh = *state.mesh;
  const int nfaces = mesh.faces.NEntries();
  std::vector<int> ids;
  const SegmentIdsRead read = ReadSegmentIdList(segPath, nfaces, ids, &mesh.facePositions);
  // Saving would write a file of another length than the one read: the
  // segment file of another mesh.
  if (read.status == SegmentIdsRead::OK && read.moreIds) {
    PrintMessage(state.reports, ReportStream::error, "Input error!\n");
    // The file is read a second time just to give its full count in the message.
    PrintMessage(state.reports, ReportStream::error, "Segment file %s holds %lld ids, but the mesh %s has %d faces\n",
                 segPath, CountWords(segPath), meshPath, nfaces);
    return 255;
  }
  if (!ReportSegmentIdsRead(read, meshPath, segPath, nfaces, state.reports))
    return read.status == SegmentIdsRead::CANNOT_OPEN ? 1 : 255;
  for (int f = 0; f < nfaces; f++) mesh.faces.Kth(f)->segment = ids[f];
  if (state.reports.Verbose()) ReportSegmentedMeshRead(meshPath, segPath, 0, state.reports);
  return 0;
}

}  // namespace

bool IsRegularFile(const std::string &path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool KeepOldFile(const std::string &path, bool &kept, std::string &failure, int *error)
{
  // Only the first save moves the old file. Moving again would replace the backup with a file
  // written by this same state.
  if (kept) return true;
  // A path with no regular file has nothing to keep, and that counts as success.
  if (IsRegularFile(path) && std::rename(path.c_str(), BackupPath(path).c_str()) != 0) {
    // Copied at once, since building the text below may change errno.
    const int number = errno;
    failure = "Unable to keep " + path + " as " + BackupPath(path) + ": " + std::strerror(number);
    if (error) *error = number;
    return false;
  }
  kept = true;
  return true;
}

namespace {

// The ids in the file at path; false, with the error of the call that
// failed, when it cannot be written in full.
bool WriteIds(const CutPainterState &state, const std::string &path, int &error)
{
  return WriteFileWhole(path, SegmentFileText(state), error);
}

bool WriteInPlace(const std::string &path, const std::string &text, int &error)
{
  OutputFile out(path);
  const bool opened = out.IsOpen();
  out.Text(text);
  // Close comes first in the condition so that it runs even when the file did not open.
  const bool written = out.Close() && opened;
  error = out.Error();
  return written;
}

}  // namespace

bool WriteFileWhole(const std::string &path, const std::string &text, int &error)
{
  error = 0;
  struct stat info;
  const bool exists = lstat(path.c_str(), &info) == 0;
  // Links, devices and files with several names are written in place: a rename would put a new
  // file under this one name and leave the link's target or the other names with the old text.
  if (exists && !(S_ISREG(info.st_mode) && info.st_nlink == 1)) return WriteInPlace(path, text, error);
  // A new name beside it, created here so that no other file is written
  // over; the mode is the old file's, or what the umask gives a new file.
  std::string fresh;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; attempt++) {
    fresh = path + ".saving-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
    fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try; other errors would come back with the next
    // number too.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = errno;
    return false;
  }
  // Done before the rename, so the file has the old mode from the moment it appears under the
  // final name.
  if (exists) fchmod(fd, info.st_mode & 07777);
  // The descriptor only served to claim the name; the text is written by opening the file again.
  close(fd);
  // A file that cannot be written in full is removed (OutputFile).
  if (!WriteInPlace(fresh, text, error)) return false;
  // The rename swaps the file in one step, so a reader of path finds either the old text or the
  // complete new one.
  if (std::rename(fresh.c_str(), path.c_str()) != 0) {
    error = errno;
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

std::string SegmentFileText(const CutPainterState &state)
{
  // One id per face position of the mesh file, as segment files are read.
  OutputText text;
  for (int id : IdsByFilePosition(*state.mesh, FaceIds(state.segmentation))) {
    text.Integer(id);
    text.Char('\n');
  }
  return text.Text();
}

int LoadCutPainterMesh(CutPainterState &state, const char *meshPath, const char *segPath, bool *meshRead)
{
  state.mesh = LoadMesh(meshPath, state.reports);
  if (meshRead) *meshRead = state.mesh != nullptr;
  if (!state.mesh) return 255;
  if (segPath) {
    const int status = ReadStartingSegments(state, meshPath, segPath);
    if (status != 0) {
      // Leaves no mesh behind without its segmentation, so a failed load can be told by the null
      // mesh.
      state.mesh.reset();
      return status;
    }
    // Remembered for RemoveAutosave, which also deletes an autosave that the work was started
    // from.
    state.startPath = segPath;
  }
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*state.mesh, state.reports);
  if (!segmentation) {
    state.mesh.reset();
    return 255;
  }
  state.segmentation = std::move(*segmentation);
  // One entry per segment, -1 standing for no parent.
  state.parents.assign(state.segmentation.NSegments(), -1);
  state.colours = ColourSegments(*state.mesh, state.segmentation);
  return 0;
}

void PrepareSearchAndCut(CutPainterState &state) { state.Search().Prepare(); }

bool SaveSegmentation(CutPainterState &state, std::string *failure)
{
  std::string why;
  int kept_error = 0;
  // If the old file cannot be kept, nothing is written, and it stays under its own name.
  bool saved = KeepOldFile(state.segmentPath, state.segmentFileKept, why, &kept_error);
  if (saved) {
    int error = 0;
    saved = WriteIds(state, state.segmentPath, error);
    if (saved) {
      state.savedChanges = state.changes;
    } else {
      why = "Unable to write segment file " + state.segmentPath;
      if (error) why += std::string(": ") + std::strerror(error);
      // The warning carries the error of the call that failed.
      ReportWarning(state.reports, SystemError{error}, "Unable to write segment file %s", state.segmentPath.c_str());
    }
  } else {
    ReportWarning(state.reports, SystemError{kept_error}, "Unable to keep %s as %s~; the segmentation was not saved",
                  state.segmentPath.c_str(), state.segmentPath.c_str());
    why += "; not saved";
  }
  // Set on success as well, to an empty string.
  if (failure) *failure = why;
  return saved;
}

bool Autosave(CutPainterState &state)
{
  const std::string path = AutosavePath(state.segmentPath);
  std::string why;
  int error = 0;
  // The write runs only after the old autosave is kept. why is filled by KeepOldFile alone, so an
  // empty why below means that the write failed.
  bool written = KeepOldFile(path, state.autosaveKept, why, &error) && WriteIds(state, path, error);
  if (written) {
    state.autosaveWritten = true;
    state.autosavedChanges = state.changes;
  } else if (!state.autosaveFailed) {
    if (why.empty()) ReportWarning(state.reports, SystemError{error}, "Unable to write the autosave %s", path.c_str());
    else ReportWarning(state.reports, SystemError{error}, "Unable to keep %s as %s~; no autosave was written",
                       path.c_str(), path.c_str());
  }
  state.autosaveFailed = !written;
  return written;
}

void RemoveAutosave(CutPainterState &state)
{
  const std::string path = AutosavePath(state.segmentPath);
  // An autosave that this state neither wrote nor started from is left alone, as it may hold
  // someone's unsaved work.
  if (state.autosaveWritten || (!state.startPath.empty() && state.startPath == path)) unlink(path.c_str());
}

}  // namespace mora
