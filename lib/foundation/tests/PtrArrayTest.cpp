/*
 * Checks a growable array of pointers: how its capacity follows insertions, resizes and removals,
 * how order survives inserting in the middle and removing, and that a copy can grow without
 * changing its source. The entries are addresses of locals, which are compared but never read
 * through.
 */
#include <gtest/gtest.h>

#include <mora/PtrArray.h>

using namespace mora;

TEST(PtrArray, CapacityGrowsToPowersOfTwoAndNeverShrinks)
{
  PtrArray<int> array;
  EXPECT_EQ(array.Capacity(), 0);
  int values[20];
  const int expected_capacity[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
  for (int i = 0; i < 9; i++) {
    array.Insert(&values[i]);
    EXPECT_EQ(array.Capacity(), expected_capacity[i]) << "after " << i + 1 << " entries";
  }
  array.Resize(5);  // not larger than the capacity: nothing changes
  EXPECT_EQ(array.Capacity(), 16);
  // 17 exceeds the capacity of 16, so the request is rounded up to the next power of two, 32.
  array.Resize(17);
  EXPECT_EQ(array.Capacity(), 32);
  while (!array.IsEmpty()) array.RemoveTail();
  EXPECT_EQ(array.Capacity(), 32);
}

TEST(PtrArray, InsertAndRemoveKeepOrder)
{
  int a, b, c, d;
  PtrArray<int> array;
  array.Insert(&a);
  array.Insert(&c);
  // Index 1 falls between the two entries; index 3 below equals the count, so d goes at the end.
  array.InsertKth(&b, 1);
  array.InsertKth(&d, 3);
  ASSERT_EQ(array.NEntries(), 4);
  EXPECT_EQ(array[0], &a);
  EXPECT_EQ(array[1], &b);
  EXPECT_EQ(array[2], &c);
  EXPECT_EQ(array[3], &d);
  EXPECT_TRUE(array.Remove(&b));
  EXPECT_FALSE(array.Remove(&b));
  ASSERT_EQ(array.NEntries(), 3);
  EXPECT_EQ(array[0], &a);
  EXPECT_EQ(array[1], &c);
  EXPECT_EQ(array[2], &d);
  EXPECT_EQ(array.Find(&d), 2);
  EXPECT_EQ(array.Find(&b), -1);
}

TEST(PtrArray, CopyIsIndependent)
{
  int a, b;
  PtrArray<int> array;
  array.Insert(&a);
  PtrArray<int> copy = array;
  copy.Insert(&b);
  EXPECT_EQ(array.NEntries(), 1);
  EXPECT_EQ(copy.NEntries(), 2);
}
