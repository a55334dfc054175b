/*
 * Checks the score functions against hand-computed values on tiny meshes and against independent
 * calculations on the spot mesh. ComputeCutDistances leaves its result in the value field of the
 * mesh's vertices, so the tests copy it out with Values before another search overwrites it.
 * CutVerticesOf derives a cut straight from the mesh records, which gives the library's own cut
 * distances something separate to agree with. The last test starves a child process of memory to
 * see how a search fails.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Measures.h"
#include "SegmentationGroup.h"
#include "TestSupport.h"

namespace {

// A path of four vertices 0 - 1 - 2 - 3 with edge lengths 1, 2, 4, and a
// vertex 4 joined to nothing.
std::unique_ptr<R3Mesh> Path()
{
  auto mesh = std::make_unique<R3Mesh>();
  // The gaps between neighbours give the edge lengths: 1 - 0, 3 - 1 and 7 - 3.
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

// The spot mesh with its three segmentations, loaded once.
SegmentationGroup Spot() { return LoadSegmentationGroup(DataPath("spot.off").c_str(), MORA_TEST_DATA, "spot", 3); }

// The vertices of edges between faces of different segments, by a walk over
// the mesh records.
std::vector<R3MeshVertex *> CutVerticesOf(R3Mesh &mesh, const SegmentLabels &labels)
{
  std::vector<R3MeshVertex *> cut;
  // Indexed by vertex id, so ids must run from 0 to the vertex count less one.
  std::vector<bool> listed(mesh.vertices.NEntries(), false);
  for (int e = 0; e < mesh.edges.NEntries(); e++) {
    R3MeshEdge *edge = mesh.edges.Kth(e);
    // An edge with a face on one side only cannot separate two segments.
    if (!edge->face[0] || !edge->face[1]) continue;
    if (labels.faceSegment[edge->face[0]->id] == labels.faceSegment[edge->face[1]->id]) continue;
    // Several cut edges can meet at a vertex; the flag keeps it in the list once.
    for (R3MeshVertex *vertex : edge->vertex)
      if (!listed[vertex->id]) {
        listed[vertex->id] = true;
        cut.push_back(vertex);
      }
  }
  return cut;
}

}  // namespace

TEST(CutDistances, NearestSourceAlongEdgesAndUnreachedVertices)
{
  // The largest finite float, held in a double; it marks vertices that no source reaches.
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
  // The cases share one mesh, so each search must also replace what the last one left: the empty
  // source list has to turn 3, 2, 0, 4 back into unreached. With sources 3 and 0, vertex 2 gets 3,
  // its distance from vertex 0, not 4 from vertex 3.
  for (const auto &c : cases) {
    ASSERT_EQ(ComputeCutDistances(c.sources, mesh.get()), 1);
    EXPECT_EQ(Values(*mesh), c.expected);
  }
}

TEST(CutDistances, DistancesToACutAreThoseOfASearchFromItsVertices)
{
  SegmentationGroup spot = Spot();
  // Without this stop, an empty group would pass the loop below with nothing compared.
  ASSERT_EQ(spot.segmentations.size(), 3u);
  const MeshScoreData mesh(*spot.mesh);
  for (const SegmentLabels &labels : spot.segmentations) {
    std::vector<double> distances;
    ASSERT_TRUE(ComputeDistancesToCut(mesh, labels, distances));
    ASSERT_EQ(ComputeCutDistances(CutVerticesOf(*spot.mesh, labels), spot.mesh.get()), 1);
    EXPECT_EQ(distances, Values(*spot.mesh));
    EXPECT_EQ(distances.size(), 2930u);
  }
}

TEST(CutDiscrepancy, KeptDistancesGiveTheScoresOfFreshSearchesInEitherOrder)
{
  SegmentationGroup spot = Spot();
  const MeshScoreData mesh(*spot.mesh);
  std::vector<double> distances[3];
  for (int i = 0; i < 3; i++) ASSERT_TRUE(ComputeDistancesToCut(mesh, spot.segmentations[i], distances[i]));
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      CutDiscrepancy fresh;
      ASSERT_TRUE(ComputeCutDiscrepancy(SegmentationPair(mesh, spot.segmentations[i], spot.segmentations[j]), fresh));
      // The same order must agree to the last bit; swapped arguments may add up in another order
      // and round differently, hence the tolerance on the next check.
      EXPECT_EQ(ComputeCutDiscrepancy(mesh, distances[i], distances[j]).value, fresh.value);
      EXPECT_NEAR(ComputeCutDiscrepancy(mesh, distances[j], distances[i]).value, fresh.value, 1e-12);
      // Against itself, every cut vertex lies on the other cut, at distance 0.
      if (i == j) {
        EXPECT_EQ(fresh.value, 0);
      }
    }
  }
}

TEST(Measures, LabelsFromIdsScoreTheWorkedExampleOfFourUnitFaces)
{
  // Four unit right triangles in a row, A = {0,1 | 2,3}, B = {0,1,2 | 3}.
  R3Mesh mesh;
  std::vector<R3MeshVertex *> v;
  for (int i = 0; i < 5; i++) {
    v.push_back(mesh.NewVertex(R3Point(i * 1.0, 0, 0)));
    v.push_back(mesh.NewVertex(R3Point(i * 1.0, 2, 0)));
  }
  // Each face has base 1 and height 2, so area 1. The step of 2 makes faces 0 and 1 from v[0] to
  // v[3] and faces 2 and 3 from v[4] to v[7].
  for (int i = 0; i < 4; i += 2) {
    mesh.NewFace(v[2 * i], v[2 * i + 2], v[2 * i + 1]);
    mesh.NewFace(v[2 * i + 2], v[2 * i + 3], v[2 * i + 1]);
  }
  ASSERT_EQ(mesh.faces.NEntries(), 4);
  const SegmentLabels A = MakeSegmentLabels(FaceAreas(mesh), {0, 0, 1, 1}),
                      B = MakeSegmentLabels(FaceAreas(mesh), {0, 0, 0, 1});
  EXPECT_EQ(A.segmentFaceCount, (std::vector<int>{2, 2}));
  EXPECT_EQ(B.segmentFaceCount, (std::vector<int>{3, 1}));
  const MeshScoreData data(mesh);
  const SegmentationPair pair(data, A, B);
  HammingDistance hd = ComputeHammingDistance(pair);
  // Pairing each segment with the one it overlaps most leaves one face of four over in either
  // direction: face 2 in B's {0,1,2}, and one face of A's {2,3}.
  EXPECT_DOUBLE_EQ(hd.MissingRate, 0.25);
  EXPECT_DOUBLE_EQ(hd.FalseAlarmRate, 0.25);
  EXPECT_DOUBLE_EQ(hd.HammingDistance, 0.25);
  EXPECT_NEAR(ComputeRandIndex(pair).value, 0.5, 1e-12);  // 3 of the 6 face pairs disagree
  ConsistencyError ce = ComputeConsistencyError(pair);
  EXPECT_EQ(ce.GCE, ComputeConsistencyError(SegmentationPair(data, B, A)).GCE);
  // The face records keep what they held.
  for (int f = 0; f < 4; f++) EXPECT_EQ(mesh.faces.Kth(f)->segment, 0);
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves address space of its own
TEST(CutDistancesDeathTest, RunningOutOfMemoryIsReportedAndLeavesTheValues)
{
  // Enough vertices that the search records need far more than the little
  // address space left to the child.
  auto mesh = std::make_unique<R3Mesh>();
  for (int i = 0; i < 2000000; i++) mesh->NewVertex(R3Point(i, 0, 0))->value = 5;
  std::vector<R3MeshVertex *> sources = {mesh->vertices.Kth(0)};
  // The limit is set in the child, after the mesh and sources exist, so only the search runs
  // short. The spare 8 MiB is about 4 bytes for each of the 2,000,000 vertices. Exit code 3 means
  // the search returned 0 and the first and last vertex still hold 5; _Exit does not promise to
  // flush streams, hence the explicit fflush.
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
