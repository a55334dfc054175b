// The one-to-one matching of largest total weight between the rows and the
// columns of a sparse table of non-negative weights (the Hungarian method:
// rows added one at a time, each by a shortest augmenting path over the
// edges that hold weight, Dijkstra's search on reduced costs), rows and
// columns free to stay unmatched. A search stops at the first free column
// it reaches and touches only what it visits, so tables of many small
// pieces (a segment overlapping a few others) cost little more than their
// edges; a table of n rows and columns that all meet costs up to
// O(n E log n).
#pragma once

#include <vector>

namespace mora {

struct MatchingEdge {
  int row, column;
  double weight;  // at least 0
};

// The column matched to every row, -1 for a row left unmatched; at most
// one edge per row and column pair. The same edges give the same matching.
std::vector<int> MaximumWeightMatching(int nrows, int ncolumns, const std::vector<MatchingEdge> &edges);

}  // namespace mora
