// Every thread count gives the bytes of a one-thread run: statistics files,
// reports, messages and statuses, on a real mesh and on the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Six curvature numbers for each of spot's 2930 vertices; the number of
// vertex broken (when given) reads "0.5e+" and cannot be read.
std::string SpotCurvatures(int broken = -1)
{
  std::string text;
  for (int v = 0; v < 2930; v++) {
    for (int k = 0; k < 6; k++)
      text += (v == broken && k == 3 ? std::string("0.5e+") : std::to_string((v * 7 + k * 13) % 101 * 0.01 - 0.5)) + " ";
    text += "\n";
  }
  return text;
}

// Runs regionStats in a fresh directory holding the given segment files of
// the test data (under segs/), with the thread count set.
RunRecord StatsWithThreads(const char *threads, const std::vector<std::string> &segs, const std::string &mesh,
                           const std::string &count, const std::vector<std::string> &options, int broken = -1)
{
  ScratchDir dir;
  CopyDataFiles(segs, dir / "segs");
  std::filesystem::create_directories(dir / "stats");
  WriteFile(dir / "curv.txt", SpotCurvatures(broken));
  std::vector<std::string> args = {mesh, "-id", "spot", "-nFilesIn", count, "-dirIn", "segs", "-dirStat", "stats"};
  args.insert(args.end(), options.begin(), options.end());
  ThreadsSetting setting(threads);
  ProgramResult result = RunProgram(REGIONSTATS, args, dir.path());
  return RecordRun(result, dir / "stats");
}

}  // namespace

TEST(RegionStatsThreads, OneAndEightThreadsWriteTheSameBytes)
{
  const std::vector<std::string> three = {"spot_0.seg", "spot_1.seg", "spot_2.seg"};
  const std::vector<std::string> every = {"-area", "-numSegments", "-length", "-angle", "-curv", "curv.txt"};
  std::vector<std::string> verbose = every;
  verbose.push_back("-v");
  const struct {
    const char *name;
    std::vector<std::string> segs;
    std::string mesh, count;
    std::vector<std::string> options;
    int status;
  } cases[] = {
      {"every statistic, verbose", three, DataPath("spot.off"), "3", verbose, 1},
      {"every statistic", three, DataPath("spot.off"), "3", every, 1},
      {"convexity", {"spot_0.seg"}, DataPath("spot.off"), "1", {"-convexity", MORA_TEST_DATA "/hulls", "-v"}, 1},
      {"missing third segment file", {"spot_0.seg", "spot_1.seg"}, DataPath("spot.off"), "3", verbose, 1},
      {"unreadable mesh", three, "missing.off", "3", verbose, 1},
  };
  for (const auto &c : cases) {
    RunRecord one = StatsWithThreads("1", c.segs, c.mesh, c.count, c.options);
    RunRecord eight = StatsWithThreads("8", c.segs, c.mesh, c.count, c.options);
    EXPECT_EQ(one.status, c.status) << c.name;
    ExpectSameRun(one, eight, c.name);
  }
  // A curvature file that cannot be read in full names the same vertex
  // whichever thread reads the piece that holds it.
  for (int broken : {0, 1234, 2929}) {
    RunRecord one = StatsWithThreads("1", three, DataPath("spot.off"), "3", {"-curv", "curv.txt"}, broken);
    RunRecord eight = StatsWithThreads("8", three, DataPath("spot.off"), "3", {"-curv", "curv.txt"}, broken);
    EXPECT_EQ(one.err, "Curvature info of vertex " + std::to_string(broken) +
                           " is missing or unreadable in curv.txt (6 numbers per vertex)\n");
    ExpectSameRun(one, eight, "curvature broken at vertex " + std::to_string(broken));
  }

  // The runs that load write every file they were asked for.
  RunRecord full = StatsWithThreads("8", three, DataPath("spot.off"), "3", every);
  for (const char *file : {"spot.area:", "spot.angleOnCut:", "spot.curvNotOnCut:", "spot.length:", "spot.nseg:"})
    EXPECT_NE(full.files.find(file), std::string::npos) << file;
}
