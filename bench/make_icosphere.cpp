// Writes a closed, consistently oriented icosphere as OFF: an icosahedron
// whose triangles are split into four, n times, with every vertex pushed
// onto the unit sphere. Faces: 20 * 4^n.
//   make_icosphere <subdivisions> <output.off>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <array>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace {

// Grows an icosahedron held as a point list and a face list of indices into it. Each level appends
// edge midpoints to the points and swaps in a face list four times as long. Points are never
// removed or reordered, so indices made at earlier levels stay valid. Nothing is written until the
// last level is done.
struct Point {
  double x, y, z;
};

Point OnSphere(Point p)
{
  double length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  return {p.x / length, p.y / length, p.z / length};
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "Usage: make_icosphere <subdivisions> <output.off>\n");
    return 1;
  }
  int subdivisions = std::atoi(argv[1]);
  // The top level already gives 20 * 4^10 = 20,971,520 faces. Text that is not a number reads as 0
  // and passes, giving the plain icosahedron.
  if (subdivisions < 0 || subdivisions > 10) {
    std::fprintf(stderr, "subdivisions must be 0 to 10\n");
    return 1;
  }

  const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<Point> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  for (Point &p : points) p = OnSphere(p);
  std::vector<std::array<int, 3>> faces = {
      {0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
      {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};

  for (int level = 0; level < subdivisions; level++) {
    std::map<std::pair<int, int>, int> midpoints;
    auto midpoint = [&](int a, int b) {
      // The two faces beside an edge walk it in opposite directions, so the smaller index goes
      // first: 5-0 and 0-5 both look up (0, 5) and share one new vertex. Without that the surface
      // would split along its edges.
      std::pair<int, int> key(std::min(a, b), std::max(a, b));
      auto found = midpoints.find(key);
      if (found != midpoints.end()) return found->second;
      const Point &p = points[a], &q = points[b];
      // This may move the storage that p and q refer to, so neither may be used after it.
      points.push_back(OnSphere({(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2}));
      int index = static_cast<int>(points.size()) - 1;
      midpoints.emplace(key, index);
      return index;
    };
    std::vector<std::array<int, 3>> finer;
    finer.reserve(faces.size() * 4);
    for (const auto &f : faces) {
      int ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
      // The corner triangles and the middle one run the same way round as f, which keeps the
      // orientation consistent.
      finer.push_back({f[0], ab, ca});
      finer.push_back({f[1], bc, ab});
      finer.push_back({f[2], ca, bc});
      finer.push_back({ab, bc, ca});
    }
    faces.swap(finer);
  }

  FILE *out = std::fopen(argv[2], "w");
  if (!out) {
    std::fprintf(stderr, "Cannot create %s\n", argv[2]);
    return 1;
  }
  std::fprintf(out, "OFF\n%zu %zu 0\n", points.size(), faces.size());
  for (const Point &p : points) std::fprintf(out, "%.10g %.10g %.10g\n", p.x, p.y, p.z);
  for (const auto &f : faces) std::fprintf(out, "3 %d %d %d\n", f[0], f[1], f[2]);
  // Buffered output may fail only when flushed here, so the result of closing decides the exit
  // status.
  return std::fclose(out) == 0 ? 0 : 1;
}
