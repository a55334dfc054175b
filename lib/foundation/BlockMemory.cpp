#include "BlockMemory.h"

#include <sys/mman.h>

#include <cstdlib>

#include "Report.h"

namespace {

// Below this, the ordinary allocator is as good. Above it, a fresh mapping
// comes zeroed for free and returns to the system when it is released.
constexpr size_t large_block = size_t(1) << 21;

}  // namespace

void *AllocateBlock(size_t bytes)
{
  if (bytes < large_block) {
    void *block = std::calloc(1, bytes > 0 ? bytes : 1);
    if (!block) ReportFatal("Unable to allocate %zu bytes", bytes);
    return block;
  }
  void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) ReportFatal("Unable to allocate %zu bytes", bytes);
  return block;
}

void FreeBlock(void *block, size_t bytes)
{
  if (!block) return;
  if (bytes < large_block) std::free(block);
  else munmap(block, bytes);
}
