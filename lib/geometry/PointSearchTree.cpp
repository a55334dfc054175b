#include <mora/PointSearchTree.h>

#include <algorithm>
#include <cmath>

namespace mora {

namespace {

const size_t LEAF_SIZE = 16;

inline double Square(double x) { return x * x; }

inline double SquaredDistance(const R3Point &a, const R3Point &b)
{
  return Square(a.x - b.x) + Square(a.y - b.y) + Square(a.z - b.z);
}

// Sum over the axes of the squared amount by which p lies outside the box.
inline double SquaredDistanceToBox(const R3Point &p, const R3Point &low, const R3Point &high)
{
  double sum = 0;
  for (int axis = 0; axis < 3; axis++) {
    const double v = p[axis];
    if (v < low[axis]) sum += Square(low[axis] - v);
    else if (v > high[axis]) sum += Square(v - high[axis]);
  }
  return sum;
}

}  // namespace

PointSearchTree::PointSearchTree(const R3Point *points, size_t n)
{
  for (size_t i = 0; i < n; i++) {
    const R3Point &p = points[i];
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) {
      positions.push_back(p);
      index.push_back(i);
    }
  }
  if (positions.empty()) return;
  // The tree is built over the slots of the points kept, which are then
  // laid out in the order of the leaves.
  std::vector<size_t> order(positions.size());
  for (size_t k = 0; k < order.size(); k++) order[k] = k;
  nodes.reserve(2 * (order.size() / LEAF_SIZE + 1));
  Build(order, 0, order.size());
  std::vector<R3Point> laid(order.size());
  std::vector<size_t> laid_index(order.size());
  for (size_t k = 0; k < order.size(); k++) {
    laid[k] = positions[order[k]];
    laid_index[k] = index[order[k]];
  }
  positions.swap(laid);
  index.swap(laid_index);
  for (Node &node : nodes) node.smallest = *std::min_element(index.begin() + node.first, index.begin() + node.last);
}

int PointSearchTree::Build(std::vector<size_t> &order, size_t first, size_t last)
{
  const int at = static_cast<int>(nodes.size());
  nodes.emplace_back();
  R3Point low = positions[order[first]], high = low;
  for (size_t k = first + 1; k < last; k++) {
    const R3Point &p = positions[order[k]];
    for (int axis = 0; axis < 3; axis++) {
      low[axis] = std::min(low[axis], p[axis]);
      high[axis] = std::max(high[axis], p[axis]);
    }
  }
  nodes[at].low = low;
  nodes[at].high = high;
  nodes[at].first = first;
  nodes[at].last = last;
  if (last - first <= LEAF_SIZE) return at;
  int axis = 0;
  for (int a = 1; a < 3; a++)
    if (high[a] - low[a] > high[axis] - low[axis]) axis = a;
  // Equal coordinates are told apart by the slot, so that the split is the
  // same whatever the library's nth_element does with ties.
  const size_t middle = first + (last - first) / 2;
  std::nth_element(order.begin() + first, order.begin() + middle, order.begin() + last, [&](size_t a, size_t b) {
    const double pa = positions[a][axis], pb = positions[b][axis];
    return pa < pb || (pa == pb && a < b);
  });
  const int left = Build(order, first, middle);
  const int right = Build(order, middle, last);
  nodes[at].left = left;
  nodes[at].right = right;
  return at;
}

struct PointSearchTree::Query {
  const PointSearchTree &tree;
  R3Point p;
  double bestSquared = 0;
  long long best = -1;

  // Whether the node may hold a point closer than the best, or as close
  // with a smaller index.
  bool Worth(const Node &node) const
  {
    if (best < 0) return true;
    const double d = SquaredDistanceToBox(p, node.low, node.high);
    return d < bestSquared || (d == bestSquared && static_cast<long long>(node.smallest) < best);
  }

  void Search(int at)
  {
    const Node &node = tree.nodes[at];
    if (!Worth(node)) return;
    if (node.left < 0) {
      for (size_t k = node.first; k < node.last; k++) {
        const double d = SquaredDistance(p, tree.positions[k]);
        const long long i = static_cast<long long>(tree.index[k]);
        if (best < 0 || d < bestSquared || (d == bestSquared && i < best)) {
          bestSquared = d;
          best = i;
        }
      }
      return;
    }
    // The nearer child first.
    const Node &left = tree.nodes[node.left], &right = tree.nodes[node.right];
    if (SquaredDistanceToBox(p, left.low, left.high) <= SquaredDistanceToBox(p, right.low, right.high)) {
      Search(node.left);
      Search(node.right);
    } else {
      Search(node.right);
      Search(node.left);
    }
  }
};

long long PointSearchTree::Closest(const R3Point &p) const
{
  if (nodes.empty()) return -1;
  Query query{*this, p};
  query.Search(0);
  return query.best;
}

}  // namespace mora
