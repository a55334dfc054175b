// The driver of regionStats: arguments, loading, the verbose header, the
// summary, and the area and segment-count statistics.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "StatsFixtures.h"

using namespace mora;

namespace {

// Each test builds meshes and segment files in a scratch directory, runs the regionStats program
// there and compares its status, both output streams and the files under stats with expected text.
// Status 1 is expected from runs that succeed as well as from those that fail, so success shows
// only in the messages and files. Most inputs use the eight equal faces of the octahedron, which
// keeps the expected areas and angles easy to work out by hand. Running times vary, so verbose
// reports go through BlankTimes before they are compared.
const std::string usage =
    "Usage:regionStats fnMesh -id id -nFilesIn N -dirStat nameDirStat -dirIn nameDirIn [options]\n";
// The closing summary starts with this row of stars, which lets a test find where the summary
// begins.
const std::string summary_tail = "*********************************************************************\n";

// The id comes first and the count second, the reverse of the vector constructor: Repeat(4, 8) is
// eight faces of segment 4. The parentheses matter, since braces would make a vector of the two
// numbers.
std::vector<int> Repeat(int id, int count) { return std::vector<int>(count, id); }

// Right triangles of the given leg lengths, each on three vertices of its own.
std::string TrianglesOff(const std::vector<std::pair<double, double>> &legs)
{
  std::string text = "OFF\n" + std::to_string(3 * legs.size()) + " " + std::to_string(legs.size()) + " 0\n";
  for (size_t k = 0; k < legs.size(); k++) {
    // Each triangle lies in a plane of its own, z = k, so no two triangles share a vertex position
    // or an edge.
    double z = static_cast<double>(k);
    text += "0 0 " + std::to_string(z) + "\n" + std::to_string(legs[k].first) + " 0 " + std::to_string(z) +
            "\n0 " + std::to_string(legs[k].second) + " " + std::to_string(z) + "\n";
  }
  // Triangle k uses vertices 3k to 3k + 2, in the order they were written above; triangle 1 is "3
  // 3 4 5".
  for (size_t k = 0; k < legs.size(); k++)
    text += "3 " + std::to_string(3 * k) + " " + std::to_string(3 * k + 1) + " " + std::to_string(3 * k + 2) + "\n";
  return text;
}

}  // namespace

TEST(RegionStats, ArgumentErrors)
{
  ScratchDir dir;
  // Complete except for -nFilesIn, so a case built with nothing added fails on the file count
  // alone.
  const std::vector<std::string> base = {"m.off", "-id", "m", "-dirIn", "in", "-dirStat", "out"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  // Some cases hold several errors and so fix which one is reported: a bare -curv without a file
  // count is answered by the count message. A repeated -nFilesIn with no value after it undoes the
  // 2 given before. The message for an unknown option has no newline at its end, while the one for
  // a second file name has, and the comparison below is exact.
  const struct {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {{}, usage, ""},
      {with({}), "", "Not enough files to analyze!\n"},
      {with({"-nFilesIn", "0"}), "", "Not enough files to analyze!\n"},
      {with({"-nFilesIn", "-3"}), "", "Not enough files to analyze!\n"},
      {with({"-nFilesIn", "abc"}), "", "Not enough files to analyze!\n"},
      {with({"-nFilesIn", "2", "-nFilesIn"}), "", "Not enough files to analyze!\n"},
      {with({"-nFilesIn", "1", "-curv"}), "", "Please give curvature info!\n"},
      {with({"-curv"}), "", "Not enough files to analyze!\n"},
      {with({"-nFilesIn", "1", "-convexity"}), "", "Please give convexity hull info!\n"},
      {with({"-nFilesIn", "1", "-convexity", "h", "-curv"}), "", "Please give curvature info!\n"},
      {with({"-nFilesIn", "1", "-convexity", ""}), "", "Please give convexity hull info!\n"},
      {with({"-nFilesIn", "1", "-foo"}), "", "Invalid program argument: -foo"},
      {with({"-nFilesIn", "1", "-V"}), "", "Invalid program argument: -V"},
      {with({"-nFilesIn", "1", "second.off"}), "", "Invalid program argument: second.off\n"},
      {{"-id", "m", "-nFilesIn", "1", "-dirIn", "in", "-dirStat", "out"}, "", "Please give the mesh file!\n"},
      {{"m.off", "-nFilesIn", "1", "-dirIn", "in", "-dirStat", "out"}, "", "Please give the model id (-id)!\n"},
      {{"m.off", "-nFilesIn", "1", "-dirStat", "out", "-id", "m", "-dirIn"}, "",
       "Please give the directory of the segment files (-dirIn)!\n"},
      {{"m.off", "-nFilesIn", "1", "-id", "m", "-dirIn", "in"}, "",
       "Please give the directory of the statistics files (-dirStat)!\n"},
      {{"m.off", "-nFilesIn", "1", "-id", "m", "-dirIn", "in", "-dirStat", ""}, "",
       "Please give the directory of the statistics files (-dirStat)!\n"},
      {{"m.off", "-nFilesIn", "1", "-dirIn", "in", "-dirStat", "out", "-id"}, "",
       "Please give the model id (-id)!\n"},
  };
  for (const auto &c : cases) {
    ProgramResult result = RunProgram(REGIONSTATS, c.args, dir.path());
    EXPECT_EQ(result.status, 1) << c.err;
    EXPECT_EQ(result.out, c.out) << c.err;
    EXPECT_EQ(result.err, c.err);
  }
  // All the cases share this directory, so one check at the end shows that no rejected command
  // line left a file or directory behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(RegionStats, ReadsEverySegmentationAndPrintsTheSummary)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  WriteSegmentations(dir, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}, Repeat(4, 8)});
  // No statistic selected: the files are still read, nothing is written.
  // A value option takes the next word whatever it looks like, and the
  // count is read from its leading digits.
  ProgramResult result = RunProgram(
      REGIONSTATS, {"-dirStat", "stats", "oct.off", "-id", "-v", "-id", "oct", "-nFilesIn", "2 files", "-dirIn", "segs"},
      dir.path());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  // The first -id swallows -v, so verbose stays off, and the second -id replaces that value. Names
  // starting with oct show that the later one won.
  EXPECT_EQ(result.out.substr(0, 6), "oct_0\n");
  EXPECT_NE(result.out.find("oct_1\n"), std::string::npos);
  // Everything from the stars to the end is compared. If the stars are missing, find gives npos
  // and substr throws, which fails the test.
  EXPECT_EQ(BlankTimes(result.out.substr(result.out.find(summary_tail))),
            summary_tail + "Statistics for model oct is acquired!\nTotal time = T\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir / "stats"));
}

TEST(RegionStats, VerboseReportsOfTheDriverAndTheAreaStatistics)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  // The ids are neither consecutive nor starting at 0. The report numbers the segments 0 and 1 all
  // the same, so 5 and 2, or 3 and 9, do not appear in it.
  WriteSegmentations(dir, "oct", {{5, 5, 5, 5, 2, 2, 2, 2}, {3, 3, 3, 3, 3, 3, 3, 9}});
  // The options are given as -numSegments, then -area, but the report lists and handles the area
  // first: the order of the statistics does not follow the command line.
  ProgramResult result = RunStats(dir, "oct.off", "oct", 2, {"-numSegments", "-v", "-area"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  // A face has area 0.866025, so eight make 6.9282 and seven 6.06218. The later totalArea of
  // segmentation 1 is 6.062 because its one-face segment is trivial and left out of the sum.
  EXPECT_EQ(BlankTimes(result.out),
            "oct_0\n"
            "Read mesh from oct.off and segs/oct_0.seg ...\n  Time = T seconds\n"
            "Created segmentation ...\n  Time = T seconds\n  Area = 6.9282\n  # Segments = 2\n"
            "    0 : 4 (50.00%) 3.4641 (50.00%)\n    1 : 4 (50.00%) 3.4641 (50.00%)\n"
            "oct_1\n"
            "Read mesh from oct.off and segs/oct_1.seg ...\n  Time = T seconds\n"
            "Created segmentation ...\n  Time = T seconds\n  Area = 6.9282\n  # Segments = 2\n"
            "    0 : 7 (87.50%) 6.06218 (87.50%)\n    1 : 1 (12.50%) 0.866025 (12.50%)\n"
            "Spend T seconds to read in all  2 segmentations\n"
            "There are 2 input files from directory segs:\n"
            "Stat files will be put in stats\n"
            "Stat items: area numSegments  \n"
            "Processing segment area info \n"
            "  segmentation  0: totalArea = 6.928, nSegments =   2, non-trivial segments =   2\n"
            "  segmentation  1: totalArea = 6.062, nSegments =   2, non-trivial segments =   1\n"
            "Area info dumped\nAreaRatio dumped\n"
            "Processing numSegments info \nNumSegments info dumped\n" +
                summary_tail + "Statistics for model oct is acquired!\nTotal time = T\n");
  // One line per non-trivial segment, with the segmentations one after the other: two halves from
  // the first, then the whole of what remains in the second.
  EXPECT_EQ(ReadFile(dir / "stats/oct.area"), "0.5\n0.5\n1\n");
  // The share is multiplied by the number of non-trivial segments, so an average segment gives 1:
  // 0.5 * 2 for the first segmentation and 1 * 1 for the second.
  EXPECT_EQ(ReadFile(dir / "stats/oct.areaRatio"), "1\n1\n1\n");
  // Each line holds the number of segments, a tab, and the number of non-trivial ones.
  EXPECT_EQ(ReadFile(dir / "stats/oct.nseg"), "2\t2\n2\t1\n");
}

TEST(RegionStats, TrivialSegmentsByFaceCountAndAreaShare)
{
  ScratchDir dir;
  // Segmentation 0: faces 0-2 (area 1 of 10000, exactly the limit) and
  // faces 3-5. Segmentation 1: the same with face 2 a little smaller (below
  // the limit), and the two large faces 3 and 4 alone in a segment of their
  // own (2 faces: trivial whatever their area), so only face 5 is left.
  WriteFile(dir / "a.off", TrianglesOff({{1, 0.5}, {1, 0.5}, {1, 1}, {2, 9998}, {1, 1}, {1, 1}}));
  // Face 2 now has area 0.4999, so its segment has 0.9999 of 9999.9999, just under 0.0001.
  WriteFile(dir / "b.off", TrianglesOff({{1, 0.5}, {1, 0.5}, {1, 0.9998}, {2, 9998}, {1, 1}, {1, 1}}));
  WriteSegmentations(dir, "a", {{0, 0, 0, 1, 1, 1}});
  WriteSegmentations(dir, "b", {{0, 0, 0, 1, 1, 2}});
  ProgramResult a = RunStats(dir, "a.off", "a", 1, {"-area", "-numSegments"});
  ProgramResult b = RunStats(dir, "b.off", "b", 1, {"-area", "-numSegments", "-v"});
  EXPECT_EQ(a.status, 1);
  // Both segments count, so a share that equals the limit is not trivial.
  EXPECT_EQ(ReadFile(dir / "stats/a.nseg"), "2\t2\n");
  EXPECT_EQ(ReadFile(dir / "stats/a.area"), "0.0001\n0.9999\n");
  // The shares 0.0001 and 0.9999, each times the two non-trivial segments.
  EXPECT_EQ(ReadFile(dir / "stats/a.areaRatio"), "0.0002\n1.9998\n");
  EXPECT_EQ(ReadFile(dir / "stats/b.nseg"), "3\t0\n");
  // With no non-trivial segment left, the area files are still created, but empty.
  EXPECT_EQ(ReadFile(dir / "stats/b.area"), "");
  EXPECT_EQ(ReadFile(dir / "stats/b.areaRatio"), "");
  EXPECT_NE(b.out.find("  segmentation  0: totalArea = 0.000, nSegments =   3, non-trivial segments =   0\n"),
            std::string::npos);
}

TEST(RegionStats, SegmentPathsAndLoadFailures)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  // A directory whose name ends in a backslash, which is an ordinary character in a Linux file
  // name.
  std::filesystem::create_directories(dir / "segs\\");
  std::filesystem::create_directories(dir / "stats");
  WriteFile(dir / "segs\\/oct_0.seg", SegFile(Repeat(0, 8)));
  // Both spellings must lead to the same file, so a backslash at the end does not stand in for the
  // slash before the file name.
  for (const char *segs : {"segs\\", "segs\\/"}) {
    ProgramResult result =
        RunProgram(REGIONSTATS, {"oct.off", "-id", "oct", "-nFilesIn", "1", "-dirIn", segs, "-dirStat", "stats/",
                                 "-numSegments"},
                   dir.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "stats/oct.nseg"), "1\t1\n");
  }

  // The name of a segmentation is printed before it is loaded, so it appears even when loading
  // fails. A missing segment file is reported on standard output, the other failures on standard
  // error.
  const struct {
    std::string mesh, seg0;
    int nfiles;
    std::string out, err;
  } cases[] = {
      // The second segment file is missing.
      {"oct.off", SegFile(Repeat(0, 8)), 2, "oct_0\noct_1\nCannot read seg info from segs/oct_1.seg\n", ""},
      {"oct.off", SegFile(Repeat(0, 7)), 1, "oct_0\n",
       "Input error!\nSegment file segs/oct_0.seg holds 7 ids, but the mesh oct.off has 8 faces\n"},
      {"none.off", SegFile(Repeat(0, 8)), 1, "oct_0\n",
       "Unable to open file none.off\nCannot read mesh none.off with segment file segs/oct_0.seg\n"},
      {"empty.off", SegFile(Repeat(0, 8)), 1, "oct_0\n",
       "MORA ERROR\nNo faces in file empty.off\nCannot read mesh empty.off with segment file segs/oct_0.seg\n"},
  };
  WriteFile(dir / "empty.off", "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n");
  for (const auto &c : cases) {
    // An empty list writes no segment file; the call only makes sure that segs and stats exist.
    WriteSegmentations(dir, "oct", {});
    WriteFile(dir / "segs/oct_0.seg", c.seg0);
    std::filesystem::remove(dir / "segs/oct_1.seg");
    ProgramResult result = RunStats(dir, c.mesh, "oct", c.nfiles, {"-area"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // Also holds where the first segmentation loaded and the second did not: no area file is
    // written unless all of them load.
    EXPECT_FALSE(FileExists(dir / "stats/oct.area"));
  }
}

TEST(RegionStats, UnwritableFilesAndConvexityGoOnWithTheOtherStatistics)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  WriteSegmentations(dir, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}});
  // .areaRatio cannot be opened: .area stays written.
  std::filesystem::create_directories(dir / "stats/oct.areaRatio");
  ProgramResult result = RunStats(dir, "oct.off", "oct", 1, {"-area", "-convexity", "hulls", "-numSegments"});
  EXPECT_EQ(result.status, 1);
  // Despite the word "exit" in the message, the run goes on: the hull error follows, and the
  // segment counts are still written below.
  EXPECT_EQ(result.err,
            "Cannot dump area info, exit!\n"
            "  Cannot locate hull's area & volume info!\n");
  EXPECT_EQ(ReadFile(dir / "stats/oct.area"), "0.5\n0.5\n");
  EXPECT_EQ(ReadFile(dir / "stats/oct.nseg"), "2\t2\n");
  EXPECT_FALSE(FileExists(dir / "stats/oct.convexity"));
  EXPECT_NE(result.out.find("Statistics for model oct is acquired!\n"), std::string::npos);

  // No directory for the statistics: the area and length statistics report it.
  result = RunProgram(REGIONSTATS,
                      {"oct.off", "-id", "oct", "-nFilesIn", "1", "-dirIn", "segs", "-dirStat", "missing", "-area",
                       "-angle", "-length", "-numSegments"},
                      dir.path());
  EXPECT_EQ(result.status, 1);
  // The angle and segment-count files cannot be opened either, but nothing is said of them.
  EXPECT_EQ(result.err, "Cannot dump area info, exit!\nCannot dump length info, exit!\n");
  EXPECT_FALSE(FileExists(dir / "missing"));
}

TEST(RegionStats, FilesThatCannotBeWrittenInFullAreReportedAndRemoved)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  WriteSegmentations(dir, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}});
  // One row of six numbers for each of the six vertices of the octahedron.
  WriteFile(dir / "curv.txt", "1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5 6\n");
  // Every write to /dev/full fails as on a full disk.
  for (const char *extension : {".area", ".nseg", ".length", ".angleOnCut", ".curvNotOnCut"})
    std::filesystem::create_symlink("/dev/full", dir / (std::string("stats/oct") + extension));
  ProgramResult result =
      RunStats(dir, "oct.off", "oct", 1, {"-area", "-angle", "-curv", "curv.txt", "-length", "-numSegments"});
  EXPECT_EQ(result.status, 1);
  // The area and length statistics add a message of their own after the failed file; the angle,
  // curvature and segment-count statistics do not.
  EXPECT_EQ(result.err,
            "Cannot write stats/oct.area in full: the file is removed\n"
            "Cannot dump area info, exit!\n"
            "Cannot write stats/oct.angleOnCut in full: the file is removed\n"
            "Cannot write stats/oct.curvNotOnCut in full: the file is removed\n"
            "Cannot write stats/oct.length in full: the file is removed\n"
            "Cannot dump length info, exit!\n"
            "Cannot write stats/oct.nseg in full: the file is removed\n");
  // is_symlink looks at the link itself. A check that followed it would ask about /dev/full
  // instead of the name in stats.
  for (const char *extension : {".area", ".nseg", ".length", ".angleOnCut", ".curvNotOnCut"})
    EXPECT_FALSE(std::filesystem::is_symlink(dir / (std::string("stats/oct") + extension))) << extension;
  // The files that could be written are whole.
  std::string eight_angles;
  // The cut is the four equator edges, which leaves 8 of the 12 edges uncut. Each gives 2 pi minus
  // the interior dihedral angle of the octahedron, 6.28319 - 1.91063 = 4.37255 after rounding.
  for (int k = 0; k < 8; k++) eight_angles += "4.37255\n";
  EXPECT_EQ(ReadFile(dir / "stats/oct.angleNotOnCut"), eight_angles);
  // The ratio file is written although .length failed. The area statistic differs: it stops at its
  // first file, so .areaRatio is never made.
  EXPECT_EQ(ReadFile(dir / "stats/oct.lengthRatio"), "1\n");
  EXPECT_FALSE(FileExists(dir / "stats/oct.areaRatio"));
  EXPECT_NE(result.out.find("Statistics for model oct is acquired!\n"), std::string::npos);
}

// A device named as a statistics file is a failed write like any other, but
// it stays (its name is not the program's to remove) and is not said to be
// removed. The test makes devices of its own that take no bytes.
TEST(RegionStats, DevicesThatTakeNoBytesFailAndStay)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  WriteSegmentations(dir, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}});
  const std::vector<std::string> devices = {"stats/oct.area", "stats/oct.angleOnCut", "stats/oct.nseg"};
  // The nodes must exist before the run, in the stats directory made by WriteSegmentations. If one
  // cannot be made, GTEST_SKIP leaves the test at once and the program is not run.
  for (const std::string &device : devices)
    if (mknod((dir / device).c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
      GTEST_SKIP() << "no device can be made here (mknod needs the right to make devices): " << std::strerror(errno);
  const ProgramResult result = RunStats(dir, "oct.off", "oct", 1, {"-area", "-angle", "-numSegments"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Cannot write stats/oct.area in full\n"
            "Cannot dump area info, exit!\n"
            "Cannot write stats/oct.angleOnCut in full\n"
            "Cannot write stats/oct.nseg in full\n");
  for (const std::string &device : devices) {
    // The word struct is needed because stat is also the name of a function.
    struct stat info;
    // lstat examines the name itself without following links. It is an ASSERT because info holds
    // nothing to check if the call fails.
    ASSERT_EQ(lstat((dir / device).c_str(), &info), 0) << device << " was removed";
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << device;
  }
  EXPECT_NE(result.out.find("Statistics for model oct is acquired!\n"), std::string::npos);
}
