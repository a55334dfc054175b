#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <mora/Measures.h>
#include <mora/SegmentationGroup.h>
#include <mora/ShortestPath.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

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

// The distances of every vertex to the nearest of the sources.
std::vector<double> DistancesFrom(const MeshGraph &graph, const std::vector<R3MeshVertex *> &sources)
{
  std::vector<int> ids;
  for (const R3MeshVertex *source : sources) ids.push_back(source->id);
  std::vector<double> distances;
  ShortestPathSearch search(graph);
  EXPECT_TRUE(search.Distances(ids, distances));
  return distances;
}

// The spot mesh with its three segmentations, loaded once.
SegmentationGroup Spot()
{
  ConsoleReports printed;
  return LoadSegmentationGroup(DataPath("spot.off").c_str(), MORA_TEST_DATA, "spot", 3, printed);
}

// The vertices of edges between faces of different segments, by a walk over
// the mesh records.
std::vector<R3MeshVertex *> CutVerticesOf(R3Mesh &mesh, const SegmentLabels &labels)
{
  std::vector<R3MeshVertex *> cut;
  std::vector<bool> listed(mesh.vertices.NEntries(), false);
  for (int e = 0; e < mesh.edges.NEntries(); e++) {
    R3MeshEdge *edge = mesh.edges.Kth(e);
    if (!edge->face[0] || !edge->face[1]) continue;
    if (labels.faceSegment[edge->face[0]->id] == labels.faceSegment[edge->face[1]->id]) continue;
    for (R3MeshVertex *vertex : edge->vertex)
      if (!listed[vertex->id]) {
        listed[vertex->id] = true;
        cut.push_back(vertex);
      }
  }
  return cut;
}


// The three table measures as the dense nA x nB tables indexed by segment
// id give them (every id 0 .. k-1 used): cells summed row by row in id
// order, the segments' own terms in order of first appearance. The ids
// are read from the faces' segment fields.
struct TableScores {
  ConsistencyError ce;
  HammingDistance hd;
  RandIndex ri;
};

TableScores ScoresFromIdTables(const R3Mesh &mesh, const std::vector<int> &idsA, const std::vector<int> &idsB)
{
  const int nfaces = mesh.faces.NEntries();
  const int na = *std::max_element(idsA.begin(), idsA.end()) + 1, nb = *std::max_element(idsB.begin(), idsB.end()) + 1;
  std::vector<std::vector<double>> count(na, std::vector<double>(nb, 0)), area(na, std::vector<double>(nb, 0));
  std::vector<double> nA(na, 0), nB(nb, 0), alpha(na, 0), beta(nb, 0);
  std::vector<int> firstA, firstB;  // the ids in order of first appearance
  double total = 0;
  for (int f = 0; f < nfaces; f++) {
    const int a = idsA[f], b = idsB[f];
    const double face_area = FaceArea(mesh.faces.Kth(f));
    if (nA[a] == 0) firstA.push_back(a);
    if (nB[b] == 0) firstB.push_back(b);
    count[a][b] += 1;
    area[a][b] += face_area;
    nA[a] += 1;
    nB[b] += 1;
    alpha[a] += face_area;
    beta[b] += face_area;
    total += face_area;
  }
  TableScores scores;
  double sa = 0, sb = 0, sl = 0, ta = 0, tb = 0, tl = 0;
  for (int a = 0; a < na; a++) {
    for (int b = 0; b < nb; b++) {
      const double y = count[a][b], ea = 1 - y / nA[a], eb = 1 - y / nB[b];
      const double fa = 1 - area[a][b] / alpha[a], fb = 1 - area[a][b] / beta[b];
      sa += y * ea;
      sb += y * eb;
      sl += y * std::min(ea, eb);
      ta += y * fa;
      tb += y * fb;
      tl += y * std::min(fa, fb);
    }
  }
  scores.ce = {std::min(sa, sb) / nfaces, sl / nfaces, std::min(ta, tb) / nfaces, tl / nfaces};
  double missing = total, false_alarm = total;
  for (int b = 0; b < nb; b++) {
    double best = -10000.0;
    for (int a = 0; a < na; a++) best = std::max(best, area[a][b]);
    missing -= best;
  }
  for (int a = 0; a < na; a++) {
    double best = -10000.0;
    for (int b = 0; b < nb; b++) best = std::max(best, area[a][b]);
    false_alarm -= best;
  }
  // Nothing is missed where every column holds faces in one row only, and
  // nothing falsely found where every row does; no amount is negative.
  int cells = 0;
  std::vector<int> row_cells(na, 0), column_cells(nb, 0);
  for (int a = 0; a < na; a++)
    for (int b = 0; b < nb; b++)
      if (count[a][b] > 0) cells++, row_cells[a]++, column_cells[b]++;
  auto one_each = [](const std::vector<int> &cells) {
    return std::all_of(cells.begin(), cells.end(), [](int n) { return n <= 1; });
  };
  if (missing < 0 || one_each(column_cells)) missing = 0;
  if (false_alarm < 0 || one_each(row_cells)) false_alarm = 0;
  scores.hd = {(false_alarm + missing) / (2 * total), missing / total, false_alarm / total};
  auto pairs = [&](double n) { return (n / nfaces) * (n - 1) * 0.5; };
  double d = 0;
  for (int a : firstA) d += pairs(nA[a]);
  for (int b : firstB) d += pairs(nB[b]);
  for (int a = 0; a < na; a++)
    for (int b = 0; b < nb; b++) d -= pairs(count[a][b]) * 2;
  scores.ri.value = d / ((nfaces - 1) / 2.0);
  // The same groups disagree on no pair.
  if ((cells == na && cells == nb) || scores.ri.value < 0) scores.ri.value = 0;
  return scores;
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
  const MeshGraph graph(*mesh);
  for (const auto &c : cases) EXPECT_EQ(DistancesFrom(graph, c.sources), c.expected);
}

TEST(CutDistances, DistancesToACutAreThoseOfASearchFromItsVertices)
{
  SegmentationGroup spot = Spot();
  ASSERT_EQ(spot.segmentations.size(), 3u);
  const MeshGraph mesh(*spot.mesh);
  for (const SegmentLabels &labels : spot.segmentations) {
    std::vector<double> distances;
    ASSERT_TRUE(ComputeDistancesToCut(mesh, labels, distances));
    EXPECT_EQ(distances, DistancesFrom(mesh, CutVerticesOf(*spot.mesh, labels)));
    EXPECT_EQ(distances.size(), 2930u);
  }
}

TEST(CutDiscrepancy, KeptDistancesGiveTheScoresOfFreshSearchesInEitherOrder)
{
  SegmentationGroup spot = Spot();
  const MeshGraph mesh(*spot.mesh);
  std::vector<double> distances[3];
  for (int i = 0; i < 3; i++) ASSERT_TRUE(ComputeDistancesToCut(mesh, spot.segmentations[i], distances[i]));
  for (int i = 0; i < 3; i++) {
    for (int j = 0; j < 3; j++) {
      CutDiscrepancy fresh;
      ASSERT_TRUE(ComputeCutDiscrepancy(SegmentationPair(mesh, spot.segmentations[i], spot.segmentations[j]), fresh));
      EXPECT_EQ(ComputeCutDiscrepancy(mesh, distances[i], distances[j]).value, fresh.value);
      EXPECT_NEAR(ComputeCutDiscrepancy(mesh, distances[j], distances[i]).value, fresh.value, 1e-12);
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
  for (int i = 0; i < 4; i += 2) {
    mesh.NewFace(v[2 * i], v[2 * i + 2], v[2 * i + 1]);
    mesh.NewFace(v[2 * i + 2], v[2 * i + 3], v[2 * i + 1]);
  }
  ASSERT_EQ(mesh.faces.NEntries(), 4);
  const SegmentLabels A = MakeSegmentLabels(FaceAreas(mesh), {0, 0, 1, 1}),
                      B = MakeSegmentLabels(FaceAreas(mesh), {0, 0, 0, 1});
  EXPECT_EQ(A.segmentFaceCount, (std::vector<int>{2, 2}));
  EXPECT_EQ(B.segmentFaceCount, (std::vector<int>{3, 1}));
  const MeshGraph data(mesh);
  const SegmentationPair pair(data, A, B);
  HammingDistance hd = ComputeHammingDistance(pair);
  EXPECT_DOUBLE_EQ(hd.MissingRate, 0.25);
  EXPECT_DOUBLE_EQ(hd.FalseAlarmRate, 0.25);
  EXPECT_DOUBLE_EQ(hd.HammingDistance, 0.25);
  EXPECT_NEAR(ComputeRandIndex(pair).value, 0.5, 1e-12);  // 3 of the 6 face pairs disagree
  ConsistencyError ce = ComputeConsistencyError(pair);
  EXPECT_EQ(ce.GCE, ComputeConsistencyError(SegmentationPair(data, B, A)).GCE);
  // The face records keep what they held.
  for (int f = 0; f < 4; f++) EXPECT_EQ(mesh.faces.Kth(f)->segment, 0);
}

TEST(Measures, DenseIdsInAnyOrderAreSummedInIdOrder)
{
  // The spot segmentations with their ids 0 .. k-1 reversed and rotated:
  // still dense, but no longer numbered in order of first appearance.
  ConsoleReports printed;
  std::unique_ptr<R3Mesh> mesh = LoadMesh(DataPath("spot.off").c_str(), printed);
  ASSERT_TRUE(mesh);
  const MeshGraph data(*mesh);
  const std::vector<double> face_area = FaceAreas(*mesh);
  std::vector<std::vector<int>> ids;
  for (int i = 0; i < 3; i++) {
    std::vector<int> file;
    ASSERT_EQ(ReadSegmentIdList(DataPath("spot_" + std::to_string(i) + ".seg").c_str(), mesh->faces.NEntries(), file)
                  .status,
              SegmentIdsRead::OK);
    const int k = *std::max_element(file.begin(), file.end()) + 1;
    for (int shift = 0; shift < 2; shift++) {
      ids.push_back(file);
      for (int &id : ids.back()) id = shift ? (id + 1) % k : k - 1 - id;
    }
    ids.push_back(file);
  }
  for (size_t i = 0; i < ids.size(); i++) {
    for (size_t j = 0; j < ids.size(); j++) {
      SCOPED_TRACE(std::to_string(i) + " with " + std::to_string(j));
      const SegmentLabels A = MakeSegmentLabels(face_area, ids[i]), B = MakeSegmentLabels(face_area, ids[j]);
      const SegmentationPair pair(data, A, B);
      const TableScores expected = ScoresFromIdTables(*mesh, ids[i], ids[j]);
      const ConsistencyError ce = ComputeConsistencyError(pair);
      EXPECT_EQ(ce.GCE, expected.ce.GCE);
      EXPECT_EQ(ce.LCE, expected.ce.LCE);
      EXPECT_EQ(ce.GCEa, expected.ce.GCEa);
      EXPECT_EQ(ce.LCEa, expected.ce.LCEa);
      const HammingDistance hd = ComputeHammingDistance(pair);
      EXPECT_EQ(hd.HammingDistance, expected.hd.HammingDistance);
      EXPECT_EQ(hd.MissingRate, expected.hd.MissingRate);
      EXPECT_EQ(hd.FalseAlarmRate, expected.hd.FalseAlarmRate);
      EXPECT_EQ(ComputeRandIndex(pair).value, expected.ri.value);
    }
  }
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves address space of its own
TEST(CutDistancesDeathTest, RunningOutOfMemoryFailsTheSearchAndLeavesTheDistances)
{
  // Enough vertices that the search records need far more than the little
  // address space left to the child.
  auto mesh = std::make_unique<R3Mesh>();
  for (int i = 0; i < 2000000; i++) mesh->NewVertex(R3Point(i, 0, 0));
  const MeshGraph graph(*mesh);
  EXPECT_EXIT(
      {
        LimitAddressSpace(8 << 20);
        std::vector<double> distances(3, 5);
        // Whatever the heaps of the process still hold free is taken too.
        TakeFreeMemory(0);
        ShortestPathSearch search(graph);
        const bool found = search.Distances({0}, distances);
        const bool untouched = distances == std::vector<double>(3, 5);
        std::fflush(stderr);
        std::_Exit(!found && search.OutOfMemory() && untouched ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
}

TEST(CutDistancesDeathTest, RunningOutOfMemoryForTheDistancesToACutIsAFailure)
{
  auto mesh = std::make_unique<R3Mesh>();
  for (int i = 0; i < 2000000; i++) mesh->NewVertex(R3Point(i, 0, 0));
  const MeshGraph data(*mesh);
  const SegmentLabels labels = MakeSegmentLabels(std::vector<double>(), std::vector<int>());
  EXPECT_EXIT(
      {
        LimitAddressSpace(8 << 20);
        // Whatever the heaps of the process still hold free is taken too.
        TakeFreeMemory(0);
        std::vector<double> distances;
        const bool found = ComputeDistancesToCut(data, labels, distances);
        std::fflush(stderr);
        std::_Exit(found ? 4 : 3);
      },
      testing::ExitedWithCode(3), "");
}
#endif
