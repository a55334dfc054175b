/*
 * Checks a heap of record pointers ordered by a key that is read through a byte offset or a
 * callback. The heap also writes the address of each record's current cell back into the record,
 * through an offset, a callback, both or neither. The tests change keys directly in the records
 * and then call Update, and they verify that order and back-pointers hold through growth, updates
 * and pops. Small helpers build an offset heap, drain a heap and follow the back-pointers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <random>
#include <vector>

#include <mora/ValueHeap.h>

using namespace mora;

namespace {

struct Record {
  double key = 0;
  Record **position = nullptr;
  Record **other_position = nullptr;  // kept through the callback
};

double KeyOf(Record *record, void *) { return record->key; }
// Returns the address of the field rather than its value, so that the heap can write the cell
// address through it.
Record ***OtherPosition(Record *record, void *) { return &record->other_position; }

ValueHeap<Record> OffsetHeap(bool smallestFirst = true)
{
  return ValueHeap<Record>(offsetof(Record, key), offsetof(Record, position), nullptr, nullptr, nullptr,
                           smallestFirst);
}

// Empties the heap, so the keys come out in heap order and a later Pop finds nothing.
std::vector<double> PopAll(ValueHeap<Record> &heap)
{
  std::vector<double> keys;
  while (heap.Count() > 0) keys.push_back(heap.Pop()->key);
  return keys;
}

// Every record in the heap knows its cell, through each configured field.
void ExpectPositionsKept(const std::vector<Record> &records, bool callback)
{
  for (const Record &record : records) {
    // A position points at a heap cell and the cell holds the record's pointer, so following it
    // must lead back to the record. A null position, as in a record not pushed yet, is accepted.
    if (record.position) {
      EXPECT_EQ(*record.position, &record);
    }
    if (callback) {
      EXPECT_EQ(record.position, record.other_position);
    }
  }
}

}  // namespace

TEST(ValueHeap, PopsInKeyOrderForBothOrdersAndEveryKeySource)
{
  const std::vector<double> keys = {5, 3, 8, 1};
  for (bool smallest : {true, false}) {
    std::vector<Record> records(keys.size());
    ValueHeap<Record> by_offset = OffsetHeap(smallest);
    // An offset of -1 means there is none, so key and position both go through the callbacks.
    ValueHeap<Record> by_callback(-1, -1, KeyOf, OtherPosition, nullptr, smallest);
    for (size_t i = 0; i < keys.size(); i++) {
      records[i].key = keys[i];
      by_offset.Push(&records[i]);
    }
    // The copies carry position values from the first heap, so only other_position is checked for
    // them below.
    std::vector<Record> copies = records;
    for (Record &record : copies) by_callback.Push(&record);
    std::vector<double> expected = smallest ? std::vector<double>{1, 3, 5, 8} : std::vector<double>{8, 5, 3, 1};
    EXPECT_EQ(PopAll(by_offset), expected);
    EXPECT_EQ(PopAll(by_callback), expected);
    // An empty heap pops null, and popping must have cleared the position fields of the records.
    EXPECT_EQ(by_offset.Pop(), nullptr);
    for (const Record &record : records) EXPECT_EQ(record.position, nullptr);
    for (const Record &record : copies) EXPECT_EQ(record.other_position, nullptr);
  }
}

TEST(ValueHeap, CapacityDoublesAndPositionsSurviveEveryGrowth)
{
  std::vector<Record> records(40);
  ValueHeap<Record> heap(offsetof(Record, key), offsetof(Record, position), nullptr, OtherPosition);
  EXPECT_EQ(heap.Capacity(), 0);
  std::vector<int> capacities;
  for (size_t i = 0; i < records.size(); i++) {
    // 17 and 23 share no factor, so the first 23 keys are distinct and the other 17 repeat earlier
    // ones; key 0 occurs at i = 0 and i = 23.
    records[i].key = static_cast<double>((i * 17) % 23);
    heap.Push(&records[i]);
    // A capacity is noted only when it changes, so 40 pushes leave seven entries, ending at 64.
    if (capacities.empty() || capacities.back() != heap.Capacity()) capacities.push_back(heap.Capacity());
    ExpectPositionsKept(records, true);
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 8, 16, 32, 64}));
  Record *popped = heap.Pop();
  EXPECT_EQ(popped->key, 0);
  EXPECT_EQ(popped->position, nullptr);
  EXPECT_EQ(popped->other_position, nullptr);
  ExpectPositionsKept(records, true);
}

TEST(ValueHeap, UpdateMovesAChangedKeyUpOrDownWithEveryConfiguration)
{
  // Offset only, callback only, and no position field at all (scanned).
  struct Config {
    int position_offset;
    ValueHeap<Record>::PositionCallback callback;
  } configs[] = {{static_cast<int>(offsetof(Record, position)), nullptr}, {-1, OtherPosition}, {-1, nullptr}};
  for (const Config &config : configs) {
    std::vector<Record> records(9);
    ValueHeap<Record> heap(offsetof(Record, key), config.position_offset, nullptr, config.callback);
    for (size_t i = 0; i < records.size(); i++) {
      // Keys run from 10 to 90, so the changes below turn 90 into 1 and 10 into 85.
      records[i].key = 10.0 * (i + 1);
      heap.Push(&records[i]);
    }
    records[8].key = 1;  // lowered: now on top
    heap.Update(&records[8]);
    records[0].key = 85;  // raised: sinks below 80
    heap.Update(&records[0]);
    std::vector<double> expected = {1, 20, 30, 40, 50, 60, 70, 80, 85};
    EXPECT_EQ(PopAll(heap), expected);
    // Records no longer in the heap are left alone.
    heap.Push(&records[1]);
    // Record 2 was popped with the rest, so its new key of 0 must neither bring it back nor
    // displace record 1.
    records[2].key = 0;
    heap.Update(&records[2]);
    EXPECT_EQ(heap.Count(), 1);
    EXPECT_EQ(heap.Pop(), &records[1]);
  }
}

TEST(ValueHeap, EqualKeysAreNeverExchanged)
{
  std::vector<Record> records(3);
  ValueHeap<Record> heap = OffsetHeap();
  for (Record &record : records) {
    record.key = 2;
    heap.Push(&record);
  }
  // The first record stays on top; the pushed ones stay in their cells.
  for (size_t i = 0; i < records.size(); i++) EXPECT_EQ(heap.SiftUp(static_cast<int>(i)), static_cast<int>(i));
  // Both sifts return the cell where the entry ends up; an unchanged index means that nothing
  // moved.
  EXPECT_EQ(heap.SiftDown(0), 0);
  EXPECT_EQ(heap.Pop(), &records[0]);
}

TEST(ValueHeap, MatchesASortOnManyRandomUpdates)
{
  // The fixed seed keeps the sequence the same from run to run.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> key(0, 1000);
  std::vector<Record> records(2000);
  ValueHeap<Record> heap = OffsetHeap();
  for (Record &record : records) {
    record.key = key(random);
    heap.Push(&record);
  }
  for (int step = 0; step < 5000; step++) {
    Record &record = records[random() % records.size()];
    record.key = key(random);
    heap.Update(&record);
  }
  // This heap has no position callback, so only the position field is checked.
  ExpectPositionsKept(records, false);
  std::vector<double> popped = PopAll(heap);
  ASSERT_EQ(popped.size(), records.size());
  EXPECT_TRUE(std::is_sorted(popped.begin(), popped.end()));
}

// With neither an offset nor a callback no key can be read, yet construction and the first push
// succeed; the second push has to compare and ends the program.
TEST(ValueHeapDeathTest, NoKeySourceIsFatalAtTheFirstComparison)
{
  std::vector<Record> records(2);
  ValueHeap<Record> heap(-1, -1);
  heap.Push(&records[0]);  // nothing to compare yet
  EXPECT_EQ(heap.Count(), 1);
  EXPECT_DEATH(
      {
        errno = 0;
        heap.Push(&records[1]);
      },
      "MORA FATAL ERROR\\.  ABORTING:\nNo heap value callback or offset\n");
}
