// Helpers shared by the tests: running a built program and capturing what it
// prints, scratch directories, and reading and writing small files.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct ProgramResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status (0..255), or 128 + signal number
};

// Starts the program (looked up on PATH when the name has no slash) with the
// arguments, no standard input, standard output and error going to the
// given files, in the given working directory (the current one when empty).
pid_t StartProgram(const std::string &program, const std::vector<std::string> &args, const std::string &cwd,
                   const std::string &outPath, const std::string &errPath);
// The exit status of a waitpid status (0..255), or 128 + signal number.
int ExitStatus(int wstatus);

// Runs the program with the arguments, no standard input, in the given
// working directory (the current one when empty).
ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &cwd = "");

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class ScratchDir {
public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir &) = delete;
  ScratchDir &operator=(const ScratchDir &) = delete;
  const std::string &path() const { return dir; }
  // path() + "/" + name
  std::string operator/(const std::string &name) const { return dir + "/" + name; }

private:
  std::string dir;
};

// The text with every time that a verbose report prints (after "Time = ",
// "Spend " or "Total time = ") replaced by "T", so reports compare exactly.
std::string BlankTimes(std::string text);

// The path of a file in the shared test data folder.
std::string DataPath(const std::string &name);
// Makes the directory (and its parents) and copies the named files of the
// shared test data folder into it.
void CopyDataFiles(const std::vector<std::string> &names, const std::string &dir);
std::string ReadFile(const std::string &path);
void WriteFile(const std::string &path, const std::string &contents);
bool FileExists(const std::string &path);
// The files below dir, in all its folders, as paths relative to it (the
// README.md files left out), sorted; none for a folder that is not there.
std::vector<std::string> ListFiles(const std::string &dir);

// Serves the contents, repeated the given number of times, through a named
// pipe (FIFO) made at path, from a thread of its own: a reader of path sees
// input whose size it cannot tell. The writer stops early when the reader
// closes its end; the pipe is removed when the object goes away.
class PipeFeeder {
public:
  PipeFeeder(const std::string &path, const std::string &contents, long long repeat = 1);
  ~PipeFeeder();
  PipeFeeder(const PipeFeeder &) = delete;
  PipeFeeder &operator=(const PipeFeeder &) = delete;

private:
  std::string path;
  struct Writer;
  Writer *writer;
};

// A directory made at path that the programs run by RunUnprivileged cannot
// write into (mode 0555), in a scratch directory whose files they can read.
// Root writes anywhere, so when the tests run as root those programs run as
// the user nobody (through setpriv) and the scratch directory is opened up
// for reading.
void MakeReadOnlyDir(const ScratchDir &scratch, const std::string &path);
ProgramResult RunUnprivileged(const std::string &program, const std::vector<std::string> &args,
                              const std::string &cwd = "");

// What some machines cannot give a test (a container without the rights, a
// chroot without the mounts): each returns "" when this machine can, and
// otherwise why not, in one line, for the test to skip with. On a full
// machine, and in CI, they give "".
//   NoUserToSwitchTo: root cannot run a program as the user nobody (setpriv);
//     the tests do that to meet permissions root would pass over. A user other
//     than root has nothing to switch to and needs it not: "" for them.
//   NoMountNamespace: no mount namespace of its own in which a small tmpfs
//     can be mounted (unshare --mount), for a file system that fills up.
std::string NoUserToSwitchTo();
std::string NoMountNamespace();

// Sets the environment variable MORA_THREADS (unsets it for null) for the
// life of the object, and so for every program started meanwhile.
class ThreadsSetting {
public:
  explicit ThreadsSetting(const char *value);
  ~ThreadsSetting();
  ThreadsSetting(const ThreadsSetting &) = delete;
  ThreadsSetting &operator=(const ThreadsSetting &) = delete;

private:
  std::string saved;
  bool had = false;
};

// Every regular file under the directory, as "relative path: contents"
// blocks in path order, for comparing whole result directories.
std::string ReadTree(const std::string &dir);

// What a program run left: its standard output with the times blanked, its
// standard error, its status and the files of its result directory.
struct RunRecord {
  std::string out, err, files;
  int status = -1;
};
RunRecord RecordRun(const ProgramResult &result, const std::string &resultDir);
// Expects the two runs to have left the same bytes; name tells the case.
void ExpectSameRun(const RunRecord &expected, const RunRecord &actual, const std::string &name);

// For a death test's child that must run out of memory: the address space
// limited to what the process holds now plus extraBytes.
void LimitAddressSpace(size_t extraBytes);
// Takes every free block the process's heaps still hold, and what the limit
// leaves, but for keepBytes, so that no larger allocation can be served.
void TakeFreeMemory(size_t keepBytes);
