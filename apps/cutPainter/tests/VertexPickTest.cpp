/*
 * Checks the three steps from a click to a mesh corner: whether the point lies in the window,
 * which hit of a selection buffer wins, and which face and corner that hit stands for. The buffers
 * are written by hand as GL selection records (number of names, minimum depth, maximum depth,
 * names), so no window is needed. Name 0 means that nothing was picked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CutFixtures.h"
#include "VertexPick.h"

using namespace mora;

TEST(VertexPick, PickPointMustLieInTheWindow)
{
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, true}, {799, 599, true}, {-1, 10, false}, {800, 10, false}, {10, -1, false}, {10, 600, false}};
  for (const Case &k : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(PickPointInsideWindow(k.x, k.y, 800, 600), k.inside) << k.x << ", " << k.y;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), k.inside ? "" : "Pick point outside viewport\n");
  }
}

TEST(VertexPick, NearestHitWins)
{
  // Both depths fit in 32 bits unsigned, but far + far does not, and far is beyond a signed int.
  const unsigned int far = 3000000000u, near = 1000000000u;
  struct Case {
    const char *what;
    std::vector<unsigned int> buffer;
    int nhits;
    unsigned int name;
  } cases[] = {
      {"no hit", {}, 0, 0},
      {"one hit", {1, far, far, 7}, 1, 7},
      {"a nearer later hit replaces", {1, far, far, 7, 1, near, near, 9}, 2, 9},
      {"a farther later hit does not", {1, near, near, 7, 1, far, far, 9}, 2, 7},
      // The kept key is the kept hit's halved minimum plus halved maximum.
      {"below the middle of the kept hit", {1, 100, 301, 7, 1, 199, 199, 9}, 2, 9},
      {"at the middle of the kept hit", {1, 100, 301, 7, 1, 200, 200, 9}, 2, 7},
      {"the largest depths", {1, 0xFFFFFFFFu, 0xFFFFFFFFu, 4}, 1, 4},
      {"a hit without names is passed over", {0, near, near, 1, far, far, 5}, 2, 5},
      {"a record past the buffer", {1, near, near}, 1, 0},
      {"more names than the buffer holds", {5, near, near, 1}, 1, 0},
  };
  // The hit from 100 to 301 keeps the key 50 + 150 = 200, so a later hit at 199 replaces it and
  // one at 200 does not.
  for (const Case &k : cases)
    EXPECT_EQ(ChooseSelectionHit(k.buffer.data(), static_cast<int>(k.buffer.size()), k.nhits), k.name) << k.what;
}

TEST(VertexPick, FacesByNameAndTheNearestCorner)
{
  ScratchDir dir;
  CutPainterState state;
  ASSERT_TRUE(LoadFixture(state, dir, Strip(1, 1)));
  const R3Mesh &mesh = *state.mesh;
  // A name is the face's index plus one: the strip's two faces answer to 1 and 2, and 3 is already
  // past the end.
  EXPECT_EQ(PickedFace(mesh, 0), nullptr);
  EXPECT_EQ(PickedFace(mesh, 1), mesh.faces.Kth(0));
  EXPECT_EQ(PickedFace(mesh, 2), mesh.faces.Kth(1));
  EXPECT_EQ(PickedFace(mesh, 3), nullptr);
  EXPECT_EQ(PickedFace(mesh, 0xFFFFFFFFu), nullptr);

  R3MeshFace *face = mesh.faces.Kth(0);
  const R2Point corners[3] = {R2Point(10, 10), R2Point(30, 10), R2Point(20, 30)};
  // Squared distance 4 + 4 = 8 to corner 1.
  EXPECT_EQ(NearestCorner(face, corners, 28, 12), face->vertex[1]);
  EXPECT_EQ(NearestCorner(face, corners, 20, 25), face->vertex[2]);
  // Half way between corners 0 and 1: the first wins.
  EXPECT_EQ(NearestCorner(face, corners, 20, 10), face->vertex[0]);
  EXPECT_EQ(NearestCorner(nullptr, corners, 20, 10), nullptr);
}
