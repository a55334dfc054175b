/*
 * Checks that each target face takes the segment id of the closest source face, or -1 when even
 * that one is too far away.
 */
#include <gtest/gtest.h>

#include <vector>

#include <mora/SegmentationTransfer.h>

#include "ConsoleReports.h"

using namespace mora;

TEST(Transfer, SetsTheIdOfTheClosestFaceAndMinusOneBeyondTheWindow)
{
  R3Mesh source;
  R3MeshVertex *a = source.NewVertex(R3Point(0, 0, 0));
  R3MeshVertex *b = source.NewVertex(R3Point(1, 0, 0));
  source.NewFace(a, b, source.NewVertex(R3Point(0, 1, 0)));
  source.NewFace(b, a, source.NewVertex(R3Point(1, -1, 0)));
  const std::vector<int> source_ids = {4, 9};

  R3Mesh target;
  // The first triangle hovers over the source face with y above 0 (id 4), the second under the one
  // with y below 0 (id 9); the third, about 2000000 away, is past the limit of 1000000.
  const R3Point corners[][3] = {
      {{0, 0.2, 1}, {0.3, 0.2, 1}, {0, 0.5, 1}},
      {{0.8, -0.5, -1}, {0.9, -0.5, -1}, {0.9, -0.3, -1}},
      {{2e6, 0, 0}, {2e6 + 1, 0, 0}, {2e6, 1, 0}},
  };
  for (const auto &p : corners) target.NewFace(target.NewVertex(p[0]), target.NewVertex(p[1]), target.NewVertex(p[2]));
  const FaceSearchTree tree(&source);
  testing::internal::CaptureStderr();
  ConsoleReports printed;
  const std::vector<int> ids = TransferSegmentIds(ClosestFaces(tree, target), source_ids, printed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "1 target faces lie 1000000 or more from every source face: they get segment id -1\n");
  EXPECT_EQ(ids, (std::vector<int>{4, 9, -1}));
}
