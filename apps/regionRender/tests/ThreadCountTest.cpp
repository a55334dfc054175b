// regionRender draws each view on a thread of its own and prepares the
// renderer beside the reading of the mesh: the picture is byte for byte the
// same at every thread count (run under ThreadSanitizer by the test command).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"

TEST(RegionRenderThreads, ThePictureIsTheSameAtEveryThreadCount)
{
  unsetenv("DISPLAY");
  ScratchDir scratch;
  std::string pictures[3];
  const char *counts[] = {"1", "2", "5"};
  for (int k = 0; k < 3; k++) {
    ThreadsSetting threads(counts[k]);
    const std::string out = scratch / (std::string("t") + counts[k] + ".png");
    const ProgramResult run = RunProgram(REGIONRENDER, {DataPath("blub_open.off"), DataPath("dataset/segs/sdf8/blub_open.seg"),
                                                        out, "-views", "5", "-cuts", "-ply", out + ".ply"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    pictures[k] = ReadFile(out) + ReadFile(out + ".ply");
  }
  EXPECT_FALSE(pictures[0].empty());
  EXPECT_TRUE(pictures[0] == pictures[1]);
  EXPECT_TRUE(pictures[0] == pictures[2]);
}
