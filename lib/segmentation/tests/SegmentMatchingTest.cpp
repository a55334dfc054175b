// The pairing of two labellings' segments for the most shared area, and the
// faces where they disagree: labellings of a real mesh against themselves,
// renumbered and shifted (the matching itself is checked with the
// measures).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include <mora/SegmentMatching.h>
#include <mora/Segmentation.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {
// What the library reads says what it says, as the programs say it.
ConsoleReports printed;
}  // namespace

namespace {

struct LabelledMesh {
  std::unique_ptr<R3Mesh> mesh;
  std::vector<double> faceArea;
  std::vector<int> ids;
};

LabelledMesh Load(const char *meshName, const char *segName)
{
  LabelledMesh loaded;
  loaded.mesh = LoadMesh(DataPath(meshName).c_str(), printed);
  loaded.faceArea = FaceAreas(*loaded.mesh);
  EXPECT_EQ(ReadSegmentIdList(DataPath(segName).c_str(), loaded.mesh->faces.NEntries(), loaded.ids).status,
            SegmentIdsRead::OK);
  return loaded;
}

}  // namespace

TEST(SegmentMatching, ALabellingAgreesWithItselfAndWithItsSegmentsRenumbered)
{
  const LabelledMesh spot = Load("spot.off", "spot_2.seg");
  const SegmentLabels a = MakeSegmentLabels(spot.faceArea, spot.ids);
  std::vector<int> renumbered(spot.ids.size());
  const std::vector<int> *const both[] = {&spot.ids, &renumbered};
  for (size_t f = 0; f < spot.ids.size(); f++) renumbered[f] = 1000 - 7 * spot.ids[f];
  for (const std::vector<int> *ids : both) {
    const SegmentLabels b = MakeSegmentLabels(spot.faceArea, *ids);
    const SegmentMatching matching = MatchSegments(spot.faceArea, a, b);
    EXPECT_NEAR(matching.matchedArea, a.area, 1e-12 * a.area);  // added in another order
    const std::vector<unsigned char> disagreeing = DisagreeingFaces(a, b, matching);
    EXPECT_EQ(std::count(disagreeing.begin(), disagreeing.end(), 1), 0);
    EXPECT_EQ(DisagreeingShare(spot.faceArea, disagreeing), 0);
  }
}

TEST(SegmentMatching, AShiftedBoundaryDisagreesOnExactlyTheFacesMoved)
{
  const LabelledMesh spot = Load("spot.off", "spot_1.seg");
  const R3Mesh &mesh = *spot.mesh;
  // Every face beside a boundary moves to the segment across it, when that
  // segment is a large one (so the pairing stays) and the face's own is too.
  const SegmentLabels a = MakeSegmentLabels(spot.faceArea, spot.ids);
  std::vector<int> shifted = spot.ids;
  std::vector<unsigned char> moved(spot.ids.size(), 0);
  for (int e = 0; e < mesh.edges.NEntries(); e++) {
    const R3MeshEdge *edge = mesh.edges.Kth(e);
    if (!edge->face[0] || !edge->face[1]) continue;
    const int f = edge->face[0]->id, g = edge->face[1]->id;
    const int sf = a.faceSegment[f], sg = a.faceSegment[g];
    if (sf == sg || moved[f] || moved[g] || a.segmentFaceCount[sf] < 400 || a.segmentFaceCount[sg] < 400) continue;
    if (f % 3 != 0) continue;
    shifted[f] = spot.ids[g];
    moved[f] = 1;
  }
  ASSERT_GT(std::count(moved.begin(), moved.end(), 1), 20);
  const SegmentLabels b = MakeSegmentLabels(spot.faceArea, shifted);
  const std::vector<unsigned char> disagreeing = DisagreeingFaces(a, b, MatchSegments(spot.faceArea, a, b));
  EXPECT_EQ(disagreeing, moved);
  double total = 0, apart = 0;
  for (size_t f = 0; f < moved.size(); f++) {
    total += spot.faceArea[f];
    if (moved[f]) apart += spot.faceArea[f];
  }
  EXPECT_DOUBLE_EQ(DisagreeingShare(spot.faceArea, disagreeing), apart / total);
}

TEST(SegmentMatching, SegmentsThatShareNoFaceAreNeverPaired)
{
  // Six unit faces: a = 0 0 1 1 2 2, b = 5 5 5 5 6 7. Segment 5 of b takes
  // the larger of 0 and 1 (a tie: one of them); 2 pairs with 6 or 7.
  const std::vector<double> area(6, 1.0);
  const SegmentLabels a = MakeSegmentLabels(area, {0, 0, 1, 1, 2, 2});
  const SegmentLabels b = MakeSegmentLabels(area, {5, 5, 5, 5, 6, 7});
  const SegmentMatching matching = MatchSegments(area, a, b);
  EXPECT_EQ(matching.matchedArea, 3);
  int unpaired = 0;
  for (int s = 0; s < 3; s++) unpaired += matching.partner[s] < 0;
  EXPECT_EQ(unpaired, 1);
  const std::vector<unsigned char> disagreeing = DisagreeingFaces(a, b, matching);
  EXPECT_EQ(std::count(disagreeing.begin(), disagreeing.end(), 1), 3);
  EXPECT_DOUBLE_EQ(DisagreeingShare(area, disagreeing), 0.5);
}
