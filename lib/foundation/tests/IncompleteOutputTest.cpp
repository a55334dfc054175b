#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <mora/IncompleteOutput.h>

#include "TestSupport.h"

using namespace mora;

// Which names of a cut-short output go: every kind a program may be given
// as its output, and what is left of the file a link names.
TEST(IncompleteOutput, TheNameGoesUnlessItIsADevice)
{
  ScratchDir dir;
  WriteFile(dir / "regular", "cut sh");
  WriteFile(dir / "target", "kept");
  ASSERT_EQ(symlink("target", (dir / "link").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  const bool device = mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0;
  const std::string no_device = device ? "" : std::strerror(errno);
  const struct {
    const char *name;
    bool removed;
  } cases[] = {{"regular", true}, {"link", true}, {"pipe", true}, {"folder", false}, {"missing", false}, {"device", false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string(c.name) == "device" && !device) continue;
    EXPECT_EQ(RemoveIncompleteOutput(dir / c.name), c.removed);
    struct stat left;
    EXPECT_EQ(lstat((dir / c.name).c_str(), &left) == 0, std::string(c.name) == "folder" || std::string(c.name) == "device");
  }
  EXPECT_EQ(ReadFile(dir / "target"), "kept");
  if (!device) GTEST_SKIP() << "the device case was not tried (mknod needs the right to make devices): " << no_device;
}
