#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CutFixtures.h"

using namespace mora;

namespace {

// A 6 x 6 planar grid; V(c, r) is the vertex at (c, r).
struct GridAnchors : testing::Test {
  ScratchDir dir;
  CutPainterState state;
  void SetUp() override { ASSERT_TRUE(LoadFixture(state, dir, Strip(6, 6))); }
  R3MeshVertex *V(int c, int r) const { return state.mesh->vertices.Kth(r * 7 + c); }
  std::vector<R3MeshVertex *> Anchors() const
  {
    const CutRecord &cut = state.cuts[state.currentCut];
    return std::vector<R3MeshVertex *>(cut.anchors.Entries(), cut.anchors.Entries() + cut.anchors.NEntries());
  }
  // Builds the loop in the given order of the triangle or square of corners
  // below; each added anchor lands where the insertion rule puts it, so they
  // go in in the order 0, 2, 1, 3.
  void AddAll(const std::vector<R3MeshVertex *> &loop)
  {
    for (size_t k : {0, 2, 1, 3})
      if (k < loop.size()) AddAnchor(state, loop[k]);
    ASSERT_EQ(Anchors(), loop);
  }
  // What the operation prints on standard output.
  template <class Operation>
  std::string Output(Operation operation)
  {
    testing::internal::CaptureStdout();
    operation();
    return testing::internal::GetCapturedStdout();
  }
};

}  // namespace

TEST_F(GridAnchors, FirstAnchorHasNoPathSecondGivesAPathBothWays)
{
  AddAnchor(state, V(0, 0));
  EXPECT_EQ(static_cast<int>(state.cuts[0].paths.size()), 0);
  AddAnchor(state, V(6, 0));
  ASSERT_EQ(static_cast<int>(state.cuts[0].paths.size()), 2);
  const VertexPath &there = *state.cuts[0].paths[0], &back = *state.cuts[0].paths[1];
  EXPECT_EQ(there.length, 6);
  EXPECT_EQ(back.length, 6);
  ASSERT_EQ(there.vertices.NEntries(), 7);
  for (int j = 0; j < 7; j++) EXPECT_EQ(back.vertices.Kth(j), there.vertices.Kth(6 - j));
  ExpectCutTableConsistent(state);
}

// The new anchor goes between the pair of neighbours whose paths it lengthens
// least: around the square loop of the four corners, a vertex near a side
// lands on that side.
TEST_F(GridAnchors, InsertsWhereTheLoopGrowsLeast)
{
  struct Case {
    int c, r;
    int position;  // where the new anchor lands in the loop
  } cases[] = {{3, 1, 1}, {5, 3, 2}, {3, 5, 3}, {1, 3, 4}};
  for (const Case &k : cases) {
    ClearCuts(state);
    AddAll({V(0, 0), V(6, 0), V(6, 6), V(0, 6)});
    AddAnchor(state, V(k.c, k.r));
    std::vector<R3MeshVertex *> corners = {V(0, 0), V(6, 0), V(6, 6), V(0, 6)};
    corners.insert(corners.begin() + k.position, V(k.c, k.r));
    EXPECT_EQ(Anchors(), corners) << "new anchor at (" << k.c << ", " << k.r << ")";
    ExpectCutTableConsistent(state);
  }
}

TEST_F(GridAnchors, NewAnchorNearTheSecondPathOfThreeGoesBetweenItsEnds)
{
  AddAll({V(0, 0), V(6, 0), V(0, 6)});
  AddAnchor(state, V(3, 3));
  EXPECT_EQ(Anchors(), (std::vector<R3MeshVertex *>{V(0, 0), V(6, 0), V(3, 3), V(0, 6)}));
  // The new paths run from anchor 1 to the new one and on to anchor 2.
  EXPECT_EQ(state.cuts[0].paths[1]->vertices.Head(), V(6, 0));
  EXPECT_EQ(state.cuts[0].paths[1]->vertices.Tail(), V(3, 3));
  EXPECT_EQ(state.cuts[0].paths[2]->vertices.Head(), V(3, 3));
  EXPECT_EQ(state.cuts[0].paths[2]->vertices.Tail(), V(0, 6));
  ExpectCutTableConsistent(state);
}

TEST_F(GridAnchors, EqualCostsTakeTheFirstPair)
{
  // Both paths of a two-anchor loop cost the same: the first pair wins.
  AddAll({V(0, 0), V(6, 0)});
  AddAnchor(state, V(3, 4));
  EXPECT_EQ(Anchors(), (std::vector<R3MeshVertex *>{V(0, 0), V(3, 4), V(6, 0)}));
  ExpectCutTableConsistent(state);
}

TEST_F(GridAnchors, RemovalBridgesTheGapInPlace)
{
  struct Case {
    int removed;
    std::vector<int> kept;   // old path positions kept, in their new order
    int bridge;              // new position of the bridging path
  } cases[] = {
      {2, {0, 3}, 1},  // the third of four: the bridge takes position 1
      {0, {1, 2}, 2},  // the first: the bridge goes to the end
      {3, {0, 1}, 2},  // the last: the bridge goes to the end
      {1, {2, 3}, 0},
  };
  for (const Case &k : cases) {
    ClearCuts(state);
    const std::vector<R3MeshVertex *> loop = {V(0, 0), V(6, 0), V(6, 6), V(0, 6)};
    AddAll(loop);
    std::vector<VertexPath *> before;
    for (const auto &path : state.cuts[0].paths) before.push_back(path.get());
    RemoveAnchor(state, loop[static_cast<size_t>(k.removed)]);
    std::vector<R3MeshVertex *> expected = loop;
    expected.erase(expected.begin() + k.removed);
    EXPECT_EQ(Anchors(), expected) << "removed " << k.removed;
    ASSERT_EQ(static_cast<int>(state.cuts[0].paths.size()), 3);
    std::vector<VertexPath *> kept;
    for (int p = 0; p < 3; p++)
      if (p != k.bridge) kept.push_back(state.cuts[0].paths[p].get());
    EXPECT_EQ(kept, (std::vector<VertexPath *>{before[static_cast<size_t>(k.kept[0])], before[static_cast<size_t>(k.kept[1])]}))
        << "removed " << k.removed;
    ExpectCutTableConsistent(state);
  }
}

TEST_F(GridAnchors, RemovingTheFirstOfThreeLeavesTwoAnchorsAndTwoPaths)
{
  AddAll({V(0, 0), V(6, 0), V(6, 6)});
  VertexPath *middle = state.cuts[0].paths[1].get();
  RemoveAnchor(state, V(0, 0));
  EXPECT_EQ(Anchors(), (std::vector<R3MeshVertex *>{V(6, 0), V(6, 6)}));
  ASSERT_EQ(static_cast<int>(state.cuts[0].paths.size()), 2);
  EXPECT_EQ(state.cuts[0].paths[0].get(), middle);
  // The bridge runs from anchor 1 (the new last) to anchor 0.
  EXPECT_EQ(state.cuts[0].paths[1]->vertices.Head(), V(6, 6));
  EXPECT_EQ(state.cuts[0].paths[1]->vertices.Tail(), V(6, 0));
  ExpectCutTableConsistent(state);
}

TEST_F(GridAnchors, RemovingFromTwoAndOneAnchors)
{
  AddAll({V(0, 0), V(6, 0)});
  RemoveAnchor(state, V(0, 0));
  EXPECT_EQ(Anchors(), (std::vector<R3MeshVertex *>{V(6, 0)}));
  EXPECT_EQ(static_cast<int>(state.cuts[0].paths.size()), 0);
  RemoveAnchor(state, V(6, 0));
  EXPECT_TRUE(Anchors().empty());
  ExpectCutTableConsistent(state);
}

TEST_F(GridAnchors, RefusalsChangeNothingAndSpeakOnlyInDebug)
{
  AddAll({V(0, 0), V(6, 0), V(6, 6)});
  struct Case {
    const char *what;
    bool add;
    int c, r;
    const char *message;
  } cases[] = {
      {"anchor twice", true, 6, 0, "Vertex is already an anchor\n"},
      {"remove a vertex that is no anchor", false, 3, 3, "Vertex is not an anchor\n"},
  };
  for (bool debug : {false, true}) {
    state.debug = debug;
    for (const Case &k : cases) {
      std::string out = Output([&] {
        if (k.add) AddAnchor(state, V(k.c, k.r));
        else RemoveAnchor(state, V(k.c, k.r));
      });
      EXPECT_EQ(out, debug ? k.message : "") << k.what;
      EXPECT_EQ(Anchors(), (std::vector<R3MeshVertex *>{V(0, 0), V(6, 0), V(6, 6)})) << k.what;
    }
    // Nothing under the pointer: no change, no message.
    EXPECT_EQ(Output([&] { AddAnchor(state, nullptr); }), "");
    EXPECT_EQ(Output([&] { RemoveAnchor(state, nullptr); }), "");
    EXPECT_EQ(Anchors().size(), 3u);
  }
  ExpectCutTableConsistent(state);
}

TEST(Anchors, AnchorsInDifferentComponentsAreRefused)
{
  ScratchDir dir;
  CutPainterState state;
  ASSERT_TRUE(LoadFixture(state, dir, TwoSquares()));
  R3Mesh &m = *state.mesh;
  state.debug = true;
  AddAnchor(state, m.vertices.Kth(0));
  testing::internal::CaptureStdout();
  AddAnchor(state, m.vertices.Kth(5));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "No path found\n");
  EXPECT_EQ(state.cuts[0].anchors.NEntries(), 1);

  // A loop in the first square does not take a vertex of the second.
  AddAnchor(state, m.vertices.Kth(1));
  AddAnchor(state, m.vertices.Kth(3));
  testing::internal::CaptureStdout();
  AddAnchor(state, m.vertices.Kth(6));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(state.cuts[0].anchors.NEntries(), 3);
  ExpectCutTableConsistent(state);
}

TEST_F(GridAnchors, CutTableHoldsAtMost128Records)
{
  AddAnchor(state, V(1, 1));
  for (int k = 1; k < 10; k++) NextCut(state);
  EXPECT_EQ(state.ncuts, 10);
  EXPECT_EQ(state.currentCut, 9);
  AddAnchor(state, V(2, 2));
  for (int k = 0; k < 5; k++) PreviousCut(state);
  EXPECT_EQ(state.currentCut, 4);
  // On record 5 of 10 the up arrow only moves to record 6.
  NextCut(state);
  EXPECT_EQ(state.currentCut, 5);
  EXPECT_EQ(state.ncuts, 10);
  for (int k = 0; k < 10; k++) PreviousCut(state);
  EXPECT_EQ(state.currentCut, 0);
  EXPECT_EQ(Anchors(), std::vector<R3MeshVertex *>{V(1, 1)});

  while (state.ncuts < MAX_CUTS) NextCut(state);
  EXPECT_EQ(state.currentCut, MAX_CUTS - 1);
  testing::internal::CaptureStdout();
  NextCut(state);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Exceeded maximum number of cuts: 128\n");
  EXPECT_EQ(state.ncuts, MAX_CUTS);
  EXPECT_EQ(state.currentCut, MAX_CUTS - 1);
  AddAnchor(state, V(3, 3));
  EXPECT_EQ(state.cuts[MAX_CUTS - 1].anchors.NEntries(), 1);

  ClearCuts(state);
  EXPECT_EQ(state.ncuts, 1);
  EXPECT_EQ(state.currentCut, 0);
  for (int k = 0; k < MAX_CUTS; k++) EXPECT_EQ(state.cuts[k].anchors.NEntries(), 0) << "record " << k;
  ExpectCutTableConsistent(state);
}
