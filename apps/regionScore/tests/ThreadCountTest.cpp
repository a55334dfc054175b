// Every thread count gives the bytes of a one-thread run: result files,
// reports, messages and statuses, on a real mesh and on the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Runs regionScore in a fresh directory holding the given segment files of
// the test data (under segs/) and an empty out/, with the thread count set.
RunRecord ScoreWithThreads(const char *threads, const std::vector<std::string> &segs, const std::string &mesh,
                     const std::string &count, const std::vector<std::string> &options, const std::string &shortFile,
                     const std::string &pipeFile)
{
  ScratchDir dir;
  CopyDataFiles(segs, dir / "segs");
  // A file cut after its first ten ids.
  if (!shortFile.empty()) WriteFile(dir / ("segs/" + shortFile), ReadFile(DataPath(shortFile)).substr(0, 30));
  // A pipe that nobody writes: opening it waits for ever.
  if (!pipeFile.empty() && mkfifo((dir / ("segs/" + pipeFile)).c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
  std::filesystem::create_directories(dir / "out");
  std::vector<std::string> args = {mesh, "segs", "out", "spot", count};
  args.insert(args.end(), options.begin(), options.end());
  ThreadsSetting setting(threads);
  ProgramResult result = RunProgram(PROGRAM, args, dir.path());
  return RecordRun(result, dir / "out");
}

}  // namespace

TEST(RegionScoreThreads, OneAndEightThreadsWriteTheSameBytes)
{
  const std::vector<std::string> three = {"spot_0.seg", "spot_1.seg", "spot_2.seg"};
  const struct {
    const char *name;
    std::vector<std::string> segs;
    std::string mesh, count;
    std::vector<std::string> options;
    int status;
    std::string shortFile = "";
    std::string pipeFile = "";
  } cases[] = {
      {"the first four measures, verbose", three, DataPath("spot.off"), "3", {"-v"}, 0},
      {"every measure, verbose", three, DataPath("spot.off"), "3", {"-all", "-v"}, 0},
      {"the first four measures", three, DataPath("spot.off"), "3", {}, 0},
      {"two measures", three, DataPath("spot.off"), "3", {"-CD", "-RI"}, 0},
      {"missing third segment file", {"spot_0.seg", "spot_1.seg"}, DataPath("spot.off"), "3", {"-v"}, 1},
      {"unreadable mesh", three, "missing.off", "3", {"-v"}, 1},
      // Files are read ahead of a failing one: a short second file fails the
      // run whatever the third and the fifth are.
      {"short second file before a missing fourth", three, DataPath("spot.off"), "5", {"-v"}, 1, "spot_1.seg"},
      // ... but a pipe after the failing file is never opened.
      {"short second file before a pipe without a writer", {"spot_0.seg", "spot_1.seg"}, DataPath("spot.off"), "3",
       {"-v"}, 1, "spot_1.seg", "spot_2.seg"},
  };
  for (const auto &c : cases) {
    RunRecord one = ScoreWithThreads("1", c.segs, c.mesh, c.count, c.options, c.shortFile, c.pipeFile);
    for (const char *threads : {"2", "8"})
      ExpectSameRun(one, ScoreWithThreads(threads, c.segs, c.mesh, c.count, c.options, c.shortFile, c.pipeFile),
                    c.name + std::string(", ") + threads + " threads");
    EXPECT_EQ(one.status, c.status) << c.name;
    if (c.status == 0) {
      EXPECT_NE(one.files.find("spot.CD:\n"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(one.files, "") << c.name;
    }
  }
}
