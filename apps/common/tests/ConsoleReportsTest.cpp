#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "ConsoleReports.h"

using namespace mora;

TEST(ConsoleReports, TheSystemErrorGivenIsPrintedAfterTheBanner)
{
  ConsoleReports reports;
  testing::internal::CaptureStderr();
  errno = EACCES;
  ReportError(reports, SystemError{ENOENT}, "Unable to read file %s", "x.abc");
  ReportWarning(reports, SystemError{ENOENT}, "careful %d", 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "MORA ERROR: No such file or directory\nUnable to read file x.abc\n"
                 "MORA WARNING: No such file or directory\ncareful 3\n");
  EXPECT_EQ(errno, EACCES);  // printing leaves errno as it was
}

TEST(ConsoleReports, WithNoSystemErrorTheBannerStandsAloneWhateverErrnoHolds)
{
  // errno left over from a call that failed elsewhere (a stat of a file
  // that is not there yet) belongs to no report.
  for (int left_over : {0, ENOENT}) {
    ConsoleReports reports;
    testing::internal::CaptureStderr();
    errno = left_over;
    ReportError(reports, "Unable to read file %s", "x.abc");
    ReportWarning(reports, "careful %d", 3);
    ReportError(reports, SystemError{0}, "no error %s", "either");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "MORA ERROR\nUnable to read file x.abc\n"
                   "MORA WARNING\ncareful 3\n"
                   "MORA ERROR\nno error either\n")
        << left_over;
  }
}

TEST(ConsoleReports, MessagesGoToTheirStreamAsTheyAreAndStopIsKept)
{
  ConsoleReports reports(true);
  EXPECT_TRUE(reports.Verbose());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  PrintMessage(reports, ReportStream::output, "Cannot read seg info from %s\n", "x.seg");
  PrintMessage(reports, ReportStream::error, "Input error!\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot read seg info from x.seg\n");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Input error!\n");
  EXPECT_FALSE(reports.Stopped());
  reports.Stop(-1);
  reports.Stop(3);  // the first one counts
  EXPECT_TRUE(reports.Stopped());
  EXPECT_EQ(reports.StopStatus(), -1);
}
