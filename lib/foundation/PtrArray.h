// A growable array of pointers. The capacity is always a power of two and
// never shrinks; appending and inserting grow to count + 1 first.
#pragma once

#include <cstdlib>
#include <cstring>

#include <mora/BlockMemory.h>
#include <mora/Report.h>

namespace mora {

template <class T>
class PtrArray {
public:
  PtrArray() = default;
  PtrArray(const PtrArray &other) { *this = other; }
  PtrArray &operator=(const PtrArray &other)
  {
    if (this == &other) return *this;
    count = 0;
    Resize(other.count);
    if (other.count > 0) std::memcpy(entries, other.entries, other.count * sizeof(T *));
    count = other.count;
    return *this;
  }
  ~PtrArray() { FreeBlock(entries, Bytes(capacity)); }

  int NEntries() const { return count; }
  int Capacity() const { return capacity; }
  bool IsEmpty() const { return count == 0; }
  T *Kth(int k) const { return entries[k]; }
  T *operator[](int k) const { return entries[k]; }
  T *Head() const { return count > 0 ? entries[0] : nullptr; }
  T *Tail() const { return count > 0 ? entries[count - 1] : nullptr; }
  T **Entries() const { return entries; }
  void Set(int k, T *ptr) { entries[k] = ptr; }

  // Makes room for n entries: the smallest power of two that is at least n.
  void Resize(int n)
  {
    if (n <= capacity) return;
    int grown = 1;
    while (grown < n) {
      if (grown > (1 << 29)) ReportFatal("Unable to allocate array of %d entries", n);
      grown <<= 1;
    }
    T **buffer = static_cast<T **>(AllocateBlock(Bytes(grown)));
    if (count > 0) std::memcpy(buffer, entries, static_cast<size_t>(count < grown ? count : grown) * sizeof(T *));
    FreeBlock(entries, Bytes(capacity));
    entries = buffer;
    capacity = grown;
  }

  void Insert(T *ptr)
  {
    if (count >= capacity) Resize(count + 1);
    entries[count++] = ptr;
  }

  void InsertKth(T *ptr, int k)
  {
    if (count >= capacity) Resize(count + 1);
    std::memmove(entries + k + 1, entries + k, (count - k) * sizeof(T *));
    entries[k] = ptr;
    count++;
  }

  // Index of the first entry equal to ptr, or -1.
  int Find(const T *ptr) const
  {
    for (int i = 0; i < count; i++)
      if (entries[i] == ptr) return i;
    return -1;
  }

  // Removes the k-th entry keeping the order of the others.
  void RemoveKth(int k)
  {
    std::memmove(entries + k, entries + k + 1, (count - k - 1) * sizeof(T *));
    entries[--count] = nullptr;
  }

  // Removes the first entry equal to ptr, keeping the order; false if absent.
  bool Remove(const T *ptr)
  {
    int k = Find(ptr);
    if (k < 0) return false;
    RemoveKth(k);
    return true;
  }

  void RemoveTail() { entries[--count] = nullptr; }
  void Empty() { count = 0; }

private:
  static size_t Bytes(int n) { return static_cast<size_t>(n) * sizeof(T *); }

  T **entries = nullptr;
  int count = 0;
  int capacity = 0;
};

}  // namespace mora
