#include <mora/BlockMemory.h>

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <mora/Report.h>

namespace mora {

namespace {

// Below this, the ordinary allocator is as good. Above it, a fresh mapping
// comes zeroed for free and returns to the system when it is released.
constexpr size_t large_block = size_t(1) << 21;

// About half of loading a large mesh is the kernel handing out fresh zeroed
// pages as the records are first written. A second thread asks for the
// pages of every large block ahead of the writer (MADV_POPULATE_WRITE maps
// them writable and never changes what they hold, so it may run alongside
// the writes), which overlaps that work with the parsing. A block is taken
// off the list before it is unmapped. Readers reserve room for at most what
// the file's size can hold, so no more is asked for than the file can use.
class PageToucher {
public:
  static PageToucher &Instance()
  {
    // Never destroyed: the thread runs until the process ends.
    static PageToucher *toucher = new PageToucher();
    return *toucher;
  }

  void Add(char *block, size_t bytes)
  {
    std::lock_guard<std::mutex> hold(lock);
    if (!running) {
      // Without a thread (none can be had) the pages come as they are written.
      try {
        std::thread worker([this] { Run(); });
        worker.detach();
        running = true;
      } catch (const std::system_error &) {
        return;
      }
    }
    pending.push_back({block, block + bytes});
    wake.notify_one();
  }

  void Forget(char *block, size_t bytes)
  {
    std::unique_lock<std::mutex> hold(lock);
    char *end = block + bytes;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const Range &range) { return range.begin < end && block < range.end; }),
                  pending.end());
    done.wait(hold, [&] { return !(busy.begin < end && block < busy.end); });
  }

private:
  struct Range {
    char *begin, *end;
  };

  PageToucher()
  {
    // A child made by fork has no worker: the lock is held across the fork
    // so that the child's copy is free, and the child starts a worker of
    // its own when it needs one.
    pthread_atfork([] { Instance().lock.lock(); }, [] { Instance().lock.unlock(); },
                   [] {
                     PageToucher &toucher = Instance();
                     toucher.pending.clear();
                     toucher.busy = {nullptr, nullptr};
                     toucher.running = false;
                     toucher.lock.unlock();
                   });
  }

  void Run()
  {
    // Pages are asked for a step at a time, so that a block can be
    // forgotten soon and the writer is never far behind a whole block.
    const size_t step = size_t(1) << 20;
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      wake.wait(hold, [&] { return !pending.empty(); });
      Range &front = pending.front();
      busy = {front.begin, std::min(front.end, front.begin + step)};
      front.begin = busy.end;
      if (front.begin >= front.end) pending.pop_front();
      hold.unlock();
      if (madvise(busy.begin, busy.end - busy.begin, MADV_POPULATE_WRITE) != 0) {
        // A kernel without the request: nothing more to gain.
      }
      hold.lock();
      busy = {nullptr, nullptr};
      done.notify_all();
    }
  }

  std::mutex lock;
  std::condition_variable wake, done;
  std::deque<Range> pending;
  Range busy = {nullptr, nullptr};
  bool running = false;
};

// Where fatal reports throw, a failed allocation, as new fails one.
[[noreturn]] void OutOfMemory(size_t bytes)
{
  if (FatalReportsThrow::Active()) throw std::bad_alloc();
  ReportFatal("Unable to allocate %zu bytes", bytes);
}

}  // namespace

void *AllocateBlock(size_t bytes)
{
  if (bytes < large_block) {
    void *block = std::calloc(1, bytes > 0 ? bytes : 1);
    if (!block) OutOfMemory(bytes);
    return block;
  }
  void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) OutOfMemory(bytes);
  // Huge pages where the system grants them: a block of records is written
  // from start to end, and 2 MB pages take a five-hundredth of the faults.
  madvise(block, bytes, MADV_HUGEPAGE);
  PageToucher::Instance().Add(static_cast<char *>(block), bytes);
  return block;
}

void FreeBlock(void *block, size_t bytes)
{
  if (!block) return;
  if (bytes < large_block) {
    std::free(block);
    return;
  }
  PageToucher::Instance().Forget(static_cast<char *>(block), bytes);
  munmap(block, bytes);
}

}  // namespace mora
