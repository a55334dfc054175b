#include <mora/SegmentMatching.h>

#include <algorithm>
#include <limits>
#include <numeric>

#include <mora/Contingency.h>

namespace mora {

namespace {

int Root(std::vector<int> &parent, int x)
{
  while (parent[x] != x) x = parent[x] = parent[parent[x]];
  return x;
}

}  // namespace

// The Hungarian method with row and column potentials, adding one row at a
// time along a shortest augmenting path (O(rows^2 columns)), on the costs
// -value with rows <= columns.
std::vector<int> MaximumAssignment(const std::vector<double> &value, int rows, int columns)
{
  if (rows > columns) {
    std::vector<double> transposed(value.size());
    for (int i = 0; i < rows; i++)
      for (int j = 0; j < columns; j++) transposed[static_cast<size_t>(j) * rows + i] = value[static_cast<size_t>(i) * columns + j];
    const std::vector<int> byColumn = MaximumAssignment(transposed, columns, rows);
    std::vector<int> byRow(rows, -1);
    for (int j = 0; j < columns; j++)
      if (byColumn[j] >= 0) byRow[byColumn[j]] = j;
    return byRow;
  }
  const double infinity = std::numeric_limits<double>::infinity();
  // 1-based: column 0 stands for the row being added.
  std::vector<double> u(rows + 1, 0), v(columns + 1, 0), least(columns + 1);
  std::vector<int> rowOf(columns + 1, 0), way(columns + 1, 0);
  std::vector<char> used(columns + 1);
  for (int i = 1; i <= rows; i++) {
    rowOf[0] = i;
    int j0 = 0;
    std::fill(least.begin(), least.end(), infinity);
    std::fill(used.begin(), used.end(), 0);
    do {
      used[j0] = 1;
      const int i0 = rowOf[j0];
      double delta = infinity;
      int j1 = 0;
      for (int j = 1; j <= columns; j++) {
        if (used[j]) continue;
        const double reduced = -value[static_cast<size_t>(i0 - 1) * columns + (j - 1)] - u[i0] - v[j];
        if (reduced < least[j]) {
          least[j] = reduced;
          way[j] = j0;
        }
        if (least[j] < delta) {
          delta = least[j];
          j1 = j;
        }
      }
      for (int j = 0; j <= columns; j++) {
        if (used[j]) {
          u[rowOf[j]] += delta;
          v[j] -= delta;
        } else {
          least[j] -= delta;
        }
      }
      j0 = j1;
    } while (rowOf[j0] != 0);
    do {
      const int j1 = way[j0];
      rowOf[j0] = rowOf[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  std::vector<int> columnOf(rows, -1);
  for (int j = 1; j <= columns; j++)
    if (rowOf[j] > 0) columnOf[rowOf[j] - 1] = j - 1;
  return columnOf;
}

SegmentMatching MatchSegments(const std::vector<double> &faceArea, const SegmentLabels &a, const SegmentLabels &b)
{
  const int na = a.NSegments(), nb = b.NSegments();
  // The cells of the contingency table that hold faces, by position.
  std::vector<int> rowOrder(na), columnRank(nb);
  std::iota(rowOrder.begin(), rowOrder.end(), 0);
  std::iota(columnRank.begin(), columnRank.end(), 0);
  const std::vector<ContingencyCell> shared = ContingencyCells(faceArea, a, b, rowOrder, columnRank);

  // Segments of a are nodes 0 .. na-1, those of b na .. na+nb-1; sharing a
  // face joins them into one group.
  std::vector<int> parent(na + nb);
  std::iota(parent.begin(), parent.end(), 0);
  for (const ContingencyCell &pair : shared) {
    const int x = Root(parent, pair.a), y = Root(parent, na + pair.b);
    if (x != y) parent[std::max(x, y)] = std::min(x, y);
  }
  // Each group's segments of a and of b in ascending position, and its
  // pairs, groups in order of their first segment.
  std::vector<int> group(na + nb), rowIndex(na), columnIndex(nb);
  std::vector<std::vector<int>> rows, columns;
  std::vector<std::vector<const ContingencyCell *>> pairs;
  std::vector<int> groupOfRoot(na + nb, -1);
  for (int x = 0; x < na + nb; x++) {
    const int root = Root(parent, x);
    if (groupOfRoot[root] < 0) {
      groupOfRoot[root] = static_cast<int>(rows.size());
      rows.emplace_back();
      columns.emplace_back();
      pairs.emplace_back();
    }
    const int g = group[x] = groupOfRoot[root];
    if (x < na) {
      rowIndex[x] = static_cast<int>(rows[g].size());
      rows[g].push_back(x);
    } else {
      columnIndex[x - na] = static_cast<int>(columns[g].size());
      columns[g].push_back(x - na);
    }
  }
  for (const ContingencyCell &pair : shared) pairs[group[pair.a]].push_back(&pair);

  SegmentMatching matching;
  matching.partner.assign(na, -1);
  for (size_t g = 0; g < rows.size(); g++) {
    const int nrows = static_cast<int>(rows[g].size()), ncolumns = static_cast<int>(columns[g].size());
    if (nrows == 0 || ncolumns == 0) continue;
    std::vector<double> value(static_cast<size_t>(nrows) * ncolumns, 0);
    std::vector<char> shares(value.size(), 0);
    for (const ContingencyCell *pair : pairs[g]) {
      const size_t cell = static_cast<size_t>(rowIndex[pair->a]) * ncolumns + columnIndex[pair->b];
      value[cell] = pair->area;
      shares[cell] = 1;
    }
    const std::vector<int> assigned = MaximumAssignment(value, nrows, ncolumns);
    for (int i = 0; i < nrows; i++) {
      const int j = assigned[i];
      // A row the assignment gives a column it shares no face with stays
      // without partner.
      if (j < 0 || !shares[static_cast<size_t>(i) * ncolumns + j]) continue;
      matching.partner[rows[g][i]] = columns[g][j];
    }
  }
  // The matched area in pair order, the same whatever the groups.
  for (const ContingencyCell &pair : shared)
    if (matching.partner[pair.a] == pair.b) matching.matchedArea += pair.area;
  return matching;
}

std::vector<unsigned char> DisagreeingFaces(const SegmentLabels &a, const SegmentLabels &b,
                                            const SegmentMatching &matching)
{
  std::vector<unsigned char> disagreeing(a.NFaces());
  for (int f = 0; f < a.NFaces(); f++) disagreeing[f] = matching.partner[a.faceSegment[f]] != b.faceSegment[f];
  return disagreeing;
}

double DisagreeingShare(const std::vector<double> &faceArea, const std::vector<unsigned char> &disagreeing)
{
  double total = 0, apart = 0;
  for (size_t f = 0; f < faceArea.size(); f++) {
    total += faceArea[f];
    if (disagreeing[f]) apart += faceArea[f];
  }
  return total > 0 ? apart / total : 0;
}

}  // namespace mora
