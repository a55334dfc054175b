/*
 * Runs the regionSplit program as a separate process and compares its exit status, streams and
 * output files with exact texts. Most tests write a small mesh into a scratch directory of their
 * own, run the program there and read back the numbered .segment files; the last uses a real mesh.
 * A complete run ends with status 1, the same as a wrong argument or a segment file that cannot be
 * opened, so the status alone does not show success and the tests also check messages or files. A
 * return of -1 from the program's main appears here as 255.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

ProgramResult Split(const std::vector<std::string> &args) { return RunProgram(REGIONSPLIT, args); }

// Two triangles (a, b, c) and (c, b, d) in one segment and a third face in
// another; vertex 4 belongs to no face.
const char *two_segment_mesh =
    "OFF\n6 3 0\n0 0 0\n1 0 0\n0 1 0\n1.5 1.25 0\n7 7 7\n2 0 -0.000123456789\n3 0 1 2\n3 2 1 3\n3 1 5 3\n";

}  // namespace

TEST(RegionSplit, UsageAndArgumentErrors)
{
  // Fewer than two arguments give the usage text and status 0, while {"mesh.off", "-v"} is long
  // enough to be parsed and then fails for want of an output directory. A "-seg" without its value
  // is ignored, so that case ends with the same message.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{}, 0, "Usage: regionSplit fnMesh [-seg fnSeg] dirOutput [-v]\n", ""},
      {{"mesh.off"}, 0, "Usage: regionSplit fnMesh [-seg fnSeg] dirOutput [-v]\n", ""},
      {{"mesh.off", "-x", "out"}, 1, "", "Invalid program argument: -x"},
      {{"mesh.off", "out", "third"}, 1, "", "Invalid program argument: third"},
      {{"mesh.off", "-v"}, 255, "", "Please specify the input and output file names!\n"},
      {{"mesh.off", "-seg"}, 255, "", "Please specify the input and output file names!\n"},
      {{"mesh.off", ""}, 255, "", "Please specify the input and output file names!\n"},
      {{"missing.off", "out"}, 255, "", "Unable to open file missing.off\nCannot read missing.off\n"},
  };
  for (const auto &c : cases) {
    ProgramResult result = Split(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(RegionSplit, WritesDistinctVerticesPerSegmentInOrderOfFirstUse)
{
  ScratchDir dir;
  WriteFile(dir / "m.off", two_segment_mesh);
  // One id per face in file order: the first two triangles form segment 7, the third forms segment
  // 3.
  WriteFile(dir / "m.seg", "7\n7\n3\n");
  ProgramResult result = Split({dir / "m.off", "-seg", dir / "m.seg", dir.path()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  // Ids 7 and 3 are written under their positions 0 and 1; vertices 1 and 3
  // lie on the border and appear in both; vertex 4 is in no file.
  EXPECT_EQ(ReadFile(dir / "0.segment"), "4\n0\t0\t0\n1\t0\t0\n0\t1\t0\n1.5\t1.25\t0\n");
  // The third face is 1 5 3, so its vertices come in that order, and -0.000123456789 is cut to six
  // significant digits.
  EXPECT_EQ(ReadFile(dir / "1.segment"), "3\n1\t0\t0\n2\t0\t-0.000123457\n1.5\t1.25\t0\n");
  EXPECT_FALSE(FileExists(dir / "2.segment"));
}

TEST(RegionSplit, TrailingSlashAndNoSegmentFileAndVerbose)
{
  ScratchDir dir;
  WriteFile(dir / "m.off", two_segment_mesh);
  // Without ids all three faces fall into segment 0, whose faces use five of the six vertices.
  ProgramResult result = Split({"-v", dir / "m.off", dir.path() + "/"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadFile(dir / "0.segment"),
            "5\n0\t0\t0\n1\t0\t0\n0\t1\t0\n1.5\t1.25\t0\n2\t0\t-0.000123457\n");
  // The nine face sides share two edges, 1-2 and 1-3, which leaves 7. The triangle areas 0.5,
  // 0.875 and 0.625 add up to 2. The vertex count of 6 includes the one no face uses.
  EXPECT_EQ(BlankTimes(result.out), "Read mesh from " + (dir / "m.off") +
                     " ...\n  Time = T seconds\n  # Faces = 3\n  # Edges = 7\n  # Vertices = 6\n"
                     "Created segmentation ...\n  Time = T seconds\n  Area = 2\n  # Segments = 1\n"
                     "    0 : 3 (100.00%) 2 (100.00%)\n"
                     "output segments ...\n  Time = T seconds\n");
}

TEST(RegionSplit, FailuresOfSegmentFileAndOutput)
{
  ScratchDir dir;
  WriteFile(dir / "m.off", two_segment_mesh);
  WriteFile(dir / "short.seg", "1 2\n");

  // The status equals that of a complete run, so the message, on standard output here, is what
  // tells the two apart.
  ProgramResult missing = Split({dir / "m.off", "-seg", dir / "none.seg", dir.path()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "Cannot read seg info from " + (dir / "none.seg") + "\n");

  ProgramResult rejected = Split({dir / "m.off", "-seg", dir / "short.seg", dir.path()});
  EXPECT_EQ(rejected.status, 255);
  // The segment file is named, not the mesh.
  EXPECT_EQ(rejected.err, "Input error!\nSegment file " + (dir / "short.seg") + " holds 2 ids, but the mesh " + (dir / "m.off") +
                              " has 3 faces\n");

  // The output directory is not created by the program, so the first file already fails to open.
  ProgramResult no_dir = Split({dir / "m.off", dir / "absent"});
  EXPECT_EQ(no_dir.status, 255);
  EXPECT_EQ(no_dir.err, "Cannot create file " + (dir / "absent") + "/0.segment\n");
}

TEST(RegionSplit, OutputThatCannotBeWrittenInFullIsRemovedAndFails)
{
  ScratchDir dir;
  WriteFile(dir / "m.off", two_segment_mesh);
  WriteFile(dir / "two.seg", "7 7 3\n");
  ASSERT_EQ(mkdir((dir / "full").c_str(), 0755), 0);
  // The second segment's file is on a full disk; the first stays whole.
  ASSERT_EQ(symlink("/dev/full", (dir / "full/1.segment").c_str()), 0);
  MakeReadOnlyDir(dir, dir / "read-only");
  const struct {
    const char *out_dir;
    std::string err;  // OUT for the output directory
    bool first_written;
  } cases[] = {
      {"full", "Cannot write file OUT/1.segment\nRemoved the incomplete file OUT/1.segment\n", true},
      {"read-only", "Cannot create file OUT/0.segment\n", false},
  };
  // Holds the reason when there is no other user to run as. The read-only case needs one because
  // root may write into a directory whatever its permission bits say.
  const std::string no_user = NoUserToSwitchTo();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.out_dir);
    if (std::string(c.out_dir) == "read-only" && !no_user.empty()) continue;
    std::string out_dir = dir / c.out_dir;
    std::vector<std::string> args = {dir / "m.off", "-seg", dir / "two.seg", out_dir};
    ProgramResult result = std::string(c.out_dir) == "read-only" ? RunUnprivileged(REGIONSPLIT, args) : Split(args);
    EXPECT_EQ(result.status, 255);
    std::string err = c.err;
    // Puts the real directory in place of each OUT; the first case's text has two.
    for (size_t at = err.find("OUT"); at != std::string::npos; at = err.find("OUT", at)) err.replace(at, 3, out_dir);
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(FileExists(out_dir + "/0.segment"), c.first_written);
    // In the "full" case this also shows that the link to the device is gone; in the other the run
    // ended before this file's turn.
    EXPECT_FALSE(FileExists(out_dir + "/1.segment"));
  }
  EXPECT_EQ(ReadFile(dir / "full/0.segment"), "4\n0\t0\t0\n1\t0\t0\n0\t1\t0\n1.5\t1.25\t0\n");
  // Skipping comes last, so the full-disk checks have run even when the read-only case could not.
  if (!no_user.empty()) GTEST_SKIP() << "the read-only output directory was not tried: " << no_user;
}

TEST(RegionSplit, RealMeshWithRealSegmentation)
{
  ScratchDir dir;
  ProgramResult result = Split({DataPath("spot.off"), "-seg", DataPath("spot_0.seg"), dir.path()});
  EXPECT_EQ(result.status, 1);
  // spot_0 has 14 segments; every file's count line matches its lines.
  for (int i = 0; i < 14; i++) {
    std::string text = ReadFile(dir / (std::to_string(i) + ".segment"));
    // Stops the test here, since std::stoul throws on an empty text.
    ASSERT_FALSE(text.empty()) << i;
    size_t lines = 0;
    for (char c : text) lines += (c == '\n');
    // std::stoul reads the leading count and stops at the line end; the count line itself is the
    // one taken off.
    EXPECT_EQ(std::stoul(text), lines - 1) << i;
  }
  EXPECT_FALSE(FileExists(dir / "14.segment"));
  // Including the line end in the comparison pins the count to exactly 9, not a longer number
  // starting with 9.
  EXPECT_EQ(ReadFile(dir / "4.segment").substr(0, 2), "9\n");
}
