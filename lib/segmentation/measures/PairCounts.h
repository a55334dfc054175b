// The pairs of faces that two segmentations put together, counted from one
// weighted table with the weights as frequencies (a weight of k stands for
// k copies of a face): the Rand index, the adjusted Rand index and the
// Fowlkes-Mallows index are made of these. The counts are of ordered pairs
// of two different copies, sum of squares minus the total as the usual
// library counts them, so that unit weights give its very numbers; in
// double precision, exact for face counts below 2^26.5 (about 9.4e7) and
// rounded, never wrapped, beyond.
#pragma once

#include <mora/Contingency.h>

namespace mora {

struct PairCounts {
  double both = 0;  // together in a cell: together in A and in B
  double inA = 0;   // together in A
  double inB = 0;   // together in B
  double all = 0;   // every pair

  // Together in A only, in B only, and in neither.
  double OnlyA() const { return inA - both; }
  double OnlyB() const { return inB - both; }
  double Neither() const { return all - inA - inB + both; }
};

inline PairCounts CountPairs(const WeightedTable &table)
{
  PairCounts pairs;
  double cells = 0, rows = 0, columns = 0;
  for (const WeightedCell &cell : table.cells) cells += cell.weight * cell.weight;
  for (double weight : table.rowTotal) rows += weight * weight;
  for (double weight : table.columnTotal) columns += weight * weight;
  pairs.both = cells - table.total;
  pairs.inA = rows - table.total;
  pairs.inB = columns - table.total;
  pairs.all = table.total * table.total - table.total;
  return pairs;
}

}  // namespace mora
