// Closest-point queries over a set of points: a k-d tree of boxes that fit
// their points, split at the median of the longest side, with leaves of up
// to 16 points. Once built it only reads, so any number of threads may
// query it at once.
#pragma once

#include <cstddef>
#include <vector>

#include <mora/R3Point.h>

namespace mora {

class PointSearchTree {
public:
  // Over the n points (copied); points with a coordinate that is not a
  // finite number are left out.
  PointSearchTree(const R3Point *points, size_t n);

  // The index of the point closest to p, the smallest index among equally
  // close ones (so the answer does not depend on how the tree was split);
  // -1 when the tree holds no point.
  long long Closest(const R3Point &p) const;

  // How many points the tree holds.
  size_t Size() const { return index.size(); }

private:
  struct Node {
    // The box that fits the node's points.
    R3Point low, high;
    // The node's points are those of slots first .. last - 1; an inner
    // node has two children.
    size_t first = 0, last = 0;
    int left = -1, right = -1;
    // The smallest index among the node's points, for equally close ones.
    size_t smallest = 0;
  };
  int Build(std::vector<size_t> &order, size_t first, size_t last);
  struct Query;

  // Per slot, leaf by leaf: the point's position and its index.
  std::vector<R3Point> positions;
  std::vector<size_t> index;
  std::vector<Node> nodes;
};

}  // namespace mora
