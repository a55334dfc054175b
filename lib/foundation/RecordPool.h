// Allocates records of one type in large blocks instead of one call per
// record. Freed records are kept on a free list for reuse; the blocks are
// released together when the pool is destroyed.
#pragma once

#include <cstdlib>
#include <new>
#include <utility>

#include <mora/BlockMemory.h>
#include <mora/Report.h>

namespace mora {

template <class T>
class RecordPool {
public:
  RecordPool() = default;
  RecordPool(const RecordPool &) = delete;
  RecordPool &operator=(const RecordPool &) = delete;
  ~RecordPool()
  {
    while (blocks) {
      Block *next = blocks->next;
      FreeBlock(blocks, blocks->bytes);
      blocks = next;
    }
  }

  // The size of the next block, so that a reader that knows how many records
  // it will make gets them in one piece.
  void Reserve(size_t n)
  {
    if (n > next_block_size) next_block_size = n;
  }

  template <class... Args>
  T *New(Args &&...args)
  {
    void *slot;
    if (free_list) {
      slot = free_list;
      free_list = free_list->next;
    } else {
      if (used == block_size) AddBlock();
      slot = &Slots(blocks)[used++];
    }
    return new (slot) T(std::forward<Args>(args)...);
  }

  void Delete(T *record)
  {
    record->~T();
    FreeSlot *slot = reinterpret_cast<FreeSlot *>(record);
    slot->next = free_list;
    free_list = slot;
  }

private:
  union Slot {
    alignas(T) unsigned char bytes[sizeof(T)];
    void *next;
  };
  struct FreeSlot { FreeSlot *next; };
  // A block is this header followed by its slots.
  struct alignas(Slot) Block {
    Block *next;
    size_t bytes;
  };
  static Slot *Slots(Block *block) { return reinterpret_cast<Slot *>(block + 1); }
  static_assert(sizeof(T) >= sizeof(void *), "records must hold a pointer");

  void AddBlock()
  {
    size_t n = next_block_size;
    size_t bytes = sizeof(Block) + n * sizeof(Slot);
    Block *block = static_cast<Block *>(AllocateBlock(bytes));
    block->bytes = bytes;
    block->next = blocks;
    blocks = block;
    block_size = n;
    used = 0;
    next_block_size = n < (1u << 20) ? n * 2 : n;
  }

  Block *blocks = nullptr;
  FreeSlot *free_list = nullptr;
  size_t block_size = 0, used = 0, next_block_size = 64;
};

}  // namespace mora
