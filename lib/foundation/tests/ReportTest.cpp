#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <mora/Report.h>

using namespace mora;

TEST(Report, TheSystemErrorGivenIsPrintedAfterTheBanner)
{
  testing::internal::CaptureStderr();
  errno = EACCES;
  ReportError(SystemError{ENOENT}, "Unable to read file %s", "x.abc");
  ReportWarning(SystemError{ENOENT}, "careful %d", 3);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "MORA ERROR: No such file or directory\nUnable to read file x.abc\n"
                 "MORA WARNING: No such file or directory\ncareful 3\n");
  EXPECT_EQ(errno, EACCES);  // printing leaves errno as it was
}

TEST(Report, WithNoSystemErrorTheBannerStandsAloneWhateverErrnoHolds)
{
  // errno left over from a call that failed elsewhere (a stat of a file
  // that is not there yet) belongs to no report.
  for (int left_over : {0, ENOENT}) {
    testing::internal::CaptureStderr();
    errno = left_over;
    ReportError("Unable to read file %s", "x.abc");
    ReportWarning("careful %d", 3);
    ReportError(SystemError{0}, "no error %s", "either");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "MORA ERROR\nUnable to read file x.abc\n"
                   "MORA WARNING\ncareful 3\n"
                   "MORA ERROR\nno error either\n")
        << left_over;
  }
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
        errno = ENOENT;
        ReportFatal("Not implemented");
      },
      "MORA FATAL ERROR\\.  ABORTING:\nNot implemented\n");
  EXPECT_DEATH(ReportFatal(SystemError{ENOMEM}, "Unable to allocate %d bytes", 7),
               "MORA FATAL ERROR\\.  ABORTING:: Cannot allocate memory\nUnable to allocate 7 bytes\n");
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
      "MORA FATAL ERROR\\.  ABORTING:: Cannot allocate memory\nUnable to allocate memory\n");
#endif
}

TEST(ReportCapture, KeepsReportsAndMessagesInsteadOfPrintingAndFatalThrows)
{
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  std::string messages, inner_messages;
  std::vector<std::string> warnings;
  std::string fatal;
  {
    ReportCapture capture;
    ReportError("Syntax error on line %d in file %s\n", 3, "x.off");
    PrintMessage(stdout, "Cannot read seg info from %s\n", "x.seg");
    ReportWarning("careful %d", 3);
    {
      ReportCapture inner;  // the innermost capture keeps
      PrintMessage(stderr, "Input error!\n");
      inner_messages = inner.Messages();
    }
    try {
      ReportFatal("Not implemented");
    } catch (const FatalReport &report) {
      fatal = report.what();
    }
    messages = capture.Messages();
    warnings = capture.Warnings();
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(messages, "Syntax error on line 3 in file x.off\nCannot read seg info from x.seg\nNot implemented");
  EXPECT_EQ(inner_messages, "Input error!");
  EXPECT_EQ(warnings, std::vector<std::string>{"careful 3"});
  EXPECT_EQ(fatal, "Not implemented");

  // Without a capture every one prints as before.
  testing::internal::CaptureStdout();
  PrintMessage(stdout, "Cannot read seg info from %s\n", "x.seg");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot read seg info from x.seg\n");
}

TEST(ReportCapture, BelongsToTheThreadThatMadeIt)
{
  ReportCapture capture;
  testing::internal::CaptureStderr();
  std::thread other([] {
    errno = 0;
    ReportError("printed by the other thread");
  });
  other.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "MORA ERROR\nprinted by the other thread\n");
  EXPECT_EQ(capture.Messages(), "");

  // A thread working for this one shares its capture when asked to.
  std::thread helper([&capture] {
    SharedReportCapture shared(&capture);
    ReportError("kept for the first thread");
  });
  helper.join();
  EXPECT_EQ(capture.Messages(), "kept for the first thread");
}

TEST(ReportCapture, MemoryThatCannotBeObtainedFailsTheAllocation)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers report impossible allocations themselves";
#else
  ReportCapture capture;
  volatile size_t huge = size_t(1) << 62;
  EXPECT_THROW(
      {
        char *p = new char[huge];
        p[0] = 1;
      },
      std::bad_alloc);
#endif
}
