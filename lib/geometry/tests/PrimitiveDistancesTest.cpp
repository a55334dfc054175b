/*
 * Compares the distance functions with values worked out by hand, several of them from 3-4-5
 * triangles. Unsigned distances are 0 for shapes that touch or overlap. The signed plane distances
 * are 0 when the plane cuts the shape and negative when the shape lies wholly behind it. Where a
 * gap exceeds the 1e-6 tolerance, the full gap is expected, not the part beyond the tolerance.
 */
#include <gtest/gtest.h>

#include <mora/PrimitiveDistances.h>
#include <mora/R3Box.h>
#include <mora/R3Sphere.h>

using namespace mora;

namespace {

const R3Box unitBox(0, 0, 0, 1, 1, 1);

}  // namespace

TEST(PrimitiveDistances, PointToBox)
{
  struct Case {
    R3Point p;
    double distance;
  } cases[] = {
    {{0.5, 0.5, 0.5}, 0},
    {{1 + 5e-7, 0.5, 0.5}, 0},  // within 1e-6 of a face
    {{-5e-7, 0.5, 0.5}, 0},
    {{1 + 2e-6, 0.5, 0.5}, 2e-6},
    {{-2, 0.5, 0.5}, 2},
    {{4, 5, 0.5}, 5},
  };
  // The 1e-15 margin is far below 5e-7, so returning a gap within the tolerance instead of 0 would
  // fail.
  for (const Case &c : cases) EXPECT_NEAR(PointBoxDistance(c.p, unitBox), c.distance, 1e-15) << c.p.x;
}

TEST(PrimitiveDistances, BoxToBox)
{
  // Only axes on which the boxes are apart contribute: the box starting at (4, 5, 0) leaves gaps
  // of 3 in x and 4 in y and overlaps in z, giving 5. The last box has no extent in x or y.
  struct Case {
    R3Box other;
    double distance;
  } cases[] = {
    {{1, 0, 0, 2, 1, 1}, 0},            // touching along a face
    {{1 + 5e-7, 0, 0, 2, 1, 1}, 0},
    {{1 + 2e-6, 0, 0, 2, 1, 1}, 2e-6},  // separated
    {{4, 5, 0, 6, 6, 1}, 5},
    {{-3, -4, 0, -3, -4, 1}, 5},
  };
  for (const Case &c : cases) {
    // Both argument orders are checked because the distance has to be symmetric.
    EXPECT_NEAR(BoxBoxDistance(unitBox, c.other), c.distance, 1e-15);
    EXPECT_NEAR(BoxBoxDistance(c.other, unitBox), c.distance, 1e-15);
  }
}

TEST(PrimitiveDistances, PointToLineRayAndSegment)
{
  R3DirectedLine xAxis(R3Point(0, 0, 0), R3Vector(1, 0, 0));
  R3LineSegment segment(R3Point(0, 0, 0), R3Point(2, 0, 0));
  // Past an end, the distance is measured to that end point: (5, 4, 0) is 3 beyond x = 2 and 4 to
  // the side, so the segment gives 5 while the line and ray give 4.
  struct Case {
    R3Point p;
    double line, ray, segment;
  } cases[] = {
    {{1, 3, 0}, 3, 3, 3},
    {{-3, 4, 0}, 4, 5, 5},      // behind the start
    {{-5e-7, 4, 0}, 4, 4, 4},   // behind by no more than 1e-6
    {{5, 4, 0}, 4, 4, 5},       // beyond the end
    {{2 + 5e-7, 4, 0}, 4, 4, 4},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(PointLineDistance(c.p, xAxis), c.line, 1e-12) << c.p.x;
    EXPECT_NEAR(PointRayDistance(c.p, xAxis), c.ray, 1e-12) << c.p.x;
    EXPECT_NEAR(PointSegmentDistance(c.p, segment), c.segment, 1e-12) << c.p.x;
  }
}

TEST(PrimitiveDistances, Spheres)
{
  R3Sphere unit(R3Point(0, 0, 0), 1);
  EXPECT_EQ(LineSphereDistance(R3DirectedLine(R3Point(0, 3, 0), R3Vector(1, 0, 0)), unit), 2);
  EXPECT_EQ(LineSphereDistance(R3DirectedLine(R3Point(0, 0.5, 0), R3Vector(1, 0, 0)), unit), 0);
  EXPECT_EQ(SphereSphereDistance(unit, R3Sphere(R3Point(5, 0, 0), 2)), 2);
  EXPECT_EQ(SphereSphereDistance(unit, R3Sphere(R3Point(1, 0, 0), 2)), 0);
  // The small sphere lies inside the large one; centre distance minus radii is 1 - 5 - 1 = -5,
  // which must come out as 0.
  EXPECT_EQ(SphereSphereDistance(R3Sphere(R3Point(0, 0, 0), 5), R3Sphere(R3Point(1, 0, 0), 1)), 0);
}

TEST(PrimitiveDistances, SignedPlaneSphere)
{
  R3Plane z0(0, 0, 1, 0);
  struct Case {
    // The result is |z| - r with the sign of z, or 0 once that is not positive: z = -5 with r = 1
    // gives -4.
    double z, r, signedDistance;
  } cases[] = {{5, 1, 4}, {-5, 1, -4}, {0.5, 1, 0}, {-0.5, 1, 0}, {0, 1, 0}, {1, 1, 0}};
  for (const Case &c : cases) EXPECT_EQ(SignedPlaneSphereDistance(z0, R3Sphere(R3Point(0, 0, c.z), c.r)), c.signedDistance);
}

TEST(PrimitiveDistances, SignedPlaneBox)
{
  // The tolerance works on one side only: a box 5e-7 in front keeps its distance of 5e-7, while
  // one 5e-7 behind gives 0.
  struct Case {
    R3Plane plane;
    double signedDistance;
  } cases[] = {
    {{0, 0, 1, 2}, 2},          // box above z = -2: nearest corner at z = 0
    {{0, 0, 1, -3}, -2},        // box below z = 3: nearest corner at z = 1
    {{0, 0, -1, -3}, -3},
    {{0, 0, 1, -0.5}, 0},       // crossing
    {{0, 0, 1, 5e-7}, 5e-7},
    {{0, 0, 1, -1 - 5e-7}, 0},  // behind by no more than 1e-6
    {{0, 0, 1, -1 - 2e-6}, -2e-6},
  };
  for (const Case &c : cases) EXPECT_NEAR(SignedPlaneBoxDistance(c.plane, unitBox), c.signedDistance, 1e-15) << c.plane.d;
}
