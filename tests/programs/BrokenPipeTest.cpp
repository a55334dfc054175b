// An output file that is a named pipe whose reader stops early (head -c 1)
// fails as a full disk does: the program says it cannot write the file,
// goes on as after a full disk, and ends with that failure's status; it is
// never ended by SIGPIPE. The programs are started with SIGPIPE at its
// default, as a shell starts them.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"

namespace {

struct BrokenPipeCase {
  const char *name;
  const char *program;
  std::vector<std::string> files;  // shipped data copied into the run's folder
  std::vector<std::string> args;
  std::string pipe;  // the output that is a pipe read by head -c 1
  int status;
  std::string err;
  // Outputs written after the pipe, with their contents; "" for the
  // contents of the same run with no pipe.
  std::vector<std::string> writtenAfter;
};

void PrintTo(const BrokenPipeCase &c, std::ostream *out) { *out << c.name; }

class BrokenPipe : public testing::TestWithParam<BrokenPipeCase> {};

TEST_P(BrokenPipe, FailsAsAFullDiskDoes)
{
  const BrokenPipeCase &c = GetParam();
  auto prepare = [&c](const ScratchDir &dir) {
    CopyDataFiles(c.files, dir.path());
    for (const char *folder : {"stats", "o"}) std::filesystem::create_directories(dir / folder);
    CopyDataFiles({"spot_0.seg", "spot_1.seg", "spot_2.seg"}, dir / "segs");
  };
  // The same run with no pipe gives the files that must still be written.
  ScratchDir whole;
  prepare(whole);
  const ProgramResult expected = RunProgram(c.program, c.args, whole.path());

  ScratchDir dir;
  prepare(dir);
  ASSERT_EQ(mkfifo((dir / c.pipe).c_str(), 0600), 0);
  const pid_t reader = StartProgram("head", {"-c", "1", c.pipe}, dir.path(), dir / "head.out", dir / "head.err");
  const ProgramResult result = RunProgram(c.program, c.args, dir.path());
  // A program that never opened the pipe leaves head waiting for a writer.
  kill(reader, SIGKILL);
  waitpid(reader, nullptr, 0);

  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(result.err, c.err);
  EXPECT_EQ(BlankTimes(result.out), BlankTimes(expected.out));
  EXPECT_EQ(ReadFile(dir / "head.out").size(), 1u);
  // The pipe was written to and failed: its name goes, as a cut-short file's.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / c.pipe))) << c.pipe;
  for (const std::string &file : c.writtenAfter) {
    EXPECT_TRUE(FileExists(dir / file)) << file;
    EXPECT_EQ(ReadFile(dir / file), ReadFile(whole / file)) << file;
  }
}

const std::vector<std::string> stats_args = {"spot.off", "-id",    "spot",   "-nFilesIn", "3",       "-dirIn",
                                             "segs",     "-dirStat", "stats", "-area",     "-angle",  "-length",
                                             "-numSegments"};

INSTANTIATE_TEST_SUITE_P(
    Programs, BrokenPipe,
    testing::Values(
        // The edges off the cuts of three segmentations: some 190 KB, past
        // what the pipe holds; the statistics after the angles still run.
        BrokenPipeCase{"regionStats",
                       REGIONSTATS,
                       {"spot.off"},
                       stats_args,
                       "stats/spot.angleNotOnCut",
                       1,
                       "Cannot write stats/spot.angleNotOnCut in full: the file is removed\n",
                       {"stats/spot.area", "stats/spot.areaRatio", "stats/spot.angleOnCut", "stats/spot.length",
                        "stats/spot.lengthRatio", "stats/spot.nseg"}},
        // The one segment of the whole fish: some 160 KB of vertices; the run
        // stops there as on a full disk.
        BrokenPipeCase{"regionSplit",
                       REGIONSPLIT,
                       {"blub_open.off"},
                       {"blub_open.off", "o"},
                       "o/0.segment",
                       255,
                       "Cannot write file o/0.segment\nRemoved the incomplete file o/0.segment\n",
                       {}}),
    [](const testing::TestParamInfo<BrokenPipeCase> &info) { return std::string(info.param.name); });

}  // namespace
