// A binary heap of pointers to records owned by the caller. The heap stores
// no keys: it reads a record's key (a double) at every comparison, either at
// a byte offset inside the record or through a callback. A record may carry a
// pointer-sized field in which the heap keeps the address of the record's
// current cell, so that a caller can change a key in place and call Update.
#pragma once

#include <cstring>
#include <vector>

namespace mora {

template <class T>
class ValueHeap {
public:
  using KeyCallback = double (*)(T *record, void *userData);
  using PositionCallback = T ***(*)(T *record, void *userData);

  // A negative keyOffset takes keys from keyCallback; a negative
  // positionOffset means the records carry no position field.
  ValueHeap(int keyOffset, int positionOffset, KeyCallback keyCallback = nullptr,
            PositionCallback positionCallback = nullptr, void *userData = nullptr, bool smallestFirst = true)
    : keyOffset(keyOffset), positionOffset(positionOffset), keyCallback(keyCallback),
      positionCallback(positionCallback), userData(userData), smallestFirst(smallestFirst)
  {
  }
  ValueHeap(const ValueHeap &) = delete;
  ValueHeap &operator=(const ValueHeap &) = delete;

  int Count() const { return count; }
  int Capacity() const { return capacity; }

  void Push(T *record)
  {
    if (count == capacity) Grow();
    Place(count, record);
    count++;
    SiftUp(count - 1);
  }

  // The top record, or null when the heap is empty.
  T *Pop()
  {
    if (count == 0) return nullptr;
    T *top = cells[0];
    StorePosition(top, nullptr);
    count--;
    if (count > 0) {
      Place(0, cells[count]);
      SiftDown(0);
    }
    cells[count] = nullptr;
    return top;
  }

  // Restores the order after the key of a record in the heap changed; a
  // record that is not in the heap is left alone.
  void Update(T *record)
  {
    T **cell = FindCell(record);
    if (!cell) return;
    int i = SiftDown(static_cast<int>(cell - cells.data()));
    SiftUp(i);
  }

  int SiftUp(int i)
  {
    while (i > 0) {
      int p = (i - 1) / 2;
      if (InOrder(p, i)) break;
      Exchange(p, i);
      i = p;
    }
    return i;
  }

  int SiftDown(int i)
  {
    while (i < count) {
      int l = 2 * i + 1;
      if (l >= count) break;
      int c = l;
      if (l + 1 < count && Before(l + 1, l)) c = l + 1;
      if (InOrder(i, c)) break;
      Exchange(i, c);
      i = c;
    }
    return i;
  }

private:
  double Key(T *record) const;

  // True when the record of cell a must come strictly before that of b.
  bool Before(int a, int b) const
  {
    double ka = Key(cells[a]), kb = Key(cells[b]);
    return smallestFirst ? ka < kb : ka > kb;
  }
  // True when the parent cell p may stay above the child cell c.
  bool InOrder(int p, int c) const { return !Before(c, p); }

  void Place(int i, T *record)
  {
    cells[i] = record;
    StorePosition(record, &cells[i]);
  }

  void Exchange(int a, int b)
  {
    T *ra = cells[a];
    Place(a, cells[b]);
    Place(b, ra);
  }

  void StorePosition(T *record, T **cell) const
  {
    if (positionOffset >= 0) std::memcpy(reinterpret_cast<char *>(record) + positionOffset, &cell, sizeof(cell));
    if (positionCallback) *positionCallback(record, userData) = cell;
  }

  T **FindCell(T *record)
  {
    T **cell = nullptr;
    if (positionCallback) {
      cell = *positionCallback(record, userData);
    } else if (positionOffset >= 0) {
      // The stored position is always the record's current cell, so no scan
      // is needed; a null or foreign address means the record is not here.
      std::memcpy(&cell, reinterpret_cast<const char *>(record) + positionOffset, sizeof(cell));
    } else {
      for (int i = 0; i < count; i++)
        if (cells[i] == record) return &cells[i];
    }
    if (cell && (cell < cells.data() || cell >= cells.data() + count || *cell != record)) return nullptr;
    return cell;
  }

  void Grow()
  {
    int grown = capacity == 0 ? 1 : 2 * capacity;
    // The cells move: every record in the heap learns its new one.
    cells.resize(static_cast<size_t>(grown));
    for (int i = 0; i < count; i++) StorePosition(cells[i], &cells[i]);
    capacity = grown;
  }

  std::vector<T *> cells;
  int count = 0;
  int capacity = 0;
  int keyOffset;
  int positionOffset;
  KeyCallback keyCallback;
  PositionCallback positionCallback;
  void *userData;
  bool smallestFirst;
};

// Reports the missing key source and aborts.
[[noreturn]] void ValueHeapMissingKey();

template <class T>
double ValueHeap<T>::Key(T *record) const
{
  if (keyOffset >= 0) {
    double key;
    std::memcpy(&key, reinterpret_cast<const char *>(record) + keyOffset, sizeof(key));
    return key;
  }
  if (keyCallback) return keyCallback(record, userData);
  ValueHeapMissingKey();
}

}  // namespace mora
