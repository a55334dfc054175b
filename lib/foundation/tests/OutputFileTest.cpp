// The output writer: whole files, and nothing left of a file that could not
// be written in full, whatever the name given leads to.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <mora/OutputFile.h>

#include "TestSupport.h"

using namespace mora;

namespace {

const size_t mib = size_t(1) << 20;

bool Exists(const std::string &path)
{
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// What a writer in a child process saw: whether the file opened, what Close
// said, whether the name was there afterwards (for a disk only the child
// sees) and whether the writer says it removed it.
struct Written {
  bool opened;
  bool closed;
  bool named;
  bool removed;
};

// Where a case's writer runs: as it is, as a user who may not write into
// folders it does not own, with a file size limit (a write past it fails as
// one past a disk's end does), or with a disk of 64 KiB of its own mounted
// on the file's folder (in a mount namespace of its own), which holds a
// file of old contents under the name.
enum class Limit { NONE, OTHER_USER, FILE_SIZE, SMALL_DISK };

// Writes bytes of text to path in a child process, under the limit, while
// this process does what meanwhile does; a pipe's end closing or a file
// growing past the limit fails the write and ends nothing.
Written WriteInChild(const std::string &path, size_t bytes, Limit limit, const std::function<void()> &meanwhile)
{
  const pid_t child = fork();
  if (child == 0) {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    if (limit == Limit::FILE_SIZE) {
      struct rlimit size = {4096, 4096};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) std::_Exit(20);
    }
    if (limit == Limit::OTHER_USER && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(20);
    if (limit == Limit::SMALL_DISK) {
      const std::string folder = path.substr(0, path.rfind('/'));
      if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("none", folder.c_str(), "tmpfs", 0, "size=64k") != 0)
        std::_Exit(20);
      WriteFile(path, "old contents\n");
    }
    OutputFile out(path);
    const bool opened = out.IsOpen();
    const std::string line = "0123456789abcdef0123456789abcdef0123456789abcdef012345678\n";
    for (size_t written = 0; written < bytes; written += line.size()) out.Text(line);
    const bool closed = out.Close();
    std::_Exit((out.Removed() ? 8 : 0) + (Exists(path) ? 4 : 0) + (opened ? 2 : 0) + (closed ? 1 : 0));
  }
  meanwhile();
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 16) << "the writer did not finish: " << status;
  return {(WEXITSTATUS(status) & 2) != 0, (WEXITSTATUS(status) & 1) != 0, (WEXITSTATUS(status) & 4) != 0,
          (WEXITSTATUS(status) & 8) != 0};
}

long long Size(const std::string &path)
{
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

}  // namespace

// Every way a file fails to be written in full, and what is left afterwards.
TEST(OutputFile, AFileThatCannotBeWrittenInFullLeavesNothingUnderAnyName)
{
  struct Case {
    const char *what;
    // Makes what the name "out" in the folder leads to.
    std::function<void(const ScratchDir &)> setup;
    Limit limit;
    bool opens;
    // What must hold of the folder afterwards.
    std::function<void(const ScratchDir &, const Written &)> check;
  };
  const Case cases[] = {
      {"a full disk (a disk of 64 KiB)", [](const ScratchDir &dir) { ASSERT_EQ(mkdir((dir / "disk").c_str(), 0755), 0); },
       Limit::SMALL_DISK, true, [](const ScratchDir &, const Written &written) { EXPECT_FALSE(written.named); }},
      {"a file that may grow no further (a file size limit)",
       [](const ScratchDir &dir) { WriteFile(dir / "out", "old contents\n"); }, Limit::FILE_SIZE, true,
       [](const ScratchDir &dir, const Written &) { EXPECT_FALSE(Exists(dir / "out")); }},
      {"a device that takes no byte (/dev/full)",
       [](const ScratchDir &dir) { ASSERT_EQ(symlink("/dev/full", (dir / "out").c_str()), 0); }, Limit::NONE, true,
       [](const ScratchDir &dir, const Written &) {
         EXPECT_FALSE(Exists(dir / "out"));
         struct stat device;
         EXPECT_TRUE(stat("/dev/full", &device) == 0 && S_ISCHR(device.st_mode)) << "the device itself stays";
       }},
      {"a read-only folder",
       [](const ScratchDir &dir) {
         ASSERT_EQ(mkdir((dir / "ro").c_str(), 0755), 0);
         ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
         ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
       },
       Limit::OTHER_USER, false, [](const ScratchDir &dir, const Written &) { EXPECT_FALSE(Exists(dir / "ro/out")); }},
      {"a symbolic link to a file elsewhere",
       [](const ScratchDir &dir) {
         WriteFile(dir / "target", "old contents\n");
         ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "out").c_str()), 0);
       },
       Limit::FILE_SIZE, true,
       [](const ScratchDir &dir, const Written &) {
         EXPECT_FALSE(Exists(dir / "out")) << "the link goes";
         EXPECT_EQ(Size(dir / "target"), 0) << "the file it names stays, empty";
       }},
      {"a file with another hard link",
       [](const ScratchDir &dir) {
         WriteFile(dir / "out", "old contents\n");
         ASSERT_EQ(link((dir / "out").c_str(), (dir / "other").c_str()), 0);
       },
       Limit::FILE_SIZE, true,
       [](const ScratchDir &dir, const Written &) {
         EXPECT_FALSE(Exists(dir / "out"));
         EXPECT_EQ(Size(dir / "other"), 0) << "the other name keeps no part of the file";
       }},
      {"a pipe whose reader goes away", [](const ScratchDir &dir) { ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0); },
       Limit::NONE, true, [](const ScratchDir &dir, const Written &) { EXPECT_FALSE(Exists(dir / "out")); }},
  };
  // The cases this machine cannot set up are left out, and the test is
  // marked skipped with the reason once the others have run.
  std::vector<std::string> not_run;
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const std::string why = k.limit == Limit::SMALL_DISK   ? NoMountNamespace()
                            : k.limit == Limit::OTHER_USER ? NoUserToSwitchTo()
                                                           : "";
    if (!why.empty()) {
      not_run.push_back(std::string(k.what) + " (" + why + ")");
      continue;
    }
    ScratchDir dir;
    k.setup(dir);
    const std::string path = k.limit == Limit::OTHER_USER ? dir / "ro/out"
                             : k.limit == Limit::SMALL_DISK ? dir / "disk/out"
                                                            : dir / "out";
    struct stat named;
    const bool fifo = lstat(path.c_str(), &named) == 0 && S_ISFIFO(named.st_mode);
    // The pipe's reader takes one line and goes.
    auto read_a_line = [&] {
      if (!fifo) return;
      const int fd = open(path.c_str(), O_RDONLY);
      char line[60];
      ASSERT_GE(fd, 0);
      EXPECT_EQ(read(fd, line, sizeof(line)), static_cast<ssize_t>(sizeof(line)));
      close(fd);
    };
    const Written written = WriteInChild(path, 4 * mib, k.limit, read_a_line);
    EXPECT_EQ(written.opened, k.opens);
    EXPECT_EQ(written.closed, !k.opens) << "Close tells a failure, and is content with a file never opened";
    EXPECT_EQ(written.removed, k.opens) << "the name given goes, and is said to";
    k.check(dir, written);
    chmod((dir / "ro").c_str(), 0755);
  }
  if (!not_run.empty()) {
    std::string skipped;
    for (const std::string &name : not_run) skipped += (skipped.empty() ? "" : "; ") + name;
    GTEST_SKIP() << "not set up on this machine: " << skipped;
  }
}

// A device named itself (/dev/full, /dev/stdout onto a full disk) fails
// as any other file that cannot be written in full, but its name is the
// system's: removing it, as root, would take it from every program. The
// test makes a device of its own that takes no byte, as /dev/full.
TEST(OutputFile, ADeviceNamedItselfFailsAndStays)
{
  ScratchDir dir;
  if (mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "no device can be made here (mknod needs the right to make devices): " << std::strerror(errno);
  OutputFile out(dir / "full");
  ASSERT_TRUE(out.IsOpen());
  out.Text(std::string(3 * mib, 'x'));
  EXPECT_FALSE(out.Close());
  EXPECT_FALSE(out.Removed());
  struct stat device;
  ASSERT_EQ(lstat((dir / "full").c_str(), &device), 0) << "the device was removed";
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

// The same names with room for the whole file: it arrives whole, through
// the links too.
TEST(OutputFile, AFileWrittenInFullArrivesWholeThroughLinksAndPipes)
{
  const std::string text(3 * mib / 2, 'x');
  {
    ScratchDir dir;
    WriteFile(dir / "target", "old contents, longer than nothing\n");
    ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "out").c_str()), 0);
    ASSERT_EQ(link((dir / "target").c_str(), (dir / "other").c_str()), 0);
    OutputFile out(dir / "out");
    out.Text(text);
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(ReadFile(dir / "target"), text);
    EXPECT_EQ(ReadFile(dir / "other"), text);
  }
  {
    ScratchDir dir;
    ASSERT_EQ(mkfifo((dir / "out").c_str(), 0600), 0);
    std::string arrived;
    std::thread reader([&] { arrived = ReadFile(dir / "out"); });
    OutputFile out(dir / "out");
    out.Text(text);
    EXPECT_TRUE(out.Close());
    reader.join();
    EXPECT_EQ(arrived, text);
    EXPECT_TRUE(Exists(dir / "out")) << "a pipe written in full stays";
  }
}

// Parts written on several threads land in their order, into a file and
// into a pipe alike, after what was written before them.
TEST(OutputFile, PartsFollowEachOtherInTheirOrder)
{
  const std::vector<size_t> sizes = {3, 0, mib + 5, 1, 70000};
  std::string expected = "head\n";
  for (size_t i = 0; i < sizes.size(); i++) expected += std::string(sizes[i], static_cast<char>('a' + i));
  expected += "tail\n";
  auto write = [&](OutputFile &out) {
    out.Text(std::string("head\n"));
    out.Parts(sizes, [&](int i, OutputFile::Part &part) {
      const std::string bytes(sizes[static_cast<size_t>(i)], static_cast<char>('a' + i));
      // In pieces, as the programs write a part record by record.
      for (size_t at = 0; at < bytes.size(); at += 1000)
        part.Bytes(bytes.data() + at, std::min<size_t>(1000, bytes.size() - at));
    });
    out.Text(std::string("tail\n"));
    EXPECT_TRUE(out.Close());
  };
  ScratchDir dir;
  {
    OutputFile out(dir / "file");
    write(out);
    EXPECT_EQ(ReadFile(dir / "file"), expected);
  }
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  std::string arrived;
  std::thread reader([&] { arrived = ReadFile(dir / "pipe"); });
  {
    OutputFile out(dir / "pipe");
    write(out);
  }
  reader.join();
  EXPECT_EQ(arrived, expected);
}

TEST(OutputFile, NumbersAreWrittenAsTheStreamsWriteThem)
{
  ScratchDir dir;
  OutputFile out(dir / "numbers");
  out.Number(0.1234567);
  out.Char(' ');
  out.Number(1e-7);
  out.Char(' ');
  out.Number(123456789.0);
  out.Char(' ');
  out.Integer(-42);
  EXPECT_TRUE(out.Close());
  EXPECT_EQ(ReadFile(dir / "numbers"), "0.123457 1e-07 1.23457e+08 -42");
  OutputText text;
  text.Number(2.5);
  text.Char(' ');
  text.Integer(7);
  EXPECT_EQ(text.Text(), "2.5 7");
}

// The error of the call that failed stays with the file, for the report of
// the failure: none for a file written in full, the open's for a folder
// that is not there, the writes' for a device that takes no byte, also
// when the parts are written.
TEST(OutputFile, TheErrorOfTheCallThatFailedIsKept)
{
  ScratchDir dir;
  OutputFile written(dir / "out");
  written.Text(std::string("text\n"));
  EXPECT_TRUE(written.Close());
  EXPECT_EQ(written.Error(), 0);

  OutputFile unopened(dir / "absent/out");
  EXPECT_FALSE(unopened.IsOpen());
  EXPECT_EQ(unopened.Error(), ENOENT);

  for (bool in_parts : {false, true}) {
    OutputFile full("/dev/full");
    const std::string text(3 * mib, 'x');
    if (in_parts)
      full.Parts({text.size()}, [&](int, OutputFile::Part &part) { part.Bytes(text.data(), text.size()); });
    else
      full.Text(text);
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(full.Error(), ENOSPC) << in_parts;
    EXPECT_FALSE(full.Removed());
  }
}
