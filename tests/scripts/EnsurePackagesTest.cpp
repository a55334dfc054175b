// scripts/ensure-packages, as a user who is not root meets it: every package
// missing for every part named in one message, and a failure status; nothing
// said and status 0 when nothing is missing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"

TEST(EnsurePackages, AUserWhoIsNotRootIsToldEveryMissingPackageAtOnce)
{
  // Root would install them: the script runs as nobody then.
  if (const std::string why = NoUserToSwitchTo(); !why.empty()) GTEST_SKIP() << why;
  const std::string present = MORA_SOURCE_DIR "/scripts/*-packages", missing = "/nonexistent/mora-*.h";
  const struct {
    const char *what;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"two parts lacking packages, one lacking none",
       {"--for", "the build", "sh:dash", "mora-missing-a:pkg-a", missing + ":pkg-b,pkg-c",
        "--for", "the tests", present + ":pkg-d", "mora-missing-e:pkg-a,pkg-e",
        "--for", "the fuzz targets", "sh:dash"},
       1,
       "Please install these Debian packages first (as root: apt-get install pkg-a pkg-b pkg-c pkg-e):\n"
       "  for the build: pkg-a pkg-b pkg-c\n"
       "  for the tests: pkg-a pkg-e\n"},
      {"checks named for no part", {"mora-missing-a:pkg-a", "sh:dash"}, 1,
       "Please install these Debian packages first (as root: apt-get install pkg-a):\n  pkg-a\n"},
      {"nothing missing", {"--for", "the build", "sh:dash", present + ":pkg-d"}, 0, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ProgramResult result = RunUnprivileged(MORA_SOURCE_DIR "/scripts/ensure-packages", c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
}
