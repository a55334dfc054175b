#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <mora/BlockMemory.h>

using namespace mora;

namespace {

const size_t mib = size_t(1) << 20;

}  // namespace

TEST(BlockMemory, LargeBlocksComeZeroedAndKeepWhatIsWrittenWhileTheirPagesAreAskedForAhead)
{
  // Blocks are written from the start while the second thread still asks
  // for their pages, and some are freed before it has reached their end.
  std::vector<std::pair<unsigned char *, size_t>> blocks;
  for (size_t size : {3 * mib, 64 * mib, 5 * mib + 123, 32 * mib}) {
    unsigned char *block = static_cast<unsigned char *>(AllocateBlock(size));
    for (size_t k = 0; k < size; k += 4093) ASSERT_EQ(block[k], 0) << size;
    for (size_t k = 0; k < size; k += 511) block[k] = static_cast<unsigned char>(k * 7 + 1);
    blocks.push_back({block, size});
  }
  FreeBlock(blocks[1].first, blocks[1].second);
  unsigned char *again = static_cast<unsigned char *>(AllocateBlock(16 * mib));
  std::memset(again, 0xab, 16 * mib);
  for (size_t i : {0, 2, 3}) {
    const auto &block = blocks[i];
    for (size_t k = 0; k < block.second; k += 511)
      ASSERT_EQ(block.first[k], static_cast<unsigned char>(k * 7 + 1)) << block.second << " at " << k;
    FreeBlock(block.first, block.second);
  }
  for (size_t k = 0; k < 16 * mib; k += 4096) ASSERT_EQ(again[k], 0xab);
  FreeBlock(again, 16 * mib);
}
