// Closest-face queries of the segmentation transfer: our FaceSearchTree
// against CGAL's AABB_tree (closest_point_and_primitive with
// accelerate_distance_queries) over the same source triangles, for the
// centroids of every target face. Times build + queries of each, best of
// the given number of runs, and checks that both pick faces of the same
// segment for every query that has no tie. Both sides spread their queries
// over the same threads (ThreadCount, MORA_THREADS): each tree, once built,
// answers queries concurrently.
//   tidy_bench <source.off> <target.off> [runs]
// Prints: ours_seconds cgal_seconds queries ties mismatches nodes threads
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/FaceSearchTree.h>
#include <mora/Parallel.h>
#include <mora/Segmentation.h>

#include "ConsoleReports.h"

using namespace mora;

namespace {

// The library's reports, printed as the programs print them.
ConsoleReports reports;

}  // namespace

namespace {

using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_3;
using Triangle = Kernel::Triangle_3;
using Iterator = std::vector<Triangle>::const_iterator;
using Primitive = CGAL::AABB_triangle_primitive<Kernel, Iterator>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

Point ToCgal(const R3Point &p) { return Point(p.x, p.y, p.z); }

// Irregular segments: cells of a coarse grid over the unit sphere.
int CellOf(const R3Point &c)
{
  auto bin = [](double v) { return static_cast<int>(std::floor((v + 1.1) * 2.3)); };
  return bin(c.x) * 100 + bin(c.y) * 10 + bin(c.z);
}

// query(q) for every q, in chunks of queries over the threads.
template <class Query>
void QueryAll(size_t n, const Query &query)
{
  const size_t chunk = 4096;
  ParallelFor(static_cast<int>((n + chunk - 1) / chunk), [&](int c) {
    for (size_t q = c * chunk; q < std::min(n, (c + 1) * chunk); q++) query(q);
  });
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "Usage: tidy_bench <source.off> <target.off> [runs]\n");
    return 1;
  }
  const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
  std::unique_ptr<R3Mesh> source = LoadMesh(argv[1], reports);
  std::unique_ptr<R3Mesh> target = LoadMesh(argv[2], reports);
  if (!source || !target) return 1;
  for (int i = 0; i < source->faces.NEntries(); i++) {
    R3MeshFace *face = source->faces[i];
    face->segment = CellOf(source->FaceCentroid(face));
    face->id = i;
  }
  std::vector<R3Point> queries;
  for (int i = 0; i < target->faces.NEntries(); i++) queries.push_back(target->FaceCentroid(target->faces[i]));
  const size_t n = queries.size();

  std::vector<int> ours(n), theirs(n);
  double best_ours = 1e300, best_cgal = 1e300;
  int nodes = 0;
  for (int run = 0; run < runs; run++) {
    {
      // Our faces' planes and boxes start out stale, as after loading.
      for (int i = 0; i < source->faces.NEntries(); i++)
        source->faces[i]->flags &= ~(R3MeshFace::PlaneValidFlag | R3MeshFace::BoxValidFlag);
      ElapsedTimer timer;
      FaceSearchTree tree(source.get());
      QueryAll(n, [&](size_t q) {
        ClosestHit hit = tree.FindClosest(queries[q], 0, 1000000);
        ours[q] = hit.face ? hit.face->id : -1;
      });
      best_ours = std::min(best_ours, timer.Elapsed());
      nodes = tree.NodeCount();
    }
    {
      ElapsedTimer timer;
      std::vector<Triangle> triangles;
      triangles.reserve(source->faces.NEntries());
      for (int i = 0; i < source->faces.NEntries(); i++) {
        R3MeshFace *face = source->faces[i];
        triangles.emplace_back(ToCgal(face->vertex[0]->position), ToCgal(face->vertex[1]->position),
                               ToCgal(face->vertex[2]->position));
      }
      Tree tree(triangles.cbegin(), triangles.cend());
      tree.accelerate_distance_queries();
      // The first query builds the search structure; the rest only read it.
      if (n > 0) theirs[0] = static_cast<int>(tree.closest_point_and_primitive(ToCgal(queries[0])).second - triangles.cbegin());
      QueryAll(n, [&](size_t q) {
        theirs[q] = static_cast<int>(tree.closest_point_and_primitive(ToCgal(queries[q])).second - triangles.cbegin());
      });
      best_cgal = std::min(best_cgal, timer.Elapsed());
    }
  }

  // A query whose two faces lie in different segments is a tie when both
  // faces are equally close (to rounding); anything else is a mismatch.
  long ties = 0, mismatches = 0;
  for (size_t q = 0; q < n; q++) {
    if (ours[q] < 0) {
      mismatches++;
      continue;
    }
    const R3MeshFace *a = source->faces[ours[q]], *b = source->faces[theirs[q]];
    if (a->segment == b->segment) continue;
    auto distance = [&](const R3MeshFace *f) {
      Triangle t(ToCgal(f->vertex[0]->position), ToCgal(f->vertex[1]->position), ToCgal(f->vertex[2]->position));
      return std::sqrt(CGAL::squared_distance(ToCgal(queries[q]), t));
    };
    if (std::fabs(distance(a) - distance(b)) <= 1e-12) ties++;
    else mismatches++;
  }
  std::printf("%.6f %.6f %zu %ld %ld %d %d\n", best_ours, best_cgal, n, ties, mismatches, nodes, ThreadCount());
  return mismatches == 0 ? 0 : 2;
}
