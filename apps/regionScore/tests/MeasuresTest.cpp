#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Measures.h"
#include "ScoreHelpers.h"
#include "TestSupport.h"

namespace {

// A path of four vertices 0 - 1 - 2 - 3 with edge lengths 1, 2, 4, and a
// vertex 4 joined to nothing.
std::unique_ptr<R3Mesh> Path()
{
  auto mesh = std::make_unique<R3Mesh>();
  const double x[] = {0, 1, 3, 7, 20};
  std::vector<R3MeshVertex *> v;
  for (double at : x) v.push_back(mesh->NewVertex(R3Point(at, 0, 0)));
  for (int i = 0; i < 3; i++) mesh->NewEdge(v[i], v[i + 1]);
  return mesh;
}

std::vector<double> Values(const R3Mesh &mesh)
{
  std::vector<double> values;
  for (int i = 0; i < mesh.vertices.NEntries(); i++) values.push_back(mesh.vertices.Kth(i)->value);
  return values;
}

struct Loaded {
  std::unique_ptr<R3Mesh> mesh;
  std::unique_ptr<Segmentation> segmentation;
};

Loaded Load(const std::string &seg)
{
  Loaded loaded;
  loaded.mesh.reset(LoadSegmentedMesh(DataPath("spot.off").c_str(), DataPath(seg).c_str()));
  loaded.segmentation.reset(BuildSegmentation(loaded.mesh.get()));
  return loaded;
}

}  // namespace

TEST(CutDistances, NearestSourceAlongEdgesAndUnreachedVertices)
{
  const double unreached = 3.4028234663852886e38;
  std::unique_ptr<R3Mesh> mesh = Path();
  R3MeshVertex *const *v = mesh->vertices.Entries();
  const struct {
    std::vector<R3MeshVertex *> sources;
    std::vector<double> expected;
  } cases[] = {
      {{v[0]}, {0, 1, 3, 7, unreached}},
      {{v[3], v[0]}, {0, 1, 3, 0, unreached}},
      {{v[2], v[2]}, {3, 2, 0, 4, unreached}},  // a source listed twice
      {{}, {unreached, unreached, unreached, unreached, unreached}},
  };
  for (const auto &c : cases) {
    ASSERT_EQ(ComputeCutDistances(c.sources, mesh.get()), 1);
    EXPECT_EQ(Values(*mesh), c.expected);
  }
}

TEST(CutDistances, KeptDistancesGiveTheScoresOfFreshSearches)
{
  Loaded segs[] = {Load("spot_0.seg"), Load("spot_1.seg"), Load("spot_2.seg")};
  ScoreCache cache;
  for (int round = 0; round < 2; round++) {
    for (int i = 0; i < 3; i++) {
      for (int j = i + 1; j < 3; j++) {
        std::unique_ptr<CutDiscrepancy> fresh(ComputeCutDiscrepancy(*segs[i].segmentation, *segs[j].segmentation));
        std::unique_ptr<CutDiscrepancy> kept(
            ComputeCutDiscrepancy(*segs[i].segmentation, *segs[j].segmentation, &cache));
        ASSERT_TRUE(fresh && kept);
        EXPECT_EQ(fresh->value, kept->value);
        EXPECT_EQ(Values(*segs[i].mesh).size(), 2930u);
      }
    }
  }
  // Either order gives the same score.
  std::unique_ptr<CutDiscrepancy> ab(ComputeCutDiscrepancy(*segs[0].segmentation, *segs[2].segmentation));
  std::unique_ptr<CutDiscrepancy> ba(ComputeCutDiscrepancy(*segs[2].segmentation, *segs[0].segmentation));
  EXPECT_NEAR(ab->value, ba->value, 1e-12);
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves address space of its own
TEST(CutDistancesDeathTest, RunningOutOfMemoryIsReportedAndLeavesTheValues)
{
  // Enough vertices that the search records need far more than the little
  // address space left to the child.
  auto mesh = std::make_unique<R3Mesh>();
  for (int i = 0; i < 2000000; i++) mesh->NewVertex(R3Point(i, 0, 0))->value = 5;
  std::vector<R3MeshVertex *> sources = {mesh->vertices.Kth(0)};
  EXPECT_EXIT(
      {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * 4096 + (8 << 20);
        setrlimit(RLIMIT_AS, &limit);
        int status = ComputeCutDistances(sources, mesh.get());
        bool untouched = mesh->vertices.Kth(0)->value == 5 && mesh->vertices.Kth(1999999)->value == 5;
        std::fflush(stderr);
        std::_Exit(status == 0 && untouched ? 3 : 4);
      },
      testing::ExitedWithCode(3), "Unable to allocate vertex data\n");
}
#endif
