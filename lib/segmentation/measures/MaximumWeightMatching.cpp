#include <mora/MaximumWeightMatching.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

namespace mora {

namespace {

// Rows at most as many as columns. Costs are top - weight, and a row left
// unmatched takes a column of its own (column ncolumns + row) at cost top:
// the assignment of every row of least total cost is the matching of
// largest total weight.
std::vector<int> MatchRows(int nrows, int ncolumns, const std::vector<MatchingEdge> &edges)
{
  double top = 0;
  for (const MatchingEdge &edge : edges) top = std::max(top, edge.weight);
  std::vector<int> first(nrows + 1, 0);
  for (const MatchingEdge &edge : edges) first[edge.row + 1]++;
  for (int r = 0; r < nrows; r++) first[r + 1] += first[r];
  std::vector<int> column(edges.size());
  std::vector<double> cost(edges.size());
  {
    std::vector<int> next(first.begin(), first.end() - 1);
    for (const MatchingEdge &edge : edges) {
      column[next[edge.row]] = edge.column;
      cost[next[edge.row]++] = top - edge.weight;
    }
  }

  const int ncolumns_all = ncolumns + nrows;
  const double infinite = std::numeric_limits<double>::infinity();
  std::vector<double> u(nrows, 0), v(ncolumns_all, 0), distance(ncolumns_all, infinite);
  std::vector<int> row_match(nrows, -1), column_match(ncolumns_all, -1), from(ncolumns_all, -1);
  std::vector<unsigned char> settled(ncolumns_all, 0);
  std::vector<int> touched, settled_columns;
  std::vector<std::pair<int, double>> settled_rows;
  using Entry = std::pair<double, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;

  auto relax = [&](int r, double at, int c, double edge_cost) {
    // Rounding can make a reduced cost a little negative.
    const double reduced = std::max(0.0, edge_cost - u[r] - v[c]);
    const double candidate = at + reduced;
    if (candidate < distance[c]) {
      if (distance[c] == infinite) touched.push_back(c);
      distance[c] = candidate;
      from[c] = r;
      heap.push({candidate, c});
    }
  };
  auto relax_row = [&](int r, double at) {
    settled_rows.push_back({r, at});
    for (int k = first[r]; k < first[r + 1]; k++) relax(r, at, column[k], cost[k]);
    relax(r, at, ncolumns + r, top);
  };

  for (int s = 0; s < nrows; s++) {
    relax_row(s, 0);
    // The row's own column is free, so a free column is always reached.
    int target = -1;
    double reach = 0;
    while (!heap.empty()) {
      const auto [at, c] = heap.top();
      heap.pop();
      if (settled[c] || at > distance[c]) continue;
      settled[c] = 1;
      settled_columns.push_back(c);
      if (column_match[c] < 0) {
        target = c;
        reach = at;
        break;
      }
      relax_row(column_match[c], at);
    }
    // New potentials keep every reduced cost at least 0 and make the path
    // found tight.
    for (const auto &[r, at] : settled_rows) u[r] += reach - at;
    for (int c : settled_columns) v[c] -= reach - distance[c];
    for (int c = target;;) {
      const int r = from[c], previous = row_match[r];
      row_match[r] = c;
      column_match[c] = r;
      if (r == s) break;
      c = previous;
    }
    for (int c : touched) {
      distance[c] = infinite;
      settled[c] = 0;
    }
    touched.clear();
    settled_columns.clear();
    settled_rows.clear();
    heap = decltype(heap)();
  }
  for (int &c : row_match)
    if (c >= ncolumns) c = -1;
  return row_match;
}

}  // namespace

std::vector<int> MaximumWeightMatching(int nrows, int ncolumns, const std::vector<MatchingEdge> &edges)
{
  if (nrows <= ncolumns) return MatchRows(nrows, ncolumns, edges);
  // The smaller side is matched row by row.
  std::vector<MatchingEdge> turned;
  turned.reserve(edges.size());
  for (const MatchingEdge &edge : edges) turned.push_back({edge.column, edge.row, edge.weight});
  const std::vector<int> column_rows = MatchRows(ncolumns, nrows, turned);
  std::vector<int> row_columns(nrows, -1);
  for (int c = 0; c < ncolumns; c++)
    if (column_rows[c] >= 0) row_columns[column_rows[c]] = c;
  return row_columns;
}

}  // namespace mora
