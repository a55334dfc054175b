// Segment ids end to end through the batch programs, on the shipped spot mesh
// and its three segmentations: ids of any int size are segments of their
// own, ids stay with their faces when the reader leaves a face out, a token
// that is no int id is named with its line, and a report carries a system
// error only when one is behind it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// WriteFile, making the folders on the way.
void Put(const std::string &path, const std::string &contents)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteFile(path, contents);
}

std::string Joined(const std::vector<std::string> &lines)
{
  std::string text;
  for (const std::string &line : lines) text += line + "\n";
  return text;
}

// spot.off with its three segment files in small/ (as shipped) and large/
// (every id i written as i * 1000003 + 2000000, as seed-face indices of a
// large mesh would be).
struct Spot : testing::Test {
  ScratchDir dir;
  void SetUp() override
  {
    CopyDataFiles({"spot.off"}, dir.path());
    for (int i = 0; i < 3; i++) {
      const std::string name = "spot_" + std::to_string(i) + ".seg";
      std::vector<std::string> ids = Lines(ReadFile(DataPath(name)));
      Put(dir / ("small/" + name), Joined(ids));
      for (std::string &id : ids) id = std::to_string(std::stoll(id) * 1000003 + 2000000);
      Put(dir / ("large/" + name), Joined(ids));
    }
  }
  ProgramResult Run(const char *program, const std::vector<std::string> &args)
  {
    return RunProgram(program, args, dir.path());
  }
  void MakeDir(const std::string &name) { std::filesystem::create_directories(dir / name); }
};

TEST_F(Spot, IdsOfAnySizeScoreAndMeasureAsTheirRenumberedCopy)
{
  // The ids keep their order, so every sum runs as for the small ids and
  // every number is the same to the last digit.
  EXPECT_NE(ReadFile(dir / "large/spot_2.seg").find("\n59000171\n"), std::string::npos);  // id 57
  for (const char *ids : {"small", "large"}) {
    const std::string s = ids;
    MakeDir("score-" + s);
    MakeDir("stats-" + s);
    MakeDir("split-" + s);
    const ProgramResult score = Run(REGIONSCORE, {"spot.off", s, "score-" + s, "spot", "3"});
    EXPECT_EQ(score.status, 0) << s;
    EXPECT_EQ(score.err, "") << s;
    const ProgramResult stats = Run(REGIONSTATS, {"spot.off", "-id", "spot", "-nFilesIn", "3", "-dirIn", s, "-dirStat",
                                                  "stats-" + s, "-area", "-numSegments", "-length", "-angle"});
    EXPECT_EQ(stats.status, 1) << s;
    EXPECT_EQ(stats.err, "") << s;
    const ProgramResult tidy = Run(REGIONTIDY, {"spot.off", s + "/spot_2.seg", "tidy-" + s + ".seg", "spot.off"});
    EXPECT_EQ(tidy.status, 0) << s;
    const ProgramResult kept =
        Run(REGIONTIDY, {"spot.off", s + "/spot_2.seg", "kept-" + s + ".seg", "spot.off", "-keepSegments"});
    EXPECT_EQ(kept.status, 0) << s;
    EXPECT_EQ(ReadFile(dir / ("kept-" + s + ".seg")), ReadFile(dir / (s + "/spot_2.seg"))) << s;
    const ProgramResult split = Run(REGIONSPLIT, {"spot.off", "-seg", s + "/spot_2.seg", "split-" + s});
    EXPECT_EQ(split.status, 1) << s;
  }
  EXPECT_EQ(ReadTree(dir / "score-large"), ReadTree(dir / "score-small"));
  EXPECT_EQ(Lines(ReadFile(dir / "stats-large/spot.nseg")), (std::vector<std::string>{"14\t14", "29\t24", "58\t29"}));
  EXPECT_EQ(ReadTree(dir / "stats-large"), ReadTree(dir / "stats-small"));
  EXPECT_EQ(ReadFile(dir / "tidy-large.seg"), ReadFile(dir / "tidy-small.seg"));
  EXPECT_EQ(ReadTree(dir / "split-large"), ReadTree(dir / "split-small"));
}

TEST_F(Spot, AnIdThatIsNoIntIsAnInputErrorNamingItsFileLineAndToken)
{
  const struct {
    int line;
    std::string token, message;
  } tokens[] = {
      {11, "2.5", "'2.5' is not an integer id"},
      {7, "3000000000", "'3000000000' does not fit an int id (-2147483648 to 2147483647)"},
      {5, "-2147483649", "'-2147483649' does not fit an int id (-2147483648 to 2147483647)"},
  };
  for (const auto &t : tokens) {
    SCOPED_TRACE(t.token);
    std::vector<std::string> ids = Lines(ReadFile(dir / "small/spot_0.seg"));
    ids[t.line - 1] = t.token;
    Put(dir / "bad/spot_0.seg", Joined(ids));
    Put(dir / "bad/spot_1.seg", ReadFile(dir / "small/spot_1.seg"));
    MakeDir("out");
    // After the unchanged "Input error!", the file, the line and the token;
    // no program calls the segment file a mesh.
    const std::string err =
        "Input error!\nSegment file bad/spot_0.seg: line " + std::to_string(t.line) + ": " + t.message + "\n";
    const struct {
      const char *program;
      std::vector<std::string> args;
      int status;
      std::string out;
    } runs[] = {
        {REGIONSCORE, {"spot.off", "bad", "out", "spot", "2"}, 1, ""},
        {REGIONSTATS, {"spot.off", "-id", "spot", "-nFilesIn", "2", "-dirIn", "bad", "-dirStat", "out", "-area"}, 1,
         "spot_0\n"},
        {REGIONTIDY, {"spot.off", "bad/spot_0.seg", "out/tidy.seg", "spot.off"}, 255, ""},
        {REGIONSPLIT, {"spot.off", "-seg", "bad/spot_0.seg", "out"}, 255, ""},
    };
    for (const auto &r : runs) {
      const ProgramResult result = Run(r.program, r.args);
      EXPECT_EQ(result.status, r.status) << r.program;
      EXPECT_EQ(result.out, r.out) << r.program;
      EXPECT_EQ(result.err, err) << r.program;
      EXPECT_EQ(ReadTree(dir / "out"), "") << r.program;
    }
  }
  // A mesh that cannot be read is still named so.
  const ProgramResult score = Run(REGIONSCORE, {"none.off", "small", "out", "spot", "2"});
  EXPECT_EQ(score.err, "Unable to open file none.off\nCannot read mesh none.off\n");
  const ProgramResult split = Run(REGIONSPLIT, {"none.off", "-seg", "small/spot_0.seg", "out"});
  EXPECT_EQ(split.status, 255);
  EXPECT_EQ(split.err, "Unable to open file none.off\nCannot read none.off\n");
}

// spot.off with face 2000 (of 5856, counted from 0) made degenerate (its
// line "3 a b c" written "3 a a b") in left/, and the same mesh without that
// face, with that face's id taken out of each segment file, in without/.
struct SpotWithoutAFace : Spot {
  static constexpr int face = 2000;
  void SetUp() override
  {
    Spot::SetUp();
    std::vector<std::string> mesh = Lines(ReadFile(dir / "spot.off"));
    ASSERT_EQ(mesh[1], "2930 5856 0");
    const size_t line = 2 + 2930 + face;
    std::istringstream corners(mesh[line]);
    std::string n, a, b;
    corners >> n >> a >> b;
    std::vector<std::string> left = mesh, without = mesh;
    left[line] = "3 " + a + " " + a + " " + b;
    without.erase(without.begin() + static_cast<long>(line));
    without[1] = "2930 5855 0";
    Put(dir / "left/spot.off", Joined(left));
    Put(dir / "without/spot.off", Joined(without));
    for (int i = 0; i < 3; i++) {
      const std::string name = "spot_" + std::to_string(i) + ".seg";
      std::vector<std::string> ids = Lines(ReadFile(dir / ("small/" + name)));
      Put(dir / ("left/" + name), Joined(ids));
      ids.erase(ids.begin() + face);
      Put(dir / ("without/" + name), Joined(ids));
    }
  }
  const std::string warning = "MORA WARNING\nMesh file left/spot.off: 1 of its 5856 faces is left out (corners not "
                              "three different vertices): position 2000, counted from 0; its segment id is skipped\n";
};

TEST_F(SpotWithoutAFace, ItsIdIsSkippedAndEveryOtherFaceKeepsItsOwn)
{
  for (const char *mesh : {"left", "without"}) {
    const std::string m = mesh;
    MakeDir("score-" + m);
    MakeDir("stats-" + m);
    MakeDir("split-" + m);
    // Said once per run, not once per segment file.
    const std::string err = m == "left" ? warning : "";
    const ProgramResult score = Run(REGIONSCORE, {m + "/spot.off", m, "score-" + m, "spot", "3"});
    EXPECT_EQ(score.status, 0);
    EXPECT_EQ(score.err, err);
    const ProgramResult stats = Run(REGIONSTATS, {m + "/spot.off", "-id", "spot", "-nFilesIn", "3", "-dirIn", m,
                                                  "-dirStat", "stats-" + m, "-area", "-numSegments", "-length", "-angle"});
    EXPECT_EQ(stats.status, 1);
    EXPECT_EQ(stats.err, err);
    const ProgramResult split = Run(REGIONSPLIT, {m + "/spot.off", "-seg", m + "/spot_1.seg", "split-" + m});
    EXPECT_EQ(split.status, 1);
    EXPECT_EQ(split.err, err);
  }
  EXPECT_EQ(ReadTree(dir / "score-left"), ReadTree(dir / "score-without"));
  EXPECT_EQ(ReadFile(dir / "score-left/spot.RI"), "0.324729\n0.314563\n0.0203797\n");
  EXPECT_EQ(ReadTree(dir / "stats-left"), ReadTree(dir / "stats-without"));
  EXPECT_EQ(ReadTree(dir / "split-left"), ReadTree(dir / "split-without"));
}

TEST_F(SpotWithoutAFace, SegmentFilesHoldOneIdPerFaceTheMeshFileDescribes)
{
  MakeDir("out");
  // One id per face read is one too few.
  Put(dir / "short/spot_0.seg", ReadFile(dir / "without/spot_0.seg"));
  Put(dir / "short/spot_1.seg", ReadFile(dir / "without/spot_1.seg"));
  ProgramResult result = Run(REGIONSCORE, {"left/spot.off", "short", "out", "spot", "2"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, warning + "Input error!\nSegment file short/spot_0.seg holds 5855 ids, but the mesh "
                                  "left/spot.off describes 5856 faces (5855 read, 1 left out)\n");
  Put(dir / "long/spot_0.seg", ReadFile(dir / "left/spot_0.seg") + "7\n");
  Put(dir / "long/spot_1.seg", ReadFile(dir / "left/spot_1.seg"));
  result = Run(REGIONSCORE, {"left/spot.off", "long", "out", "spot", "2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, warning + "MORA WARNING\nSegment file long/spot_0.seg holds more ids than the 5856 faces the "
                                  "mesh left/spot.off describes (5855 read, 1 left out): the rest is ignored\n");

  // regionTidy writes one id per face the target's file describes, the face
  // left out taking the id of the face before it, so the file reads back
  // to the same segments.
  result = Run(REGIONTIDY, {"spot.off", "small/spot_1.seg", "out/kept.seg", "left/spot.off", "-keepSegments"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, warning);
  std::vector<std::string> expected = Lines(ReadFile(dir / "small/spot_1.seg"));
  expected[face] = expected[face - 1];
  EXPECT_EQ(ReadFile(dir / "out/kept.seg"), Joined(expected));
  for (const char *first : {"out/kept.seg", "left/spot_1.seg"}) {
    const std::string name = std::string(first) == "out/kept.seg" ? "kept" : "given";
    Put(dir / (name + "/spot_0.seg"), ReadFile(dir / first));
    Put(dir / (name + "/spot_1.seg"), ReadFile(dir / "left/spot_0.seg"));
    MakeDir("score-" + name);
    result = Run(REGIONSCORE, {"left/spot.off", name, "score-" + name, "spot", "2"});
    EXPECT_EQ(result.status, 0);
  }
  EXPECT_EQ(ReadTree(dir / "score-kept"), ReadTree(dir / "score-given"));
}

TEST(Reports, AContentErrorIsBanneredAloneAndASystemErrorKeepsItsText)
{
  // In a fresh working directory regionStats -curv looks for its output
  // files, which are not there yet; that failed look-up is behind no report.
  ScratchDir dir;
  Put(dir / "m.off", ReadFile(DataPath("cube.off")) + "extra\n");
  Put(dir / "segs/m_0.seg", ReadFile(DataPath("cube_0.seg")));
  Put(dir / "segs/m_1.seg", ReadFile(DataPath("cube_0.seg")));
  std::string curvature;
  for (int v = 0; v < 8; v++) curvature += "0 0 0 0 0 0\n";
  Put(dir / "m.curv", curvature);
  std::filesystem::create_directories(dir / "stats");
  const std::string extra = "MORA ERROR\nFound extra text starting at line 23 in file m.off\n\n";
  const struct {
    const char *program;
    std::vector<std::string> args;
    std::string err;
  } runs[] = {
      {REGIONSTATS, {"m.off", "-id", "m", "-nFilesIn", "1", "-dirIn", "segs", "-dirStat", "stats", "-curv", "m.curv"},
       extra},
      {REGIONSTATS, {"m.off", "-id", "m", "-nFilesIn", "1", "-dirIn", "segs", "-dirStat", "stats", "-area"}, extra},
      {REGIONSCORE, {"m.off", "segs", "stats", "m", "2"}, extra},
      {REGIONTIDY, {"m.off", "segs/m_0.seg", "stats/t.seg", "m.off"}, extra + extra},
      {REGIONSPLIT, {"m.off", "-seg", "segs/m_0.seg", "stats"}, extra},
      {REGIONSTATS,
       {"missing.obj", "-id", "m", "-nFilesIn", "1", "-dirIn", "segs", "-dirStat", "stats", "-curv", "m.curv"},
       "MORA ERROR: No such file or directory\nUnable to open file missing.obj\n"
       "Cannot read mesh missing.obj with segment file segs/m_0.seg\n"},
  };
  for (const auto &r : runs) {
    const ProgramResult result = RunProgram(r.program, r.args, dir.path());
    EXPECT_EQ(result.err, r.err) << r.program << " " << r.args.back();
  }
}

}  // namespace
