/*
 * Checks shortest path searches over mesh edges against a slow reference and against small strips
 * whose lengths can be worked out by hand. Each test loads a mesh, builds a MeshGraph from it and
 * then searches that graph, either through a ShortestPathSearch kept between calls or through the
 * free function ShortestPath. Both take the target before the source, and the returned path runs
 * in that order too. ExpectPathOnMesh walks such a path edge by edge, so a right length over a
 * wrong route still fails.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include <mora/MeshGraph.h>
#include <mora/ShortestPath.h>

#include "ConsoleReports.h"
#include "FixtureMeshes.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// Distances from the source to every vertex by the plain O(V^2) form of
// Dijkstra's algorithm: no heap, no early stop.
std::vector<double> BruteForceDistances(const R3Mesh &mesh, const R3MeshVertex *source)
{
  const int n = mesh.vertices.NEntries();
  std::vector<double> distance(static_cast<size_t>(n), UNREACHED);
  std::vector<bool> done(static_cast<size_t>(n), false);
  distance[static_cast<size_t>(source->id)] = 0;
  for (;;) {
    int u = -1;
    // Picks the nearest reached vertex that is not done; the strict comparison gives ties to the
    // lowest index.
    for (int i = 0; i < n; i++)
      if (!done[i] && distance[i] < UNREACHED && (u < 0 || distance[i] < distance[u])) u = i;
    // Whatever is left cannot be reached from the source and keeps UNREACHED.
    if (u < 0) break;
    done[u] = true;
    const R3MeshVertex *vertex = mesh.vertices.Kth(u);
    for (int e = 0; e < vertex->edges.NEntries(); e++) {
      const R3MeshEdge *edge = vertex->edges.Kth(e);
      const R3MeshVertex *other = edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0];
      const double d = distance[u] + R3Distance(vertex->position, other->position);
      // Needs no test of done: edge lengths are not negative, so a finished vertex cannot get a
      // smaller distance. Indexing by id relies on ids matching positions in mesh.vertices.
      if (d < distance[other->id]) distance[other->id] = d;
    }
  }
  return distance;
}

// The path runs from target to source over mesh edges whose lengths add up
// to its length.
void ExpectPathOnMesh(R3Mesh &mesh, const VertexPath &path, R3MeshVertex *target, R3MeshVertex *source)
{
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_GE(path.vertices.NEntries(), 2);
  EXPECT_EQ(path.vertices.Head(), target);
  EXPECT_EQ(path.vertices.Tail(), source);
  double length = 0;
  for (int j = 0; j + 1 < path.vertices.NEntries(); j++) {
    R3MeshEdge *edge = mesh.EdgeBetween(path.vertices.Kth(j), path.vertices.Kth(j + 1));
    ASSERT_TRUE(edge);
    length += R3Distance(edge->vertex[0]->position, edge->vertex[1]->position);
  }
  // The tolerance is absolute for short paths and relative for long ones: a length of 3 allows
  // 4e-12.
  EXPECT_NEAR(path.length, length, 1e-12 * (1 + length));
}

class RealMeshPaths : public testing::TestWithParam<const char *> {};

// A fixture mesh written into dir and read back.
std::unique_ptr<R3Mesh> LoadFixture(const ScratchDir &dir, const FixtureMesh &mesh)
{
  WriteFile(dir / "mesh.ply", PlyText(mesh));
  auto loaded = std::make_unique<R3Mesh>();
  // A result of 0 means nothing was read; the null returned here must be asserted on by the
  // caller.
  if (!loaded->LoadFile((dir / "mesh.ply").c_str(), printed)) return nullptr;
  return loaded;
}

}  // namespace

// Seeded vertex pairs on real meshes: the searches, one reused set of records
// and fresh records for every search, match the brute-force distances and
// give the same paths.
TEST_P(RealMeshPaths, MatchBruteForceDijkstra)
{
  auto mesh = std::make_unique<R3Mesh>();
  ASSERT_TRUE(mesh->LoadFile(DataPath(GetParam()).c_str(), printed));
  const MeshGraph graph(*mesh);
  // Lives through all trials, so state left behind by one search would show up in a later one.
  ShortestPathSearch reused(graph);
  std::mt19937 random(11);
  // Both bounds are inclusive, hence the - 1.
  std::uniform_int_distribution<int> pick(0, mesh->vertices.NEntries() - 1);
  for (int trial = 0; trial < 6; trial++) {
    R3MeshVertex *source = mesh->vertices.Kth(pick(random)), *target = mesh->vertices.Kth(pick(random));
    if (source == target) continue;
    const std::vector<double> expected = BruteForceDistances(*mesh, source);
    std::unique_ptr<VertexPath> path = reused.Find(*mesh, target, source);
    // Exact comparison works because UNREACHED is stored at the start and replaced only by a
    // shorter distance.
    if (expected[target->id] == UNREACHED) {
      EXPECT_FALSE(path);
      continue;
    }
    ASSERT_TRUE(path) << "trial " << trial;
    ExpectPathOnMesh(*mesh, *path, target, source);
    EXPECT_NEAR(path->length, expected[target->id], 1e-12 * expected[target->id]) << "trial " << trial;
    std::unique_ptr<VertexPath> fresh = ShortestPath(*mesh, graph, target, source);
    ASSERT_TRUE(fresh);
    ASSERT_EQ(fresh->vertices.NEntries(), path->vertices.NEntries());
    for (int j = 0; j < path->vertices.NEntries(); j++) EXPECT_EQ(fresh->vertices.Kth(j), path->vertices.Kth(j));
    // Exact, unlike the check against the reference: reused and fresh records must lead to the
    // same sum.
    EXPECT_EQ(fresh->length, path->length);
  }
}

INSTANTIATE_TEST_SUITE_P(Data, RealMeshPaths, testing::Values("spot.off", "hand.off"));

TEST(ShortestPath, RefusesMissingOrEqualEnds)
{
  ScratchDir dir;
  std::unique_ptr<R3Mesh> mesh = LoadFixture(dir, Strip(2, 1));
  ASSERT_TRUE(mesh);
  const MeshGraph graph(*mesh);
  R3MeshVertex *a = mesh->vertices.Kth(0), *b = mesh->vertices.Kth(5);
  EXPECT_FALSE(ShortestPath(*mesh, graph, nullptr, a));
  EXPECT_FALSE(ShortestPath(*mesh, graph, a, nullptr));
  EXPECT_FALSE(ShortestPath(*mesh, graph, a, a));
  std::unique_ptr<VertexPath> path = ShortestPath(*mesh, graph, b, a);
  ASSERT_TRUE(path);
  ExpectPathOnMesh(*mesh, *path, b, a);
  // (0, 0) to (2, 1): one diagonal and one unit edge.
  EXPECT_DOUBLE_EQ(path->length, 1 + std::sqrt(2.0));
  // Two edges, about 2.414 in all; the straight line of about 2.236 is not a mesh edge.
  EXPECT_EQ(path->vertices.NEntries(), 3);
}

TEST(ShortestPath, UnreachableTargetGivesNoPathAndLeavesTheRecordsClean)
{
  ScratchDir dir;
  std::unique_ptr<R3Mesh> m = LoadFixture(dir, TwoSquares());
  ASSERT_TRUE(m);
  const MeshGraph graph(*m);
  ShortestPathSearch search(graph);
  EXPECT_FALSE(search.Find(*m, m->vertices.Kth(6), m->vertices.Kth(0)));
  // The failed search reached and reset the whole first strip.
  std::unique_ptr<VertexPath> path = search.Find(*m, m->vertices.Kth(3), m->vertices.Kth(0));
  // Must come from the same search object, as a new one could not reveal leftovers of the failed
  // search.
  ASSERT_TRUE(path);
  EXPECT_DOUBLE_EQ(path->length, std::sqrt(2.0));
  EXPECT_EQ(path->vertices.NEntries(), 2);
}

TEST(ShortestPath, ReversedPathKeepsTheLength)
{
  ScratchDir dir;
  std::unique_ptr<R3Mesh> mesh = LoadFixture(dir, Strip(3, 1));
  ASSERT_TRUE(mesh);
  const MeshGraph graph(*mesh);
  std::unique_ptr<VertexPath> path = ShortestPath(*mesh, graph, mesh->vertices.Kth(3), mesh->vertices.Kth(4));
  ASSERT_TRUE(path);
  std::unique_ptr<VertexPath> back = ReversedPath(*path);
  ASSERT_EQ(back->vertices.NEntries(), path->vertices.NEntries());
  const int n = path->vertices.NEntries();
  // With n = 4, entry 0 of the reversed path is entry 3 of the original.
  for (int j = 0; j < n; j++) EXPECT_EQ(back->vertices.Kth(j), path->vertices.Kth(n - 1 - j));
  // Equal to the last bit, though adding the edges in the opposite order could round differently.
  EXPECT_EQ(back->length, path->length);
}
