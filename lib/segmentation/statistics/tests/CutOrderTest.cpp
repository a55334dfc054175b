/*
 * Checks ExchangeSortOrder against a direct quadratic exchange sort, first on small hand-made key
 * lists and then on random ones. The whole permutation is compared, so a different order among
 * equal keys fails too.
 */
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include <mora/CutLengths.h>

using namespace mora;

namespace {

// The exchange sort itself, carrying the original indices along.
std::vector<int> PlainExchangeSort(std::vector<int> keys)
{
  std::vector<int> order(keys.size());
  for (size_t k = 0; k < order.size(); k++) order[k] = static_cast<int>(k);
  for (size_t i = 0; i + 1 < keys.size(); i++) {
    for (size_t j = i + 1; j < keys.size(); j++) {
      // Only a strictly smaller key swaps, yet ties can still change order: {1, 1, 0} swaps
      // positions 0 and 2 and leaves {2, 1, 0}, where a stable sort gives {2, 0, 1}.
      if (keys[j] < keys[i]) {
        std::swap(keys[i], keys[j]);
        std::swap(order[i], order[j]);
      }
    }
  }
  return order;
}

}  // namespace

TEST(CutOrder, EqualHeadsEndInTheExchangeSortsOrder)
{
  // Small hand cases: equal keys before, between and after smaller ones.
  const std::vector<std::vector<int>> cases = {
      {}, {4}, {1, 0, 1}, {1, 1, 0}, {2, 2, 2, 0, 1, 0}, {5, 3, 5, 3, 5, 1, 1, 0}, {3, 2, 1, 0}, {0, 0, 0, 0},
  };
  for (const auto &keys : cases) EXPECT_EQ(ExchangeSortOrder(keys), PlainExchangeSort(keys));

  std::mt19937 random(7);
  for (int trial = 0; trial < 20000; trial++) {
    int n = static_cast<int>(random() % 40);
    // At most 12 distinct keys, from -3 to 8, for up to 39 elements make ties frequent.
    int range = 1 + static_cast<int>(random() % 12);
    std::vector<int> keys(n);
    for (int &key : keys) key = static_cast<int>(random() % range) - 3;
    ASSERT_EQ(ExchangeSortOrder(keys), PlainExchangeSort(keys)) << "trial " << trial;
  }
}
