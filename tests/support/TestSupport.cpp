/*
 * Runs programs, prepares directories and input for them, and gathers what they leave. RunProgram
 * joins StartProgram, ScratchDir, ReadFile and ExitStatus; RunUnprivileged and the probes of what
 * the machine allows go through it. RecordRun turns a result and its directory into a RunRecord,
 * which ExpectSameRun compares field by field. ScratchDir, PipeFeeder and ThreadsSetting clean up
 * in their destructors, but the SIGPIPE setting PipeFeeder makes stays for the whole process.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char **environ;


pid_t StartProgram(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
                   const std::string &outPath, const std::string &errPath)
{
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv;
  // argv points into the strings of words, so words must not change or go away before the spawn.
  for (auto &word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so relative output paths are resolved in the
  // caller's directory, before the change to cwd.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // The program starts as a shell starts it, with SIGPIPE at its default,
  // also when this process ignores it (PipeFeeder).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + program);
  return pid;
}

int ExitStatus(int wstatus)
{
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  // The shell's convention: a program killed by SIGKILL (9) gives 137.
  if (WIFSIGNALED(wstatus)) return 128 + WTERMSIG(wstatus);
  return -1;
}

ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &cwd)
{
  // Output goes to files rather than pipes so that a large output cannot
  // block the child while we wait for it.
  ScratchDir capture;
  std::string out_path = capture / "stdout", err_path = capture / "stderr";
  pid_t pid = StartProgram(program, args, cwd, out_path, err_path);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);

  ProgramResult result;
  // Read after waitpid, when the program has ended; the capture directory and its files go away on
  // return.
  result.out = ReadFile(out_path);
  result.err = ReadFile(err_path);
  result.status = ExitStatus(wstatus);
  return result;
}

ScratchDir::ScratchDir()
{
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mora-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards. An empty TMPDIR
  // counts as unset.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
  dir = pattern;
}

ScratchDir::~ScratchDir()
{
  // With an error code remove_all reports a failure there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string BlankTimes(std::string text)
{
  // The search is case-sensitive, so "Time = " does not match inside "Total time = ", which needs
  // its own marker.
  for (const char *marker : {"Time = ", "Spend ", "Total time = "}) {
    const size_t skip = std::string(marker).size();
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
      // A value runs to the next space or newline, or to the end of the text: "Time = 1.25
      // seconds" becomes "Time = T seconds".
      size_t end = text.find_first_of(" \n", at + skip);
      text.replace(at + skip, end == std::string::npos ? std::string::npos : end - (at + skip), "T");
    }
  }
  return text;
}

std::string DataPath(const std::string &name) { return std::string(MORA_TEST_DATA) + "/" + name; }

std::string ReadFile(const std::string &path)
{
  // A file that cannot be opened reads as an empty string; callers who must tell it from an empty
  // file use FileExists.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void CopyDataFiles(const std::vector<std::string> &names, const std::string &dir)
{
  std::filesystem::create_directories(dir);
  // copy_file throws when the target already exists, so a file can be copied into the same
  // directory only once.
  for (const std::string &name : names) std::filesystem::copy_file(DataPath(name), dir + "/" + name);
}

void WriteFile(const std::string &path, const std::string &contents)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

bool FileExists(const std::string &path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

std::vector<std::string> ListFiles(const std::string &dir)
{
  std::vector<std::string> files;
  std::error_code error;
  // For a folder that is not there the constructor sets error and the loop never runs; a later
  // error ends the walk with the files found so far.
  for (auto it = std::filesystem::recursive_directory_iterator(dir, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory() || it->path().filename() == "README.md") continue;
    files.push_back(std::filesystem::relative(it->path(), dir).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct PipeFeeder::Writer {
  std::thread thread;
};

PipeFeeder::PipeFeeder(const std::string &path, const std::string &contents, long long repeat)
    : path(path), writer(new Writer)
{
  // A reader that stops early must not end the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  // The pipe exists before the thread starts, so a reader may open path as soon as the constructor
  // returns.
  if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("cannot make the pipe " + path);
  writer->thread = std::thread([path, contents, repeat] {
    // Blocks until a reader opens the other end.
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return;
    for (long long r = 0; r < repeat; r++) {
      size_t done = 0;
      while (done < contents.size()) {
        ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        // With SIGPIPE ignored, writing after the reader has closed its end returns -1 and ends
        // the thread here.
        if (n <= 0) {
          close(fd);
          return;
        }
        done += static_cast<size_t>(n);
      }
    }
    close(fd);
  });
}

PipeFeeder::~PipeFeeder()
{
  // A reader that never opened the pipe leaves the writer waiting in open:
  // opening and closing the reading end lets it go.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd >= 0) close(fd);
  // Joined before the delete, because destroying a std::thread that is still joinable terminates
  // the process.
  writer->thread.join();
  delete writer;
  unlink(path.c_str());
}

void MakeReadOnlyDir(const ScratchDir &scratch, const std::string &path)
{
  if (geteuid() == 0) {
    namespace fs = std::filesystem;
    // mkdtemp makes the directory for its owner alone, so another user could not even enter it.
    // Only entries already present are opened up below; files the programs must read have to be
    // put there before this call.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    for (const auto &entry : fs::recursive_directory_iterator(scratch.path())) {
      fs::perms readable = fs::perms::group_read | fs::perms::others_read;
      if (entry.is_directory()) readable |= fs::perms::group_exec | fs::perms::others_exec;
      fs::permissions(entry.path(), readable, fs::perm_options::add);
    }
  }
  // The umask can take bits away from mkdir's mode but not from chmod's.
  if (mkdir(path.c_str(), 0555) != 0 || chmod(path.c_str(), 0555) != 0)
    throw std::runtime_error("cannot make the directory " + path);
}

ProgramResult RunUnprivileged(const std::string &program, const std::vector<std::string> &args, const std::string &cwd)
{
  if (geteuid() != 0) return RunProgram(program, args, cwd);
  // setpriv changes the user and group, drops root's supplementary groups and then runs the
  // program in its own place, so the status is the program's.
  std::vector<std::string> as_nobody = {"--reuid=65534", "--regid=65534", "--clear-groups", program};
  as_nobody.insert(as_nobody.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/setpriv", as_nobody, cwd);
}

namespace {

// "" when the command ends with status 0, else what it said (its first line)
// after the given lead.
std::string Failure(const std::string &lead, const std::string &program, const std::vector<std::string> &args)
{
  ProgramResult result = RunProgram(program, args);
  if (result.status == 0) return "";
  std::string said = result.err.empty() ? result.out : result.err;
  said = said.substr(0, said.find('\n'));
  return lead + ": " + (said.empty() ? "status " + std::to_string(result.status) : said);
}

}  // namespace

std::string NoUserToSwitchTo()
{
  if (geteuid() != 0) return "";
  // Being static, the answer is worked out once per process, at the first call made as root.
  static const std::string why = Failure("root cannot run programs as the user nobody",
                                         "/usr/bin/setpriv",
                                         {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/true"});
  return why;
}

std::string NoMountNamespace()
{
  // The tmpfs is mounted in the namespace of the command and goes with it, so ScratchDir then
  // removes a plain directory.
  static const std::string why = [] {
    ScratchDir dir;
    return Failure("no mount namespace with a tmpfs of its own", "unshare",
                   {"--mount", "--propagation", "private", "mount", "-t", "tmpfs", "-o", "size=64k", "none", dir.path()});
  }();
  return why;
}

ThreadsSetting::ThreadsSetting(const char *value)
{
  // The old value is copied before setenv can invalidate the pointer; had tells a variable that
  // was unset from one that was empty.
  if (const char *old = std::getenv("MORA_THREADS")) {
    saved = old;
    had = true;
  }
  if (value) setenv("MORA_THREADS", value, 1);
  else unsetenv("MORA_THREADS");
}

ThreadsSetting::~ThreadsSetting()
{
  if (had) setenv("MORA_THREADS", saved.c_str(), 1);
  else unsetenv("MORA_THREADS");
}

std::string ReadTree(const std::string &dir)
{
  std::vector<std::string> paths;
  // Unlike ListFiles, this keeps README.md files and throws when the directory is not there.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) paths.push_back(std::filesystem::relative(entry.path(), dir).string());
  std::sort(paths.begin(), paths.end());
  std::string tree;
  for (const std::string &path : paths) tree += path + ":\n" + ReadFile(dir + "/" + path) + "\n";
  return tree;
}

RunRecord RecordRun(const ProgramResult &result, const std::string &resultDir)
{
  return {BlankTimes(result.out), result.err, ReadTree(resultDir), result.status};
}

void ExpectSameRun(const RunRecord &expected, const RunRecord &actual, const std::string &name)
{
  EXPECT_EQ(actual.status, expected.status) << name;
  EXPECT_EQ(actual.out, expected.out) << name;
  EXPECT_EQ(actual.err, expected.err) << name;
  EXPECT_EQ(actual.files, expected.files) << name;
}

void LimitAddressSpace(size_t extraBytes)
{
  // The first number in statm is the process's whole address space in pages. With 1000 pages and
  // 1048576 extra bytes the limit is 5144576.
  long pages = 0;
  std::ifstream("/proc/self/statm") >> pages;
  rlimit limit;
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * 4096 + extraBytes;
  setrlimit(RLIMIT_AS, &limit);
}

void TakeFreeMemory(size_t keepBytes)
{
  // Blocks of 64 KB, the last of which are given back; the others are never
  // freed (the child ends soon).
  const size_t block = 1 << 16, most = 1 << 16;
  // Static, so the table itself needs no heap. It holds 65536 blocks, 4 GiB in all, so draining
  // the memory relies on a lower limit such as LimitAddressSpace sets.
  static void *blocks[most];
  size_t n = 0;
  while (n < most && (blocks[n] = std::malloc(block))) n++;
  // keepBytes is rounded up to whole blocks: 100000 gives back 2. The min keeps the start from
  // going below 0 when fewer were taken.
  for (size_t k = n - std::min(n, (keepBytes + block - 1) / block); k < n; k++) std::free(blocks[k]);
}
