// Every thread count gives the bytes of a one-thread run: the segment file,
// reports, messages and statuses, on real meshes and on the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

RunRecord TidyWithThreads(const char *threads, const std::vector<std::string> &args)
{
  ScratchDir dir;
  std::vector<std::string> words = args;
  // Before the target mesh: the third word, or with -points the fifth.
  words.insert(words.begin() + (args[0] == "-points" ? 4 : 2), dir / "out.seg");
  ThreadsSetting setting(threads);
  ProgramResult result = RunProgram(REGIONTIDY, words);
  return RecordRun(result, dir.path());
}

}  // namespace

TEST(RegionTidyThreads, OneAndEightThreadsWriteTheSameBytes)
{
  const struct {
    const char *name;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"spot onto itself", {DataPath("spot.off"), DataPath("spot_2.seg"), DataPath("spot.off"), "-v"}, 0},
      {"spot onto the hand", {DataPath("spot.off"), DataPath("spot_1.seg"), DataPath("hand.off"), "-v"}, 0},
      {"hand onto spot", {DataPath("hand.off"), DataPath("hand_1.seg"), DataPath("spot.off")}, 0},
      {"unreadable target mesh", {DataPath("spot.off"), DataPath("spot_1.seg"), "missing.off", "-v"}, 255},
      // The vertices of spot's PLY file as points, with their labels, onto
      // the hand and onto spot.
      {"points onto the hand", {"-points", DataPath("spot_1.ply"), "-labels", DataPath("spot_1_vertices.seg"),
                                DataPath("hand.off"), "-v"}, 0},
      {"points onto spot", {"-points", DataPath("spot_1.ply"), "-labels", DataPath("spot_1_vertices.seg"),
                            DataPath("spot.off"), "-v", "-keepSegments"}, 0},
  };
  for (const auto &c : cases) {
    RunRecord one = TidyWithThreads("1", c.args);
    RunRecord eight = TidyWithThreads("8", c.args);
    EXPECT_EQ(one.status, c.status) << c.name;
    ExpectSameRun(one, eight, c.name);
    if (c.status == 0) {
      EXPECT_NE(one.files.find("out.seg:\n"), std::string::npos) << c.name;
    }
  }
}
