#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CutFixtures.h"

using namespace mora;

namespace {

// An open tube of 8 columns with rings at heights 0, 1, 2, 3 and 5.5: band
// r holds faces 16 r .. 16 r + 15, and the top band is the largest.
FixtureMesh EightTube() { return Tube(8, {0, 1, 2, 3, 5.5}); }

// The segment ids a list of face ranges [begin, end) gets, all others 0.
std::vector<int> Ids(int nfaces, const std::vector<std::vector<int>> &ranges)
{
  std::vector<int> ids(static_cast<size_t>(nfaces), 0);
  for (const std::vector<int> &r : ranges) std::fill(ids.begin() + r[0], ids.begin() + r[1], r[2]);
  return ids;
}

std::string SegmentFileText(const std::vector<int> &ids)
{
  std::string text;
  for (int id : ids) text += std::to_string(id) + "\n";
  return text;
}

struct SegmentSnapshot {
  std::vector<std::vector<int>> faces;
  std::vector<double> areas;
  std::vector<int> parents;
  bool operator==(const SegmentSnapshot &o) const { return faces == o.faces && areas == o.areas && parents == o.parents; }
};

SegmentSnapshot Snapshot(const CutPainterState &state)
{
  SegmentSnapshot s;
  const SegmentLabels &segmentation = state.segmentation;
  for (int i = 0; i < segmentation.NSegments(); i++) {
    s.faces.emplace_back(segmentation.segmentFaces.begin() + segmentation.segmentStart[i],
                         segmentation.segmentFaces.begin() + segmentation.segmentStart[i + 1]);
    s.areas.push_back(segmentation.segmentArea[i]);
    s.parents.push_back(state.parents[i]);
  }
  return s;
}

struct Cutting : testing::Test {
  ScratchDir dir;
  CutPainterState state;
  void Load(const FixtureMesh &mesh) { ASSERT_TRUE(LoadFixture(state, dir, mesh)); }
  // Anchors at the vertices with the given ids, in the current record.
  void Loop(const std::vector<int> &ids)
  {
    for (int id : ids) {
      ASSERT_LT(id, state.mesh->vertices.NEntries());
      AddAnchor(state, state.mesh->vertices.Kth(id));
    }
    ASSERT_EQ(state.CurrentCut().anchors.NEntries(), static_cast<int>(ids.size()));
  }
  std::string Saved()
  {
    EXPECT_TRUE(SaveSegmentation(state));
    return ReadFile(state.segmentPath);
  }
  std::string DebugCut(bool &split)
  {
    state.debug = true;
    testing::internal::CaptureStdout();
    split = CutSegment(state);
    state.debug = false;
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace

TEST_F(Cutting, LoopAroundATubeCutsOffTheSmallerSide)
{
  Load(EightTube());
  const std::string before = Saved();
  EXPECT_EQ(before, SegmentFileText(Ids(64, {})));
  const SegmentSnapshot loaded = Snapshot(state);

  // Ring 1, between bands 0 and 1; the insertion rule puts the anchors in
  // ring order.
  Loop({8, 12, 10, 14});
  for (int k = 0; k < 4; k++) EXPECT_EQ(state.cuts[0].anchors.Kth(k)->id, 8 + 2 * k);
  bool split = false;
  EXPECT_EQ(DebugCut(split), "Cutting segment 0\nBiggest component has 48 out of 64 faces\nFinished cut\n");
  ASSERT_TRUE(split);
  EXPECT_EQ(FaceSegments(state), Ids(64, {{0, 16, 1}}));
  EXPECT_EQ(Saved(), SegmentFileText(Ids(64, {{0, 16, 1}})));
  ASSERT_EQ(state.segmentation.NSegments(), 2);
  EXPECT_EQ(state.segmentation.segmentId[1], 1);
  EXPECT_EQ(state.parents[1], 0);
  EXPECT_EQ(state.segmentation.segmentFaceCount[1], 16);
  EXPECT_EQ(state.parents[0], -1);
  ExpectSegmentationConsistent(state);
  // A successful cut forgets the anchor loops.
  EXPECT_EQ(state.cuts[0].anchors.NEntries(), 0);
  EXPECT_EQ(state.ncuts, 1);

  EXPECT_TRUE(UndoCut(state));
  EXPECT_EQ(Saved(), before);
  EXPECT_TRUE(Snapshot(state) == loaded);
  ExpectSegmentationConsistent(state);
  EXPECT_FALSE(UndoCut(state));
  EXPECT_TRUE(Snapshot(state) == loaded);

  // The same loop cuts the same faces off again after the undo.
  Loop({8, 12, 10, 14});
  ASSERT_TRUE(CutSegment(state));
  EXPECT_EQ(FaceSegments(state), Ids(64, {{0, 16, 1}}));
  ExpectSegmentationConsistent(state);
}

TEST_F(Cutting, LoopNearTheTopLeavesTheBottomItsSegment)
{
  Load(EightTube());
  Loop({24, 28, 26, 30});  // ring 3, below the tall band
  ASSERT_TRUE(CutSegment(state));
  EXPECT_EQ(FaceSegments(state), Ids(64, {{0, 48, 0}, {48, 64, 1}}));
  ExpectSegmentationConsistent(state);
}

// Loops in two records are barriers together: three pieces, the largest
// keeps the segment and the other two make up the one new segment.
TEST_F(Cutting, TwoLoopsInTwoRecordsMakeThreePieces)
{
  Load(EightTube());
  Loop({8, 12, 10, 14});
  NextCut(state);
  Loop({24, 28, 26, 30});
  ASSERT_TRUE(CutSegment(state));
  EXPECT_EQ(FaceSegments(state), Ids(64, {{0, 48, 1}}));
  ExpectSegmentationConsistent(state);
  EXPECT_EQ(state.ncuts, 1);
  EXPECT_EQ(state.currentCut, 0);
}

TEST_F(Cutting, BorderToBorderPathSplitsAStrip)
{
  // 5 x 2 quads; the path up x = 2 leaves 2 columns on the left, 3 on the right.
  Load(Strip(5, 2));
  Loop({2, 2 + 2 * 6});
  ASSERT_TRUE(CutSegment(state));
  std::vector<int> ids;
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 5; c++) ids.insert(ids.end(), 2, c < 2 ? 1 : 0);
  EXPECT_EQ(FaceSegments(state), ids);
  ExpectSegmentationConsistent(state);
}

// Pieces of exactly equal area: the one holding the earlier face keeps the
// segment, whichever side that is.
TEST_F(Cutting, EqualAreasGoToThePieceOfTheEarlierFace)
{
  for (bool reversed : {false, true}) {
    FixtureMesh mesh = Strip(4, 2);
    if (reversed) std::reverse(mesh.faces.begin(), mesh.faces.end());
    CutPainterState fresh;
    ASSERT_TRUE(LoadFixture(fresh, dir, mesh));
    for (int id : {2, 2 + 2 * 5}) AddAnchor(fresh, fresh.mesh->vertices.Kth(id));
    ASSERT_TRUE(CutSegment(fresh));
    // Face f of the file is quad f / 2 in row-major order, or that of 15 - f.
    std::vector<int> ids;
    for (int f = 0; f < 16; f++) {
      const int quad = (reversed ? 15 - f : f) / 2;
      const bool left = quad % 4 < 2;
      ids.push_back(left == !reversed ? 0 : 1);
    }
    EXPECT_EQ(FaceSegments(fresh), ids) << (reversed ? "faces reversed" : "faces in order");
    EXPECT_EQ(fresh.segmentation.segmentArea[0], 4);
    EXPECT_EQ(fresh.segmentation.segmentArea[1], 4);
    ExpectSegmentationConsistent(fresh);
  }
}

TEST_F(Cutting, StopsThatChangeNothing)
{
  // Zero-area faces: every point on the x axis.
  FixtureMesh flat = Strip(2, 1);
  for (FixturePoint &p : flat.points) p.y = 0;
  struct Case {
    const char *what;
    FixtureMesh mesh;
    std::vector<int> anchors;
    const char *messages;
  } cases[] = {
      {"no path", EightTube(), {8}, "No segment selected\n"},
      {"no anchors", EightTube(), {}, "No segment selected\n"},
      {"a path that closes nothing", EightTube(), {16, 18}, "Cutting segment 0\nSegment is not split by cut\n"},
      {"a triangle fan of zero area", flat, {0, 5}, "Cutting segment 0\nNo connected component found\n"},
  };
  for (Case &k : cases) {
    CutPainterState fresh;
    ASSERT_TRUE(LoadFixture(fresh, dir, k.mesh));
    for (int id : k.anchors) AddAnchor(fresh, fresh.mesh->vertices.Kth(id));
    const SegmentSnapshot before = Snapshot(fresh);
    for (bool debug : {false, true}) {
      fresh.debug = debug;
      testing::internal::CaptureStdout();
      EXPECT_FALSE(CutSegment(fresh)) << k.what;
      EXPECT_EQ(testing::internal::GetCapturedStdout(), debug ? k.messages : "") << k.what;
      EXPECT_TRUE(Snapshot(fresh) == before) << k.what;
      EXPECT_EQ(fresh.CurrentCut().anchors.NEntries(), static_cast<int>(k.anchors.size())) << k.what;
    }
  }
}

TEST_F(Cutting, CutAndUndoInAFiveSegmentMesh)
{
  // 10 x 2 quads, two columns per segment; the path up x = 5 halves segment 2.
  FixtureMesh mesh = Strip(10, 2);
  for (size_t f = 0; f < mesh.faces.size(); f++) mesh.segments[f] = static_cast<int>(f / 2 % 10) / 2;
  Load(mesh);
  ASSERT_EQ(state.segmentation.NSegments(), 5);
  const std::string before = Saved();
  const SegmentSnapshot loaded = Snapshot(state);
  EXPECT_FALSE(UndoCut(state));

  Loop({5, 5 + 2 * 11});
  bool split = false;
  EXPECT_EQ(DebugCut(split), "Cutting segment 2\nBiggest component has 4 out of 8 faces\nFinished cut\n");
  ASSERT_TRUE(split);
  ASSERT_EQ(state.segmentation.NSegments(), 6);
  EXPECT_EQ(state.parents[5], 2);
  std::vector<int> ids;
  for (int f = 0; f < 40; f++) ids.push_back(f / 2 % 10 == 5 ? 5 : f / 2 % 10 / 2);
  EXPECT_EQ(FaceSegments(state), ids);
  ExpectSegmentationConsistent(state);

  // A second cut, of the new segment along y = 1, then two undos in
  // reverse order.
  const SegmentSnapshot once = Snapshot(state);
  const std::string onceSaved = Saved();
  Loop({5 + 11, 6 + 11});
  ASSERT_TRUE(CutSegment(state));
  ASSERT_EQ(state.segmentation.NSegments(), 7);
  EXPECT_EQ(state.parents[6], 5);
  ExpectSegmentationConsistent(state);

  EXPECT_TRUE(UndoCut(state));
  EXPECT_TRUE(Snapshot(state) == once);
  EXPECT_EQ(Saved(), onceSaved);
  EXPECT_TRUE(UndoCut(state));
  EXPECT_TRUE(Snapshot(state) == loaded);
  EXPECT_EQ(Saved(), before);
  EXPECT_FALSE(UndoCut(state));
  ExpectSegmentationConsistent(state);
}

// The ids read are the ids saved, and a cut's new segment takes the
// smallest id above every id in use.
TEST_F(Cutting, SavedIdsAreTheIdsReadAndANewSegmentTakesTheNextId)
{
  FixtureMesh mesh = Strip(3, 1);
  // Large ids too: every distinct id is a segment of its own.
  mesh.segments = {7, -3, 2000000, 2000000, 2000000, 2000000};
  Load(mesh);
  EXPECT_EQ(Saved(), "7\n-3\n2000000\n2000000\n2000000\n2000000\n");
  ExpectSegmentationConsistent(state);
  // The path up x = 2 cuts the two columns of id 2000000 apart; of the
  // equal halves the one of the earlier face keeps the id.
  Loop({2, 6});
  ASSERT_TRUE(CutSegment(state));
  EXPECT_EQ(FaceSegments(state), (std::vector<int>{7, -3, 2000000, 2000000, 2000001, 2000001}));
  ExpectSegmentationConsistent(state);
  EXPECT_TRUE(UndoCut(state));
  EXPECT_EQ(Saved(), "7\n-3\n2000000\n2000000\n2000000\n2000000\n");
}

TEST_F(Cutting, UnwritableSegmentFileWarnsAndGoesOn)
{
  Load(Strip(1, 1));
  state.segmentPath = dir / "missing/out.seg";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveSegmentation(state));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("MORA WARNING"), std::string::npos) << err;
  EXPECT_NE(err.find("Unable to write segment file " + state.segmentPath), std::string::npos) << err;
  // The warning carries the error of the call that failed.
  EXPECT_EQ(err, "MORA WARNING: No such file or directory\nUnable to write segment file " + state.segmentPath + "\n");
  EXPECT_FALSE(FileExists(state.segmentPath));

  // A device that takes no bytes: the open succeeds, the writing fails.
  state.segmentPath = "/dev/full";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(SaveSegmentation(state));
  const std::string full = testing::internal::GetCapturedStderr();
  EXPECT_NE(full.find("Unable to write segment file /dev/full"), std::string::npos);
  EXPECT_EQ(full, "MORA WARNING: No space left on device\nUnable to write segment file /dev/full\n");
}

TEST(CutPainterLoading, UnreadableMeshFails)
{
  ScratchDir dir;
  CutPainterState state;
  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadCutPainterMesh(state, (dir / "absent.ply").c_str()), 255);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(state.mesh);
  EXPECT_EQ(state.segmentation.NSegments(), 0);
}
