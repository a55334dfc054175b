/*
 * Calls TransferSegmentation directly on meshes built in memory, so ids are seen before
 * renumbering.
 */
#include <gtest/gtest.h>

#include "SegmentationTransfer.h"

using namespace mora;

// The first two targets hover one unit above and below source faces 4 and 9; the third is too far
// away. The preset 77 shows that ids are overwritten, and the returned 1 counts the far face.
TEST(Transfer, SetsTheIdOfTheClosestFaceAndMinusOneBeyondTheWindow)
{
  R3Mesh source;
  R3MeshVertex *a = source.NewVertex(R3Point(0, 0, 0));
  R3MeshVertex *b = source.NewVertex(R3Point(1, 0, 0));
  source.NewFace(a, b, source.NewVertex(R3Point(0, 1, 0)))->segment = 4;
  source.NewFace(b, a, source.NewVertex(R3Point(1, -1, 0)))->segment = 9;

  R3Mesh target;
  const R3Point corners[][3] = {
      {{0, 0.2, 1}, {0.3, 0.2, 1}, {0, 0.5, 1}},
      {{0.8, -0.5, -1}, {0.9, -0.5, -1}, {0.9, -0.3, -1}},
      {{2e6, 0, 0}, {2e6 + 1, 0, 0}, {2e6, 1, 0}},
  };
  for (const auto &p : corners)
    target.NewFace(target.NewVertex(p[0]), target.NewVertex(p[1]), target.NewVertex(p[2]))->segment = 77;
  EXPECT_EQ(TransferSegmentation(&target, &source), 1);
  EXPECT_EQ(target.faces.Kth(0)->segment, 4);
  EXPECT_EQ(target.faces.Kth(1)->segment, 9);
  EXPECT_EQ(target.faces.Kth(2)->segment, -1);
}
