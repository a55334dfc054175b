#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <mora/Parallel.h>
#include <mora/Report.h>

#include "TestSupport.h"

using namespace mora;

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

TEST(ParallelFor, ItemsReportIntoTheSinkTheyAreGivenAndFailAsTheCallerFails)
{
  ThreadsSetting setting("8");
  testing::internal::CaptureStderr();
  CapturedReports capture;
  ParallelFor(8, [&capture](int k) { ReportError(capture, "item %d", k); });
  std::string messages = capture.Messages();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (int k = 0; k < 8; k++) EXPECT_NE(messages.find("item " + std::to_string(k)), std::string::npos) << messages;

  // Inside FatalReportsThrow the items' fatal reports throw, and the first
  // comes back to the caller.
  FatalReportsThrow throws;
  EXPECT_THROW(ParallelFor(8, [](int k) { ReportFatal("item %d", k); }), FatalReport);
}

#if !defined(__SANITIZE_THREAD__)  // the thread sanitizer starts no threads in a forked child
TEST(ParallelForDeathTest, WithoutNewThreadsTheCallingThreadDoesEveryItem)
{
  // A process limit that leaves no room for another thread (a shared
  // machine's ulimit -u): the work is still done, on the threads there are.
  // Root is not held to the limit, so the child runs as nobody then.
  if (const std::string why = NoUserToSwitchTo(); !why.empty()) GTEST_SKIP() << why;
  ThreadsSetting setting("8");
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(5);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 1;
        if (setrlimit(RLIMIT_NPROC, &limit) != 0) std::_Exit(6);
        std::vector<int> runs(1000, 0);
        ParallelFor(1000, [&](int k) { runs[k]++; });
        std::_Exit(runs == std::vector<int>(1000, 1) ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
}
#endif
