#include <mora/Parallel.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <algorithm>
#include <thread>
#include <vector>

#include <mora/Report.h>

namespace mora {

namespace {

// The count MORA_THREADS sets, or 0 when it sets none.
long ThreadSetting(const char *text)
{
  // More threads than this only add start-up cost.
  const long limit = 1024;
  char *end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end != text && *end == '\0' && value > 0) return value < limit ? value : limit;
  return 0;
}

int HardwareThreads()
{
  unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? static_cast<int>(hardware) : 1;
}

}  // namespace

int ThreadCount()
{
  if (const char *text = std::getenv("MORA_THREADS"))
    if (long value = ThreadSetting(text)) return static_cast<int>(value);
  return HardwareThreads();
}

const char *UnusableThreadSetting()
{
  const char *text = std::getenv("MORA_THREADS");
  return text && ThreadSetting(text) == 0 ? text : nullptr;
}

std::string UnusableThreadSettingWarning(const char *setting)
{
  return "MORA_THREADS is '" + std::string(setting) + "', not a positive whole number: it is ignored and the " +
         std::to_string(HardwareThreads()) + " hardware threads are used";
}

void ParallelFor(int count, const std::function<void(int)> &work)
{
  if (count <= 0) return;
  const int nthreads = std::min(ThreadCount(), count);
  if (nthreads <= 1) {
    for (int k = 0; k < count; k++) work(k);
    return;
  }

  std::atomic<int> next(0);
  std::atomic<bool> stop(false);
  std::exception_ptr failure;
  std::mutex failure_lock;
  // The workers fail as the calling thread fails where memory runs out.
  const bool fatal_reports_throw = FatalReportsThrow::Active();
  auto run = [&]() {
    std::unique_ptr<FatalReportsThrow> throws;
    if (fatal_reports_throw) throws = std::make_unique<FatalReportsThrow>();
    for (;;) {
      if (stop.load()) return;
      const int k = next.fetch_add(1);
      if (k >= count) return;
      try {
        work(k);
      } catch (...) {
        std::lock_guard<std::mutex> hold(failure_lock);
        if (!failure) failure = std::current_exception();
        stop.store(true);
      }
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(nthreads - 1);
  // Where no more threads can be had (a process limit), the items go to
  // the threads there are: each is still done once, with the same result.
  for (int t = 1; t < nthreads; t++) {
    try {
      threads.emplace_back(run);
    } catch (const std::system_error &) {
      break;
    }
  }
  run();
  for (std::thread &thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mora
