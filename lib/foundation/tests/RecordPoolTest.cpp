/*
 * Checks that a pool hands out distinct, default-initialised records and reuses a deleted one.
 */
#include <gtest/gtest.h>

#include <set>

#include <mora/RecordPool.h>

using namespace mora;

struct Record {
  double value = 7;
  int id = -1;
};

TEST(RecordPool, RecordsAreInitialisedDistinctAndReused)
{
  RecordPool<Record> pool;
  std::set<Record *> seen;
  for (int i = 0; i < 1000; i++) {
    Record *record = pool.New();
    EXPECT_EQ(record->value, 7);
    EXPECT_EQ(record->id, -1);
    record->id = i;
    EXPECT_TRUE(seen.insert(record).second);
  }
  Record *freed = *seen.begin();
  pool.Delete(freed);
  Record *again = pool.New();
  EXPECT_EQ(again, freed);
  // The id stored before Delete must not survive into the reused record.
  EXPECT_EQ(again->id, -1);
}
