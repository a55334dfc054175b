// The cut records of the cut-length statistic and the order they are
// sorted into.
#pragma once

#include <vector>

namespace mora {

// A closed loop of boundary edges traced from the side of one segment (or,
// on a mesh with borders, a chain of them from border to border).
struct Cut {
  int headId = 0;        // lowest edge id in the loop
  double length = 0;     // summed in the order of tracing
  int edgeCount = 0;
  int segmentId = 0;     // id of the segment it was traced from
  int segmentIndex = 0;  // that segment's index, for its trivial flag
};

// The permutation that this exchange sort leaves:
//   for i in 0 .. n-2: for j in i+1 .. n-1: if keys[j] < keys[i]: swap(i, j)
// result[p] is the original index of the element that ends at position p.
std::vector<int> ExchangeSortOrder(const std::vector<int> &keys);

}  // namespace mora
