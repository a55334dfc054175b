#include <gtest/gtest.h>

#include <cerrno>

#include "Report.h"

TEST(Report, ErrorAndWarningPrintBannerErrnoTextAndMessage)
{
  testing::internal::CaptureStderr();
  errno = ENOENT;
  ReportError("Unable to read file %s", "x.abc");
  errno = ENOENT;
  ReportWarning("careful %d", 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "MORA ERROR: No such file or directory\nUnable to read file x.abc\n"
                 "MORA WARNING: No such file or directory\ncareful 3\n");
}

TEST(Report, WithNoSystemErrorTheBannerStandsAlone)
{
  testing::internal::CaptureStderr();
  errno = 0;
  ReportError("Unable to read file %s", "x.abc");
  errno = 0;
  ReportWarning("careful %d", 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "MORA ERROR\nUnable to read file x.abc\n"
                 "MORA WARNING\ncareful 3\n");
}

TEST(Report, WarningsAreSuppressedAboveLevelZeroAndNullStreamSilences)
{
  testing::internal::CaptureStderr();
  SetWarningLevel(1);
  ReportWarning("hidden");
  SetWarningLevel(0);
  SetErrorStream(nullptr);
  ReportError("hidden too");
  SetErrorStream(stderr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ReportDeathTest, FatalAborts)
{
  EXPECT_DEATH(
      {
        errno = 0;
        ReportFatal("Not implemented");
      },
      "MORA FATAL ERROR\\.  ABORTING:\nNot implemented\n");
}

TEST(ReportDeathTest, MemoryThatCannotBeObtainedEndsThroughTheFatalReport)
{
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reports impossible allocations itself";
#else
  volatile size_t huge = size_t(1) << 62;
  EXPECT_DEATH(
      {
        char *p = new char[huge];
        p[0] = 1;
      },
      "MORA FATAL ERROR.*\nUnable to allocate memory\n");
#endif
}
