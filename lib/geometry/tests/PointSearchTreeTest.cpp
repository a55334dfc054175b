#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include <mora/PointSearchTree.h>

using namespace mora;

namespace {

// The closest point by trying every one; the smallest index among equals.
long long BruteForce(const std::vector<R3Point> &points, const R3Point &p)
{
  long long best = -1;
  double best_squared = 0;
  for (size_t i = 0; i < points.size(); i++) {
    const R3Point &q = points[i];
    if (!(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z))) continue;
    const double d = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z);
    if (best < 0 || d < best_squared) {
      best = static_cast<long long>(i);
      best_squared = d;
    }
  }
  return best;
}

}  // namespace

TEST(PointSearchTree, FindsTheClosestPointAndTheSmallestIndexOfEquals)
{
  // Points on a coarse grid, many of them repeated, some not finite: queries
  // on and between the grid's points meet ties of every kind.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> cell(0, 6);
  std::vector<R3Point> points;
  for (int i = 0; i < 3000; i++) points.emplace_back(cell(random), cell(random), cell(random) * 0.5);
  points[17] = R3Point(NAN, 0, 0);
  points[18] = R3Point(0, INFINITY, 0);
  const PointSearchTree tree(points.data(), points.size());
  EXPECT_EQ(tree.Size(), points.size() - 2);
  std::uniform_real_distribution<double> anywhere(-1, 7);
  for (int q = 0; q < 2000; q++) {
    const R3Point p = q % 2 ? R3Point(anywhere(random), anywhere(random), anywhere(random))
                            : R3Point(cell(random) + 0.5, cell(random), cell(random) * 0.25);
    ASSERT_EQ(tree.Closest(p), BruteForce(points, p)) << q;
  }
  const PointSearchTree empty(points.data() + 17, 2);
  EXPECT_EQ(empty.Closest(R3Point(0, 0, 0)), -1);
}
