/*
 * Checks where reports end up: dropped by a silent sink, kept as text by a capturing one, or, for
 * fatal reports, turned into an abort or an exception. The sink tests capture stdout and stderr
 * first, so that stray printing shows up as a non-empty string. Fatal reports are run inside a
 * death test unless a FatalReportsThrow object is alive on the thread.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <mora/Report.h>

using namespace mora;

TEST(Report, ReportsGoToTheSinkTheCallerPassesAndASilentOneForgetsThem)
{
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  SilentReports silent;
  ReportWarning(silent, "hidden");
  ReportError(silent, "hidden too");
  PrintMessage(silent, ReportStream::output, "hidden as well\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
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
  // The volatile size hides its value from the optimiser, and the write to p[0] below keeps the
  // allocation from being dropped as unused.
  volatile size_t huge = size_t(1) << 62;
  EXPECT_DEATH(
      {
        char *p = new char[huge];
        p[0] = 1;
      },
      "MORA FATAL ERROR.*\nUnable to allocate memory\n");
#endif
}

TEST(CapturedReports, KeepReportsAndMessagesInsteadOfPrinting)
{
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  CapturedReports capture;
  ReportError(capture, "Syntax error on line %d in file %s\n", 3, "x.off");
  PrintMessage(capture, ReportStream::output, "Cannot read seg info from %s\n", "x.seg");
  ReportWarning(capture, "careful %d", 3);
  PrintMessage(capture, ReportStream::error, "Input error!\n");
  capture.Stop(-1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // Errors and messages share one text in call order, with a single newline between them and none
  // at the end; the warning is kept apart.
  EXPECT_EQ(capture.Messages(), "Syntax error on line 3 in file x.off\nCannot read seg info from x.seg\nInput error!");
  EXPECT_EQ(capture.Warnings(), std::vector<std::string>{"careful 3"});
  EXPECT_TRUE(capture.Stopped());
  EXPECT_EQ(capture.StopStatus(), -1);
}

TEST(FatalReportsThrow, TheFatalReportThrowsOnTheThreadThatAsked)
{
  std::string fatal;
  {
    FatalReportsThrow throws;
    {
      // The end of the inner object must leave the outer one in force.
      FatalReportsThrow inner;  // they nest
    }
    EXPECT_TRUE(FatalReportsThrow::Active());
    try {
      ReportFatal("Not implemented");
    } catch (const FatalReport &report) {
      fatal = report.what();
    }
    // Another thread ends through the fatal report as ever.
    bool other_active = true;
    // The flag starts as true, so a false can only come from the other thread's own answer.
    std::thread other([&other_active] { other_active = FatalReportsThrow::Active(); });
    other.join();
    EXPECT_FALSE(other_active);
  }
  EXPECT_FALSE(FatalReportsThrow::Active());
  EXPECT_EQ(fatal, "Not implemented");
}

TEST(FatalReportsThrow, MemoryThatCannotBeObtainedFailsTheAllocation)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers report impossible allocations themselves";
#else
  FatalReportsThrow throws;
  volatile size_t huge = size_t(1) << 62;
  // The failed allocation must surface as the standard exception here, not as a FatalReport.
  EXPECT_THROW(
      {
        char *p = new char[huge];
        p[0] = 1;
      },
      std::bad_alloc);
#endif
}
