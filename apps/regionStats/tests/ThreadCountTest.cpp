// Every thread count gives the bytes of a one-thread run: statistics files,
// reports, messages and statuses, on a real mesh and on the failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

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

// How a run is set up beyond its segment files: files laid in its
// directory first, and a limit on the size of every file it writes (in
// blocks of 512 bytes; 0 for none), past which a write fails as on a full
// disk.
struct RunSetup {
  std::function<void(const ScratchDir &)> prepare;
  int fileSizeLimit = 0;
  // The statistics directory on a file system of its own of this many bytes
  // (0 for none), full past them; it takes root, for the run's own mounts.
  long diskBytes = 0;
  // The statistics file (by extension) that standard output goes to, so
  // that the program's lines and the file's are written over each other in
  // the order they are written in.
  std::string outputInto = "";
  // A process limit that lets the program start no thread beside its first.
  bool noNewThreads = false;
  // Statistics files (by extension) that are named pipes, each drained by a
  // reader into the file of its name with ".read" after it.
  std::vector<std::string> pipes = {};
};

// Runs regionStats in a fresh directory holding the given segment files of
// the test data (under segs/), with the thread count set.
RunRecord StatsWithThreads(const char *threads, const std::vector<std::string> &segs, const std::string &mesh,
                           const std::string &count, const std::vector<std::string> &options, int broken = -1,
                           const RunSetup &setup = RunSetup())
{
  ScratchDir dir;
  CopyDataFiles(segs, dir / "segs");
  std::filesystem::create_directories(dir / "stats");
  WriteFile(dir / "curv.txt", SpotCurvatures(broken));
  if (setup.prepare) setup.prepare(dir);
  std::vector<std::string> args = {mesh, "-id", "spot", "-nFilesIn", count, "-dirIn", "segs", "-dirStat", "stats"};
  args.insert(args.end(), options.begin(), options.end());
  ThreadsSetting setting(threads);
  std::string program = REGIONSTATS;
  if (setup.fileSizeLimit > 0 || setup.diskBytes > 0 || !setup.outputInto.empty() || setup.noNewThreads ||
      !setup.pipes.empty()) {
    // A shell runs the program as "$0" "$@" in a subshell of its own, with
    // what the setup asks for around it, and ends with its status.
    std::string script;
    if (setup.diskBytes > 0)
      script += "mount -t tmpfs -o size=" + std::to_string(setup.diskBytes) + " none stats || exit 90\n";
    for (const std::string &pipe : setup.pipes) {
      const std::string path = "stats/spot" + pipe;
      if (mkfifo((dir / path).c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo " << path;
      script += "cat " + path + " > " + path + ".read &\n";
    }
    script += "(";
    if (setup.fileSizeLimit > 0) {
      // The signal of a write past the limit is ignored, so that the write
      // fails instead.
      script += "trap '' XFSZ; ulimit -f " + std::to_string(setup.fileSizeLimit) + " || exit 92; ";
    }
    // The leak checker of a sanitized build needs a thread of its own.
    if (setup.noNewThreads) script += "export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0; ";
    script += "exec ";
    if (setup.noNewThreads) {
      // Root is not held to the limit: the program runs as nobody then.
      if (geteuid() == 0) {
        std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
        std::filesystem::permissions(dir / "stats", std::filesystem::perms(0777));
        script += "setpriv --reuid=65534 --regid=65534 --clear-groups ";
      }
      script += "prlimit --nproc=1 ";
    }
    script += "\"$0\" \"$@\")";
    if (!setup.outputInto.empty()) script += " > stats/spot" + setup.outputInto;
    script += "\nstatus=$?\n";
    // A reader still waiting for its pipe to be opened sees it opened and closed.
    for (const std::string &pipe : setup.pipes) script += ": <>stats/spot" + pipe + "\n";
    script += "wait\n";
    // The files are taken out of the file system before it goes.
    if (setup.diskBytes > 0) script += "cp -a stats kept && umount stats && cp -a kept/. stats && rm -r kept || exit 91\n";
    script += "exit $status\n";
    args.insert(args.begin(), {"-c", script, program});
    program = "/bin/sh";
    if (setup.diskBytes > 0) {
      args.insert(args.begin(), {"--mount", "--propagation", "private", program});
      program = "unshare";
    }
  }
  ProgramResult result = RunProgram(program, args, dir.path());
  RunRecord record = RecordRun(result, dir / "stats");
  if (!setup.outputInto.empty()) {
    // The total time, of varying length, writes over a varying part of the
    // line after it: that line goes too.
    record.files = BlankTimes(record.files);
    const size_t total = record.files.find("Total time = T\n");
    if (total != std::string::npos) {
      const size_t next = total + std::string("Total time = T\n").size();
      record.files.erase(next, record.files.find('\n', next) - next);
    }
  }
  return record;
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
      {"convexity while the cuts are traced", {"spot_0.seg"}, DataPath("spot.off"), "1",
       {"-convexity", MORA_TEST_DATA "/hulls", "-length", "-v"}, 1},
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

// The angle files are written while the curvature statistic is computed,
// over the files a run before left, the cuts are traced meanwhile, and the
// curvature file is read while the mesh loads: wherever that could change a
// byte (links, pipes, full disks, no threads to be had), a run of eight
// threads still gives those of a run of one.
TEST(RegionStatsThreads, FilesWrittenAtOnceGiveTheBytesOfOneThread)
{
  const std::vector<std::string> three = {"spot_0.seg", "spot_1.seg", "spot_2.seg"};
  std::vector<std::string> every = {"-area", "-numSegments", "-length", "-angle", "-curv", "curv.txt", "-v"};
  const char *const extensions[] = {".area",     ".areaRatio",  ".nseg",      ".length",       ".lengthRatio",
                                    ".angleOnCut", ".angleNotOnCut", ".curvOnCut", ".curvNotOnCut"};
  auto stat_path = [](const ScratchDir &dir, const char *extension) { return dir / (std::string("stats/spot") + extension); };
  std::unique_ptr<PipeFeeder> feeder;
  const struct {
    const char *name;
    std::vector<std::string> options;
    RunSetup setup;
  } cases[] = {
      {"files longer than the new ones are written over", every,
       {[&](const ScratchDir &dir) {
          for (const char *extension : extensions) WriteFile(stat_path(dir, extension), std::string(100000, 'x'));
        }}},
      {"every file past 512 bytes fails", every, {nullptr, 1}},
      {"a curvature file that the area statistic writes over", {"-area", "-curv", "stats/spot.area", "-v"},
       {[&](const ScratchDir &dir) { std::filesystem::copy_file(dir / "curv.txt", stat_path(dir, ".area")); }}},
      {"curvature files that are links of the angle files", every,
       {[&](const ScratchDir &dir) {
          WriteFile(stat_path(dir, ".angleNotOnCut"), "old");
          std::filesystem::create_hard_link(stat_path(dir, ".angleNotOnCut"), stat_path(dir, ".curvNotOnCut"));
          std::filesystem::create_symlink("spot.angleOnCut", stat_path(dir, ".curvOnCut"));
        }}},
      {"a curvature file that is a pipe", {"-angle", "-curv", "curv.fifo", "-v"},
       {[&](const ScratchDir &dir) { feeder = std::make_unique<PipeFeeder>(dir / "curv.fifo", SpotCurvatures()); }}},
      // The curvature statistic fails while the angle files are written.
      {"a curvature file cut short, and an angle file on a full device", {"-angle", "-curv", "short.txt", "-area", "-v"},
       {[&](const ScratchDir &dir) {
          WriteFile(dir / "short.txt", SpotCurvatures().substr(0, 100000));
          std::filesystem::create_symlink("/dev/full", stat_path(dir, ".angleNotOnCut"));
        }}},
      // The files are written in the order of a one-thread run, so the disk
      // fills up on the same file.
      {"a disk that fills up on the curvature files", every, {nullptr, 0, 400 << 10}},
      // ... and the lines said meanwhile meet the files where they would.
      {"verbose lines that go into a curvature file", every, {nullptr, 0, 0, ".curvOnCut"}},
      {"no thread can be started", every, {nullptr, 0, 0, "", true}},
      {"statistics files that are pipes", every, {nullptr, 0, 0, "", false, {".area", ".angleOnCut", ".curvNotOnCut"}}},
      {"files past 512 bytes that are links of others", every,
       {[&](const ScratchDir &dir) {
          std::filesystem::create_directories(dir / "stats/other");
          WriteFile(dir / "stats/other/angle", "old");
          std::filesystem::create_symlink("other/angle", stat_path(dir, ".angleNotOnCut"));
          WriteFile(dir / "stats/other/curv", "old");
          std::filesystem::create_hard_link(dir / "stats/other/curv", stat_path(dir, ".curvNotOnCut"));
        },
        1}},
  };
  // The cases this machine cannot set up are left out, and the test is
  // marked skipped with the reason once the others have run.
  std::vector<std::string> not_run;
  auto can_set_up = [&](const char *name, const std::string &why) {
    if (!why.empty()) not_run.push_back(std::string(name) + " (" + why + ")");
    return why.empty();
  };
  const std::string no_mounts = NoMountNamespace();
  std::map<std::string, RunRecord> ones;
  for (const auto &c : cases) {
    if (c.setup.diskBytes > 0 && !can_set_up(c.name, no_mounts)) continue;
    if (c.setup.noNewThreads && !can_set_up(c.name, NoUserToSwitchTo())) continue;
    RunRecord &one = ones[c.name] = StatsWithThreads("1", three, DataPath("spot.off"), "3", c.options, -1, c.setup);
    ExpectSameRun(one, StatsWithThreads("8", three, DataPath("spot.off"), "3", c.options, -1, c.setup), c.name);
  }

  // Written over, the files hold what a run into an empty directory writes.
  RunRecord fresh = StatsWithThreads("8", three, DataPath("spot.off"), "3", every);
  ExpectSameRun(fresh, StatsWithThreads("8", three, DataPath("spot.off"), "3", every, -1, cases[0].setup),
                "written over");
  // Past the size limit the large files are said to be cut short and are
  // removed; the small ones are whole.
  RunRecord limited = StatsWithThreads("8", three, DataPath("spot.off"), "3", every, -1, cases[1].setup);
  for (const char *extension : {".angleNotOnCut", ".curvNotOnCut"}) {
    EXPECT_NE(limited.err.find(std::string("Cannot write stats/spot") + extension + " in full: the file is removed\n"),
              std::string::npos)
        << limited.err;
    EXPECT_EQ(limited.files.find(std::string("spot") + extension + ":"), std::string::npos) << extension;
  }
  EXPECT_NE(limited.files.find("spot.nseg:"), std::string::npos);

  // The full disk fails a file, as it should.
  if (ones.count("a disk that fills up on the curvature files")) {
    const RunRecord &full = ones["a disk that fills up on the curvature files"];
    EXPECT_NE(full.err.find(" in full: the file is removed\n"), std::string::npos) << full.err;
  }
  // Without threads the run is that of one thread.
  if (ones.count("no thread can be started"))
    ExpectSameRun(fresh, ones["no thread can be started"], "no thread can be started");
  // Pipes get the bytes of files, and the run says nothing of them.
  const RunRecord &piped = ones["statistics files that are pipes"];
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, fresh.out);
  for (const char *extension : {".area", ".angleOnCut", ".curvNotOnCut"}) {
    const std::string name = std::string("spot") + extension;
    const size_t begin = fresh.files.find(name + ":");
    ASSERT_NE(begin, std::string::npos) << name;
    const size_t end = fresh.files.find("\nspot.", begin + 1);
    const std::string block = fresh.files.substr(begin + name.size(), end + 1 - begin - name.size());
    EXPECT_NE(piped.files.find(name + ".read" + block), std::string::npos) << name;
  }
  // No other name of a file cut short keeps a part of it: the file a
  // symbolic link names and another hard link are emptied, not removed.
  const RunRecord &linked = ones["files past 512 bytes that are links of others"];
  for (const char *extension : {".angleNotOnCut", ".curvNotOnCut"})
    EXPECT_NE(linked.err.find(std::string("Cannot write stats/spot") + extension + " in full: the file is removed\n"),
              std::string::npos)
        << linked.err;
  EXPECT_NE(linked.files.find("other/angle:\n\n"), std::string::npos) << linked.files;
  EXPECT_NE(linked.files.find("other/curv:\n\n"), std::string::npos) << linked.files;
  if (!not_run.empty()) {
    std::string text;
    for (const std::string &line : not_run) text += (text.empty() ? "" : ", ") + line;
    GTEST_SKIP() << "cases not run: " << text;
  }
}
