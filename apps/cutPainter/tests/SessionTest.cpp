// What a session keeps of the user's work: undo and redo with the loops,
// the segment file kept as ~ at the first save, the autosave, the session
// log and what the status line says.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CutFixtures.h"
#include "SessionLog.h"
#include "StatusLine.h"

using namespace mora;

namespace {

// Five rings of 8 vertices make 40 vertices, and ring r holds ids 8 r to 8 r + 7. A list such as
// {8, 12, 10, 14} therefore lies wholly on ring 1, and {24, 28, 26, 30} on ring 3.
FixtureMesh EightTube() { return Tube(8, {0, 1, 2, 3, 5.5}); }

// Each test starts from a freshly loaded tube of 64 faces in one segment, with a scratch folder of
// its own. A fatal failure in SetUp keeps the test body from running on a half-loaded state.
struct SessionState : testing::Test {
  ScratchDir dir;
  CutPainterState state;
  void SetUp() override { ASSERT_TRUE(LoadFixture(state, dir, EightTube())); }
  void Loop(const std::vector<int> &ids)
  {
    // AddAnchor places an anchor by its insertion rule, not at the end, so Anchors() can return
    // another order than the ids given here.
    for (int id : ids) AddAnchor(state, state.mesh->vertices.Kth(id));
  }
  // Reads the current record only; anchors in other records do not show here.
  std::vector<int> Anchors() const
  {
    std::vector<int> ids;
    for (int i = 0; i < state.CurrentCut().anchors.NEntries(); i++) ids.push_back(state.CurrentCut().anchors.Kth(i)->id);
    return ids;
  }
};

}  // namespace

TEST_F(SessionState, UndoBringsTheCutsLoopsBackAndRedoSwapsThemAgain)
{
  Loop({8, 12, 10, 14});
  // Read back from the state instead of reusing the list above, because the anchors are stored in
  // ring order: 8, 10, 12, 14.
  const std::vector<int> loop = Anchors();
  ASSERT_TRUE(CutSegment(state));
  EXPECT_TRUE(Anchors().empty());
  const std::vector<int> cut = FaceSegments(state);
  ASSERT_TRUE(UndoCut(state));
  EXPECT_EQ(Anchors(), loop);
  EXPECT_EQ(FaceSegments(state), std::vector<int>(64, 0));
  // Anchors placed after the undo are what the redo's undo brings back.
  AddAnchor(state, state.mesh->vertices.Kth(30));
  // The loop plus vertex 30. These five anchors are in place when the redo runs, so the redo must
  // store them in exchange for the empty loops it puts back.
  const std::vector<int> edited = Anchors();
  ASSERT_TRUE(RedoCut(state));
  EXPECT_EQ(FaceSegments(state), cut);
  EXPECT_TRUE(Anchors().empty());
  EXPECT_FALSE(RedoCut(state));
  ASSERT_TRUE(UndoCut(state));
  EXPECT_EQ(Anchors(), edited);
  ExpectSegmentationConsistent(state);
  ExpectCutTableConsistent(state);
  // A new cut forgets what was taken back.
  ASSERT_TRUE(RedoCut(state));
  // Leaves a step waiting to be redone; without one, the refused redo below would prove nothing
  // about the new cut.
  ASSERT_TRUE(UndoCut(state));
  // Drops the five anchors this undo restored, so that the ring 3 loop is built in an empty
  // record.
  ClearCuts(state);
  Loop({24, 28, 26, 30});
  ASSERT_TRUE(CutSegment(state));
  EXPECT_FALSE(RedoCut(state));
  EXPECT_EQ(state.message, "Nothing to redo");
}

TEST_F(SessionState, ForgettingTheLoopsIsAStepUndoTakesBack)
{
  Loop({8, 12, 10, 14});
  NextCut(state);
  Loop({24, 28});
  EXPECT_TRUE(ClearLoops(state));
  EXPECT_EQ(state.ncuts, 1);
  EXPECT_TRUE(Anchors().empty());
  ASSERT_TRUE(UndoCut(state));
  EXPECT_EQ(state.ncuts, 2);
  // The current record comes back along with the loops; otherwise Anchors() below would read the
  // loop of record 0.
  EXPECT_EQ(state.currentCut, 1);
  EXPECT_EQ(Anchors(), (std::vector<int>{24, 28}));
  EXPECT_EQ(state.segmentation.NSegments(), 1);  // no segment was merged
  ASSERT_TRUE(RedoCut(state));
  EXPECT_FALSE(state.HasAnchors());
  // Nothing to forget is no step.
  EXPECT_FALSE(ClearLoops(state));
  // Had the refused clear been stored as a step, this undo would take back that empty step and
  // leave no anchors.
  ASSERT_TRUE(UndoCut(state));
  EXPECT_TRUE(state.HasAnchors());
  EXPECT_FALSE(UndoCut(state));
}

TEST_F(SessionState, TheFirstSaveKeepsTheFileItReplacesAndTheAutosaveItsOwn)
{
  WriteFile(state.segmentPath, "the user's earlier work\n");
  // Both files exist before the session writes anything, so each has an old version to keep as ~.
  WriteFile(AutosavePath(state.segmentPath), "an unsaved session's work\n");
  Loop({8, 12, 10, 14});
  ASSERT_TRUE(CutSegment(state));
  EXPECT_TRUE(state.Unsaved());
  ASSERT_TRUE(Autosave(state));
  // The repeat matters: if every autosave kept the file it replaced, this one would overwrite the
  // ~ with the session's own first autosave.
  ASSERT_TRUE(Autosave(state));
  EXPECT_EQ(ReadFile(AutosavePath(state.segmentPath) + "~"), "an unsaved session's work\n");
  EXPECT_EQ(ReadFile(AutosavePath(state.segmentPath)), SegmentFileText(state));
  ASSERT_TRUE(SaveSegmentation(state));
  EXPECT_FALSE(state.Unsaved());
  // Changes the labels between the two saves, so the first save's text differs from the all-zero
  // text of the second and the two cannot be confused in the ~ file.
  ASSERT_TRUE(UndoCut(state));
  ASSERT_TRUE(SaveSegmentation(state));
  // The second save replaces the first; the file found at the start stays.
  EXPECT_EQ(ReadFile(state.segmentPath + "~"), "the user's earlier work\n");
  std::string zeros;
  for (int f = 0; f < 64; f++) zeros += "0\n";
  EXPECT_EQ(ReadFile(state.segmentPath), zeros);
  RemoveAutosave(state);
  EXPECT_FALSE(FileExists(AutosavePath(state.segmentPath)));
  EXPECT_TRUE(FileExists(AutosavePath(state.segmentPath) + "~"));
}

TEST_F(SessionState, AWriteThatFailsLeavesTheFileWrittenBefore)
{
  // The segment file, its autosave and the log, each written once; then
  // the files may grow no more (as on a full disk) and the next cut's
  // writes fail: each file holds what it held, and nothing is left beside.
  SessionLog log(state, "tube.off");
  Loop({8, 12, 10, 14});
  // Loop calls AddAnchor directly and records nothing, which is why the log checked below holds a
  // single c and no anchor lines.
  log.Record({SessionAction::CUT, -1});
  ASSERT_TRUE(CutSegment(state));
  ASSERT_TRUE(Autosave(state));
  ASSERT_TRUE(SaveSegmentation(state));
  const std::string autosave = AutosavePath(state.segmentPath), seg = state.segmentPath, logPath = LogPath(seg);
  const std::string saved = ReadFile(seg), logged = ReadFile(logPath);
  ASSERT_EQ(ReadFile(autosave), saved);
  ASSERT_EQ(logged, "# cutPainter session log of tube.off (40 vertices, 64 faces)\nc\n");
  // A distinctive mode, so that the check at the end notices if a failed save changes the file's
  // permissions.
  chmod(seg.c_str(), 0640);

  // The warnings go to a pipe, which the limit does not reach.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  std::fflush(stderr);
  const int savedStderr = dup(2);
  dup2(pipeEnds[1], 2);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  // By default SIGXFSZ ends the process. Once ignored, a write past the limit fails with EFBIG
  // instead, which is the "File too large" in the message.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // The segment file needs 64 lines of 2 bytes, 128 in all, and the log is already longer than 16
  // bytes. Only the soft limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // Ring 2 lies inside segment 0, which still holds bands 1 to 3 after the first cut, so this loop
  // splits it again.
  Loop({16, 20, 18, 22});
  log.Record({SessionAction::CUT, -1});
  // The results are stored and asserted later: a failing ASSERT here would return with the size
  // limit, the signal setting and stderr still changed for the tests that follow.
  const bool cut = CutSegment(state);
  const bool autosaved = Autosave(state);
  std::string failure;
  const bool savedAgain = SaveSegmentation(state, &failure);
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  std::fflush(stderr);
  dup2(savedStderr, 2);
  close(savedStderr);
  // The read loop ends only when no write end is open. Descriptor 2 was the other one, and the
  // dup2 above has already replaced it.
  close(pipeEnds[1]);
  std::string warned;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) warned.append(buffer, static_cast<size_t>(n));
  close(pipeEnds[0]);
  ASSERT_TRUE(cut);
  EXPECT_FALSE(autosaved);
  EXPECT_FALSE(savedAgain);
  EXPECT_EQ(failure, "Unable to write segment file " + seg + ": File too large");
  EXPECT_NE(warned.find("Unable to write the session log " + logPath), std::string::npos) << warned;
  EXPECT_EQ(ReadFile(autosave), saved);
  EXPECT_EQ(ReadFile(seg), saved);
  EXPECT_EQ(ReadFile(logPath), logged);
  struct stat info;
  ASSERT_EQ(stat(seg.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadTree(dir.path()).find(".saving-"), std::string::npos);
}

TEST_F(SessionState, OnlyARegularFileIsKeptAndAFileThatCannotBeKeptIsNotReplaced)
{
  // A named pipe in the place of the segment file is written, not renamed.
  const std::string fifo = dir / "pipe.seg";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  bool kept = false;
  std::string why;
  // Success with nothing kept: the caller may go on to write the pipe.
  EXPECT_TRUE(KeepOldFile(fifo, kept, why));
  EXPECT_FALSE(FileExists(fifo + "~"));
  // A file in a folder that is gone cannot be kept: no save over it.
  state.segmentPath = dir / "gone/out.seg";
  testing::internal::CaptureStderr();
  std::string failure;
  EXPECT_FALSE(SaveSegmentation(state, &failure));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(failure, "Unable to write segment file " + state.segmentPath + ": No such file or directory");
}

TEST(SessionLogLines, ActionsReadAsTheyAreWritten)
{
  ScratchDir dir;
  const std::vector<SessionAction> actions = {
    {SessionAction::ADD_ANCHOR, 12}, {SessionAction::REMOVE_ANCHOR, 0}, {SessionAction::CUT, -1},
    {SessionAction::UNDO, -1},       {SessionAction::REDO, -1},         {SessionAction::CLEAR, -1},
    {SessionAction::NEXT, -1},       {SessionAction::PREVIOUS, -1},     {SessionAction::SAVE, -1},
  };
  std::string text = "# a comment\n\n";
  // The carriage returns check that the reader also takes lines with Windows endings.
  for (const SessionAction &a : actions) text += ActionLine(a) + "\r\n";
  EXPECT_EQ(text, "# a comment\n\na 12\r\nd 0\r\nc\r\nu\r\nU\r\nr\r\nUp\r\nDown\r\ns\r\n");
  WriteFile(dir / "log", text);
  std::vector<SessionAction> read;
  std::string failure;
  // With 13 vertices the valid ids are 0 to 12, so the actions above use both ends of the range.
  ASSERT_TRUE(ReadSessionLog(dir / "log", 13, read, failure)) << failure;
  ASSERT_EQ(read.size(), actions.size());
  for (size_t k = 0; k < read.size(); k++) {
    EXPECT_EQ(read[k].kind, actions[k].kind);
    EXPECT_EQ(read[k].vertex, actions[k].vertex);
  }
  struct Case {
    const char *text, *failure;
  } cases[] = {
    {"a\n", "line 1: 'a' needs the id of a vertex of the mesh (0 to 12)"},
    {"c\nd -1\n", "line 2: 'd' needs the id of a vertex of the mesh (0 to 12), not '-1'"},
    {"a 13\n", "line 1: 'a' needs the id of a vertex of the mesh (0 to 12), not '13'"},
    {"a 1x\n", "line 1: 'a' needs the id of a vertex of the mesh (0 to 12), not '1x'"},
    {"c 1\n", "line 1: '1' follows the action"},
    {"up\n", "line 1: 'up' is no action (a V, d V, c, u, U, r, Up, Down, s)"},
  };
  for (const Case &c : cases) {
    WriteFile(dir / "bad", c.text);
    EXPECT_FALSE(ReadSessionLog(dir / "bad", 13, read, failure));
    // The / binds tighter than the +, so the path is built before the texts are joined.
    EXPECT_EQ(failure, "Session log " + dir / "bad" + ": " + c.failure);
  }
}

TEST_F(SessionState, TheStatusLineSaysWhatIsThereAndWhatCWouldCut)
{
  DisplaySwitches switches;
  std::vector<std::string> lines = StatusLines(state, switches, PointerInfo{}, false, "");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "1 segment  |  loop 1 of 1: 0 anchors  |  pointer: no face  |  c: no loop to cut along  |  saved");
  EXPECT_EQ(lines[1], "S colours on  A anchors on  P paths on  F faces on  B back faces on  E edges off  V vertices off"
                      "  |  h: help");
  Loop({8, 12, 10, 14});
  switches.anchors = false;
  // The pointer holds a segment and a vertex, 0 and 12 here; a vertex of -1, as further down,
  // leaves the vertex out of the line.
  lines = StatusLines(state, switches, PointerInfo{0, 12}, true, "No path found");
  ASSERT_EQ(lines.size(), 3u);
  // Anchors alone do not count as unsaved work; the line changes only after the cut.
  EXPECT_EQ(lines[0], "1 segment  |  loop 1 of 1: 4 anchors  |  pointer: segment 0, vertex 12  |  c cuts segment 0  |  saved");
  EXPECT_NE(lines[1].find("A anchors off"), std::string::npos);
  EXPECT_NE(lines[1].find("CAPS LOCK IS ON"), std::string::npos);
  EXPECT_EQ(lines[2], "No path found");
  ASSERT_TRUE(CutSegment(state));
  lines = StatusLines(state, switches, PointerInfo{1, -1}, false, "");
  EXPECT_EQ(lines[0], "2 segments  |  loop 1 of 1: 0 anchors  |  pointer: segment 1  |  c: no loop to cut along  |  unsaved changes (s saves)");
  EXPECT_EQ(state.message, "Cut segment 0: 16 faces form segment 1");
  // The help names every key.
  std::string help;
  for (const std::string &line : HelpLines()) help += line + "\n";
  // The leading line break and trailing space make a one-letter key match only as the first word
  // of a help line, not as a letter inside other text.
  for (const char *key : {"Shift + left click", "Backspace", "Enter", "\nu ", "\nU ", "\nr ", "Up, Down", "space", "Home",
                          "\nf ", "\ns ", "Esc", "~", "S A P F B E V", "h, F1", "wheel", "right drag"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
}
