// Kept out of the ThreadSanitizer build, which cannot start threads in a
// child forked from a process that has them.
#include <gtest/gtest.h>

#include <cstdlib>

#include <mora/BlockMemory.h>

using namespace mora;

namespace {

const size_t mib = size_t(1) << 20;

}  // namespace

TEST(BlockMemoryDeathTest, AForkedChildAllocatesLargeBlocksOfItsOwn)
{
  void *parent_block = AllocateBlock(128 * mib);
  EXPECT_EXIT(
      {
        unsigned char *block = static_cast<unsigned char *>(AllocateBlock(8 * mib));
        block[8 * mib - 1] = 1;
        FreeBlock(block, 8 * mib);
        FreeBlock(parent_block, 128 * mib);
        std::_Exit(block ? 7 : 8);
      },
      testing::ExitedWithCode(7), "");
  FreeBlock(parent_block, 128 * mib);
}
