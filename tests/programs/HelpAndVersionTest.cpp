// -h, --help and --version of the batch programs and regionRender: the full
// usage or the version on standard output, status 0, whatever else the
// command line holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// One row of the table that the tests below loop over. The command line in fullRun serves twice:
// the help test appends "-h" to a copy of it, and the thread test runs it as it stands. Its file
// names are therefore relative to the scratch folder and must match the files which the thread
// test puts there.
struct Program {
  const char *name;
  const char *path;
  const char *usage;                 // the help's first line
  std::vector<std::string> options;  // each must start a line of the help
  std::vector<std::string> fullRun;  // a complete command line before the help word
};

// The usage is compared as a whole with the help's first line, so a changed synopsis has to be
// changed here too. The regionRender row exists only when REGIONRENDER is defined; without it the
// loops simply run over the other programs.
const Program programs[] = {
    {"regionScore", REGIONSCORE, "Usage: regionScore fnMesh dirIn dirOut modelId nSegs [options]",
     {"-CE", "-HD", "-RI", "-CD", "-all", "-v", "-h, --help", "--version"},
     {"spot.off", "segs", "out", "spot", "3"}},
    {"regionStats", REGIONSTATS,
     "Usage: regionStats fnMesh -id id -nFilesIn N -dirStat nameDirStat -dirIn nameDirIn [options]",
     {"-id", "-nFilesIn", "-dirIn", "-dirStat", "-area", "-numSegments", "-length", "-angle", "-curv", "-convexity",
      "-v", "-h, --help", "--version"},
     {"spot.off", "-id", "spot", "-nFilesIn", "3", "-dirIn", "segs", "-dirStat", "out", "-area"}},
    {"regionTidy", REGIONTIDY, "Usage: regionTidy fnMeshIn fnSegIn fnSegOut fnMeshOut [options]",
     {"-keepSegments", "-v", "-debug", "-h, --help", "--version"},
     {"spot.off", "spot.seg", "out.seg", "spot.off"}},
    {"regionSplit", REGIONSPLIT, "Usage: regionSplit fnMesh [-seg fnSeg] dirOutput [-v]",
     {"-seg", "-v", "-h, --help", "--version"},
     {"spot.off", "-seg", "spot.seg", "out"}},
#ifdef REGIONRENDER
    {"regionRender", REGIONRENDER,
     "Usage: regionRender mesh segfile out.png [-views N|front,side,top,iso] [-size WxH] [-compare other.seg] [-cuts] "
     "[-ply out.ply] [-v]",
     {"-views", "-size", "-compare", "-cuts", "-ply", "-v", "-h, --help", "--version"},
     {"spot.off", "spot.seg", "out.png", "-ply", "out.ply"}},
#endif
};

// With no newline in the text, find gives npos and substr returns the whole text, so empty output
// yields an empty line rather than an exception.
std::string FirstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

// An option counts only after exactly two spaces at the start of a line and with a space behind
// it. The trailing space keeps "-v" from matching a line for "-views", and an option in the middle
// of a description does not count.
bool StartsALine(const std::string &text, const std::string &option)
{
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  " + option + " ", 0) == 0) return true;
  // Reached also for empty text, where getline gives no line at all.
  return false;
}

}  // namespace

TEST(HelpAndVersion, HelpPrintsTheFullUsageAndExitsZero)
{
  for (const Program &program : programs) {
    SCOPED_TRACE(program.name);
    // The folder starts empty and no input is copied in, so the full command line names a mesh
    // that is not there. Status 0 with an empty error output then shows that the help word wins
    // over the rest of the run.
    ScratchDir scratch;
    std::vector<std::vector<std::string>> commands = {{"-h"}, {"--help"}, program.fullRun};
    // Added to the copy inside commands, as the table is const. For regionSplit the third command
    // becomes "spot.off -seg spot.seg out -h".
    commands.back().push_back("-h");
    for (const auto &args : commands) {
      ProgramResult run = RunProgram(program.path, args, scratch.path());
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(FirstLine(run.out), program.usage);
      // The newline in front requires the exit status section to start a line of its own.
      EXPECT_NE(run.out.find("\nExit status: "), std::string::npos) << run.out;
      for (const std::string &option : program.options) EXPECT_TRUE(StartsALine(run.out, option)) << option;
    }
    // Help reads and writes nothing.
    for (const char *name : {"out.seg", "out", "out.png", "out.ply"}) EXPECT_FALSE(FileExists(scratch / name));
  }
}

TEST(HelpAndVersion, VersionPrintsNameAndVersionAndExitsZero)
{
  for (const Program &program : programs) {
    SCOPED_TRACE(program.name);
    ProgramResult run = RunProgram(program.path, {"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(program.name) + " " + MORA_VERSION + "\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST(HelpAndVersion, AnOptionValueSpelledLikeHelpIsOnlyAValue)
{
  // "-id -h" names the model "-h"; the run goes on to its own checks.
  ProgramResult stats = RunProgram(REGIONSTATS, {DataPath("spot.off"), "-id", "-h"});
  EXPECT_EQ(stats.status, 1);
  EXPECT_EQ(stats.out, "");
  EXPECT_EQ(stats.err, "Not enough files to analyze!\n");

  ScratchDir scratch;
  // "--help" stands where -seg expects a file name, so it is opened as one and fails. This message
  // is expected on standard output, not on the error output.
  ProgramResult split = RunProgram(REGIONSPLIT, {DataPath("spot.off"), "-seg", "--help", scratch.path()});
  EXPECT_EQ(split.status, 1);
  EXPECT_EQ(split.out, "Cannot read seg info from --help\n");
#ifdef REGIONRENDER
  ProgramResult render =
    RunProgram(REGIONRENDER, {DataPath("spot.off"), DataPath("spot_1.seg"), scratch / "o.png", "-compare", "--help"});
  EXPECT_EQ(render.status, 1);
  EXPECT_EQ(render.out, "Cannot read seg info from --help\n");
#endif
}

TEST(HelpAndVersion, LookalikesKeepTheirOldMeaning)
{
  // Only the exact words are help: "-help" stays an invalid option.
  ProgramResult score = RunProgram(REGIONSCORE, {"-help"});
  EXPECT_EQ(score.status, 1);
  // This message ends without a newline, unlike the one from regionTidy below.
  EXPECT_EQ(score.err, "Invalid program argument: -help");
  ProgramResult tidy = RunProgram(REGIONTIDY, {"-version"});
  EXPECT_EQ(tidy.status, 1);
  EXPECT_EQ(tidy.err, "missing input!\n");
}

// A MORA_THREADS the programs cannot use is said once, before the run goes
// on with the machine's threads and the same results; a usable one, or none,
// adds nothing.
TEST(ThreadSetting, AnUnusableSettingIsSaidAndTheRunGoesOn)
{
  // hardware_concurrency may return 0 when the count is unknown; the expected message then names 1
  // thread.
  const std::string hardware = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
  for (const Program &program : programs) {
    SCOPED_TRACE(program.name);
    ScratchDir scratch;
    CopyDataFiles({"spot.off"}, scratch.path());
    WriteFile(scratch / "spot.seg", ReadFile(DataPath("spot_1.seg")));
    std::filesystem::create_directories(scratch / "segs");
    std::filesystem::create_directories(scratch / "out");
    for (int k = 0; k < 3; k++) WriteFile(scratch / ("segs/spot_" + std::to_string(k) + ".seg"),
                                          ReadFile(DataPath("spot_" + std::to_string(k) + ".seg")));
    ProgramResult plain;
    {
      // The baseline runs with a usable setting, and the block ends this object's life before the
      // loop makes its own.
      ThreadsSetting usable("3");
      plain = RunProgram(program.path, program.fullRun, scratch.path());
    }
    EXPECT_EQ(plain.err, "");
    // Taken before the loop, since the later runs write into the same folder and must leave it
    // with these same contents.
    const std::string results = ReadTree(scratch.path());
    for (const char *setting : {"abc", "0", "-2", "3x", ""}) {
      SCOPED_TRACE(std::string("MORA_THREADS='") + setting + "'");
      ThreadsSetting unusable(setting);
      ProgramResult run = RunProgram(program.path, program.fullRun, scratch.path());
      // Compared with the baseline rather than with 0, because regionStats ends a completed run
      // with status 1.
      EXPECT_EQ(run.status, plain.status);
      EXPECT_EQ(BlankTimes(run.out), BlankTimes(plain.out));
      EXPECT_EQ(run.err, "MORA WARNING\nMORA_THREADS is '" + std::string(setting) +
                             "', not a positive whole number: it is ignored and the " + hardware +
                             " hardware threads are used\n");
      EXPECT_EQ(ReadTree(scratch.path()), results);
    }
  }
}
