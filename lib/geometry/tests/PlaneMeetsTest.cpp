#include <gtest/gtest.h>

#include <mora/PlaneMeets.h>

using namespace mora;

namespace {

const R3Plane z0(0, 0, 1, 0);

}  // namespace

TEST(PlaneMeets, RayPlaneMeetOnlyFromTheFront)
{
  struct Case {
    R3Point start;
    R3Vector direction;
    int result;
    double t;
  } cases[] = {
    {{0, 0, 2}, {0, 0, -1}, 1, 2},
    {{0, 0, -2}, {0, 0, 1}, 0, 0},       // travelling towards the back
    {{0, 0, 0}, {0, 0, 1}, 0, 0},        // on the plane, pointing away from its front
    {{0, 0, 0}, {0, 0, -1}, 1, 0},       // on the plane, pointing into it
    {{0, 0, -5e-7}, {0, 0, -1}, 1, -5e-7},  // behind by no more than 1e-6
    {{0, 0, -2e-6}, {0, 0, -1}, 0, 0},   // behind the start
    {{0, 0, 0}, {1, 0, 0}, 3, 0},        // lying in the plane
    {{0, 0, 5e-7}, {1, 0, 0}, 3, 0},
    {{0, 0, 1}, {1, 0, 0}, 0, 0},        // parallel above
    {{0, 0, 1}, {1, 0, -5e-7}, 0, 0},    // |u.n| <= 1e-6 counts as parallel
  };
  for (const Case &c : cases) {
    R3DirectedLine ray;
    ray.point = c.start;
    ray.direction = c.direction;
    R3Point hit(9, 9, 9);
    double t = 99;
    EXPECT_EQ(RayPlaneMeet(ray, z0, &hit, &t), c.result) << c.start.z << " " << c.direction.z;
    if (c.result == 1) {
      EXPECT_NEAR(t, c.t, 1e-15);
      EXPECT_NEAR(hit.z, 0, 1e-15);
    } else {
      EXPECT_EQ(t, 99);  // nothing reported
    }
  }
  EXPECT_EQ(RayPlaneMeet(R3DirectedLine(R3Point(1, 1, 1), R3Vector(0, 0, -1)), z0), 1);  // outputs optional
}

TEST(PlaneMeets, LinePlaneMeet)
{
  R3Point hit;
  EXPECT_EQ(LinePlaneMeet(R3DirectedLine(R3Point(1, 2, -3), R3Vector(0, 0, 1)), z0, &hit), 1);
  EXPECT_EQ(hit.x, 1);
  EXPECT_EQ(hit.z, 0);
  EXPECT_EQ(LinePlaneMeet(R3DirectedLine(R3Point(0, 0, 5e-7), R3Vector(1, 0, 0)), z0), 2);
  EXPECT_EQ(LinePlaneMeet(R3DirectedLine(R3Point(0, 0, 1), R3Vector(1, 0, 0)), z0), 0);
}

TEST(PlaneMeets, SegmentPlaneMeet)
{
  struct Case {
    double startZ, endZ;
    int result;
    double t;  // along the segment, whose length is |endZ - startZ| (x offset 0)
  } cases[] = {
    {0, 0, 4, 0},             // both ends on the plane
    {5e-7, -5e-7, 4, 0},
    {2, 1, 0, 0},             // both in front
    {-2, -1, 0, 0},           // both behind
    {1, -3, 1, 1},            // crossing
    {-1, 3, 1, 1},
    {2, 0, 1, 2},             // the end on the plane
    {2, 5e-7, 1, 2 - 5e-7},   // the end within 1e-6: the end is the point
    {5e-7, 2, 1, 0},          // the start within 1e-6 and the end clearly in front
    {-5e-7, 2, 1, 5e-7},      // the start just behind: the crossing
    {-3, -5e-7, 1, 3 - 5e-7},
  };
  for (const Case &c : cases) {
    R3LineSegment segment(R3Point(0, 0, c.startZ), R3Point(0, 0, c.endZ));
    R3Point hit(9, 9, 9);
    double t = 99;
    EXPECT_EQ(SegmentPlaneMeet(segment, z0, &hit, &t), c.result) << c.startZ << " " << c.endZ;
    if (c.result == 1) {
      EXPECT_NEAR(t, c.t, 1e-12) << c.startZ << " " << c.endZ;
      EXPECT_NEAR(hit.z, c.startZ + (c.endZ > c.startZ ? t : -t), 1e-12);
    }
  }
}

TEST(PlaneMeets, ClipSegmentByPlaneKeepsTheFront)
{
  struct Case {
    double startZ, endZ;
    int result;
    double newStartZ, newEndZ;
  } cases[] = {
    {-2, -1, 0, -2, -2},  // nothing in front: the start point
    {-2, 2, 4, 0, 2},     // crossing point -> end
    {-2, 5e-7, 1, 5e-7, 5e-7},  // only the end: that point
    {1, 2, 4, 1, 2},      // unchanged
    {1, -5e-7, 4, 1, -5e-7},
    {2, -2, 4, 2, 0},     // start -> crossing point
    {0, 1, 4, 0, 1},
    {5e-7, -1, 1, 5e-7, 5e-7},  // only the start
  };
  for (const Case &c : cases) {
    R3LineSegment segment(R3Point(1, 0, c.startZ), R3Point(1, 0, c.endZ));
    EXPECT_EQ(ClipSegmentByPlane(segment, z0), c.result) << c.startZ << " " << c.endZ;
    EXPECT_NEAR(segment.start.z, c.newStartZ, 1e-15);
    EXPECT_NEAR(segment.end.z, c.newEndZ, 1e-15);
    EXPECT_EQ(segment.start.x, 1);
    EXPECT_NEAR(segment.length, std::fabs(c.newEndZ - c.newStartZ), 1e-15);
  }
}
