/*
 * Checks the exact text that reports leave on each stream, with and without a system error, and
 * that the first stop status is kept. The reports go through the library's formatting helpers,
 * which pick up errno themselves, so each test sets errno right before the call.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "ConsoleReports.h"

using namespace mora;

TEST(ConsoleReports, ErrorAndWarningPrintBannerErrnoTextAndMessage)
{
  ConsoleReports reports;
  testing::internal::CaptureStderr();
  errno = ENOENT;
  ReportError(reports, "Unable to read file %s", "x.abc");
  // Set again because printing the first report may have changed errno.
  errno = ENOENT;
  ReportWarning(reports, "careful %d", 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "MORA ERROR: No such file or directory\nUnable to read file x.abc\n"
                 "MORA WARNING: No such file or directory\ncareful 3\n");
}

TEST(ConsoleReports, WithNoSystemErrorTheBannerStandsAlone)
{
  ConsoleReports reports;
  testing::internal::CaptureStderr();
  // Zero selects the plain banner, without the colon and system text that perror adds.
  errno = 0;
  ReportError(reports, "Unable to read file %s", "x.abc");
  errno = 0;
  ReportWarning(reports, "careful %d", 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "MORA ERROR\nUnable to read file x.abc\n"
                 "MORA WARNING\ncareful 3\n");
}

TEST(ConsoleReports, MessagesGoToTheirStreamAsTheyAreAndStopIsKept)
{
  ConsoleReports reports(true);
  EXPECT_TRUE(reports.Verbose());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  PrintMessage(reports, ReportStream::output, "Cannot read seg info from %s\n", "x.seg");
  PrintMessage(reports, ReportStream::error, "Input error!\n");
  // Each stream holds just its own message, with no banner and no line break added.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot read seg info from x.seg\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Input error!\n");
  EXPECT_FALSE(reports.Stopped());
  reports.Stop(-1);
  reports.Stop(3);  // the first one counts
  EXPECT_TRUE(reports.Stopped());
  EXPECT_EQ(reports.StopStatus(), -1);
}
