#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Parallel.h"
#include "Report.h"
#include "TestSupport.h"

TEST(ThreadCount, TakesAPositiveSettingElseTheHardwareThreads)
{
  const int hardware = [] {
    ThreadsSetting unset(nullptr);
    return ThreadCount();
  }();
  EXPECT_GE(hardware, 1);
  const struct {
    const char *value;
    int expected;
  } cases[] = {{"1", 1}, {"8", 8}, {"0", hardware}, {"-3", hardware}, {"four", hardware}, {"4x", hardware},
               {"", hardware}, {"100000", 1024}};
  for (const auto &c : cases) {
    ThreadsSetting setting(c.value);
    EXPECT_EQ(ThreadCount(), c.expected) << c.value;
  }
}

TEST(ParallelFor, EveryItemRunsOnceForEveryThreadCount)
{
  for (const char *threads : {"1", "2", "8", "33"}) {
    ThreadsSetting setting(threads);
    for (int count : {0, 1, 5, 1000}) {
      std::vector<int> runs(count, 0);
      ParallelFor(count, [&](int k) { runs[k]++; });
      EXPECT_EQ(runs, std::vector<int>(count, 1)) << threads << " threads, " << count << " items";
    }
  }
}

TEST(ParallelFor, AnItemsExceptionReachesTheCaller)
{
  for (const char *threads : {"1", "8"}) {
    ThreadsSetting setting(threads);
    EXPECT_THROW(ParallelFor(100,
                             [](int k) {
                               if (k == 37) throw std::bad_alloc();
                             }),
                 std::bad_alloc)
        << threads;
  }
}

TEST(ParallelFor, ItemsReportIntoTheCallersCapture)
{
  ThreadsSetting setting("8");
  testing::internal::CaptureStderr();
  ReportCapture capture;
  ParallelFor(8, [](int k) { ReportError("item %d", k); });
  std::string messages = capture.Messages();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (int k = 0; k < 8; k++) EXPECT_NE(messages.find("item " + std::to_string(k)), std::string::npos) << messages;
}
