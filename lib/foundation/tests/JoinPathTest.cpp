/*
 * Checks JoinPath against a table of directories, names and extensions, including an empty
 * directory and one that already ends in a slash.
 */
#include <gtest/gtest.h>

#include <mora/JoinPath.h>

using namespace mora;

TEST(JoinPath, OneSlashBetweenDirectoryAndName)
{
  const struct {
    const char *directory, *name, *extension, *expected;
  } cases[] = {
      {"segs", "m_3", ".seg", "segs/m_3.seg"},
      {"segs/", "m_3", ".seg", "segs/m_3.seg"},
      {"/data/out", "m", ".CE", "/data/out/m.CE"},
      {"", "m_10", ".seg", "m_10.seg"},  // the current directory, not the root
      {"hulls/m_0", "AreaVol", ".txt", "hulls/m_0/AreaVol.txt"},
      {"dir\\", "x", "", "dir\\/x"},  // only the forward slash counts
      {"out", "7", ".segment", "out/7.segment"},
  };
  // The directory is printed on failure to show which row broke.
  for (const auto &c : cases) EXPECT_EQ(JoinPath(c.directory, c.name, c.extension), c.expected) << c.directory;
}
