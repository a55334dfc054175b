/*
 * Checks a solid capped cylinder built from an axis segment and a radius. It keeps a base and a
 * top circle alongside the axis, and each setter must update all three together, since planes,
 * bounds and intersections depend on them. Rays can enter through the side or either cap, and the
 * nearest entry supplies point, normal and distance. The tests share one const cylinder and copy
 * it before changing anything.
 */
#include <gtest/gtest.h>

#include <mora/R3Affine.h>
#include <mora/R3Box.h>
#include <mora/R3Cylinder.h>
#include <mora/R3Sphere.h>

#include "GeometryTestSupport.h"

using namespace mora;

namespace {

// Radius 1 around the z axis from z = 0 to z = 2.
const R3Cylinder cylinder(R3Point(0, 0, 0), R3Point(0, 0, 2), 1);


}  // namespace

TEST(R3Cylinder, ConstructionAndCaps)
{
  EXPECT_EQ(cylinder.axis.length, 2);
  EXPECT_EQ(cylinder.axis.direction.z, 1);
  // Both caps face outward, so the base normal is opposite to the axis direction and the top
  // normal follows it.
  EXPECT_EQ(cylinder.base.plane.c, -1);
  EXPECT_EQ(cylinder.base.plane.d, 0);
  EXPECT_EQ(cylinder.top.plane.c, 1);
  EXPECT_EQ(cylinder.top.plane.d, -2);
  EXPECT_EQ(cylinder.top.radius, 1);

  R3Cylinder empty;
  // Radius -1 marks an empty cylinder, distinct from radius 0, which is a line or a point.
  // MakeEmpty also collapses the axis.
  EXPECT_EQ(empty.Radius(), -1);
  EXPECT_EQ(empty.Height(), 0);
  R3Cylinder c = cylinder;
  c.MakeEmpty();
  EXPECT_EQ(c.Radius(), -1);
  EXPECT_EQ(c.axis.end.z, 0);
}

TEST(R3Cylinder, Properties)
{
  EXPECT_EQ(cylinder.FacetRange().low, 10);
  EXPECT_EQ(cylinder.FacetRange().high, 34);
  // Side and caps together are 2 pi r (r + h), here with r = 1 and h = 2.
  EXPECT_EQ(cylinder.SurfaceArea(), R3_TWO_PI * 1 * 3);
  EXPECT_EQ(cylinder.EnclosedVolume(), R3_PI * 2);
  EXPECT_EQ(cylinder.CenterPoint().z, 1);
  R3Box box = cylinder.BoundingBox();
  EXPECT_EQ(box.min.z, -1);  // each cap's center +- r on every axis
  EXPECT_EQ(box.max.z, 3);
  EXPECT_EQ(box.max.x, 1);
  // The sphere is centered halfway up the axis and reaches the rims: sqrt(1 + 1).
  EXPECT_DOUBLE_EQ(cylinder.BoundingSphere().radius, std::sqrt(2.0));
  EXPECT_FALSE(cylinder.LiesInPlane());
  // Zero height leaves a single disk, and zero radius as well leaves a point.
  EXPECT_TRUE(R3Cylinder(R3Point(0, 0, 0), R3Point(0, 0, 0), 1).LiesInPlane());
  EXPECT_TRUE(R3Cylinder(R3Point(0, 0, 0), R3Point(0, 0, 0), 0).DegeneratesToPoint());
}

TEST(R3Cylinder, SettersMoveTheCaps)
{
  R3Cylinder c = cylinder;
  c.Shift(R3Vector(0, 0, 1));
  EXPECT_EQ(c.axis.start.z, 1);
  EXPECT_EQ(c.top.center.z, 3);
  EXPECT_EQ(c.top.plane.d, -3);
  // The new axis runs along x, so both caps have to turn as well as move: the top now lies in the
  // plane x = 4.
  c.SetAxis(R3LineSegment(R3Point(0, 0, 0), R3Point(4, 0, 0)));
  EXPECT_EQ(c.base.plane.a, -1);
  EXPECT_EQ(c.top.center.x, 4);
  EXPECT_EQ(c.top.plane.d, -4);
  c.SetRadius(3);
  EXPECT_EQ(c.base.radius, 3);
  EXPECT_EQ(c.top.radius, 3);

  R3Cylinder moved = cylinder;
  moved.ApplyTransformation(R3Affine(R3Matrix(1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)));
  EXPECT_EQ(moved.axis.start.x, 5);
  EXPECT_EQ(moved.axis.end.x, 5);
  EXPECT_EQ(moved.axis.length, 2);
  EXPECT_EQ(moved.top.center.x, 5);
}

TEST(R3Cylinder, EnclosesPoint)
{
  // The 1e-6 tolerance applies to the side and to both ends. The last point lies on the base at
  // distance 0.707 from the axis.
  struct Case {
    R3Point p;
    int inside;
  } cases[] = {
    {{0, 0, 1}, 1}, {{1, 0, 1}, 1}, {{1 + 5e-7, 0, 1}, 1}, {{1 + 2e-6, 0, 1}, 0}, {{0, 0, 2 + 5e-7}, 1},
    {{0, 0, 2 + 2e-6}, 0}, {{0, 0, -2e-6}, 0}, {{0.5, 0.5, 0}, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(cylinder.EnclosesPoint(c.p), c.inside) << c.p.x << " " << c.p.z;
    EXPECT_EQ(cylinder.IntersectPoint(c.p), c.inside);
  }
}

TEST(R3Cylinder, IntersectRay)
{
  // The distance t is measured along a unit direction. From (-2.5, 0, 4) the slanting ray moves 2
  // in x and 2 in z, reaching the top cap at x = -0.5 after 2 sqrt(2). Started at (-3, 0, 3) it is
  // still at x = -2 when it passes z = 2, so it misses the cap and enters through the side at z =
  // 1.
  struct Case {
    R3Point start;
    R3Vector direction;
    int result;
    double t;
    R3Vector normal;
  } cases[] = {
    {{-3, 0, 1}, {1, 0, 0}, 1, 2, {-1, 0, 0}},   // the side
    {{0, -3, 1.5}, {0, 1, 0}, 1, 2, {0, -1, 0}},
    {{0.5, 0, 5}, {0, 0, -1}, 1, 3, {0, 0, 1}},  // the top cap, parallel to the axis
    {{0.5, 0, -4}, {0, 0, 1}, 1, 4, {0, 0, -1}}, // the base cap
    {{-2.5, 0, 4}, {1, 0, -1}, 1, 2 * std::sqrt(2.0), {0, 0, 1}},  // slanting onto the top cap
    {{-3, 0, 3}, {1, 0, -1}, 1, 2 * std::sqrt(2.0), {-1, 0, 0}},   // slanting onto the side
    {{2, 0, 5}, {0, 0, -1}, 0, 0, {}},           // parallel, outside the radius
    {{-3, 0, 3}, {1, 0, 0}, 0, 0, {}},           // above the top
    {{-3, 3, 1}, {1, 0, 0}, 0, 0, {}},           // passing beside
    {{3, 0, 1}, {1, 0, 0}, 0, 0, {}},            // pointing away
    {{0.5, 0, 5}, {0, 0, 1}, 0, 0, {}},          // away from the top
  };
  for (const Case &c : cases) {
    R3Point hit;
    R3Vector normal;
    double t = -1;
    // Stops at a wrong result code, since the outputs would then have nothing valid to compare
    // with.
    ASSERT_EQ(cylinder.IntersectRay(R3DirectedLine(c.start, c.direction), &hit, &normal, &t), c.result)
      << c.start.x << " " << c.start.y << " " << c.start.z;
    if (c.result == 0) continue;
    EXPECT_NEAR(t, c.t, 1e-12);
    EXPECT_TRUE(ApproximatelyEqual(normal, c.normal)) << normal.x << " " << normal.y << " " << normal.z;
  }
  EXPECT_EQ(cylinder.IntersectSegment(R3LineSegment(R3Point(-3, 0, 1), R3Point(0, 0, 1))), 1);
  // Ends 2e-6 short of the side, beyond the tolerance.
  EXPECT_EQ(cylinder.IntersectSegment(R3LineSegment(R3Point(-3, 0, 1), R3Point(-1 - 2e-6, 0, 1))), 0);
}

TEST(R3Cylinder, Halfspaces)
{
  EXPECT_EQ(cylinder.LiesWithinHalfspace(R3Halfspace(0, 0, 1, 0)), 1);
  EXPECT_EQ(cylinder.LiesWithinHalfspace(R3Halfspace(0, 0, 1, -1)), 0);
  // This halfspace begins at x = -1, exactly where the side does; the next begins at -0.5 and cuts
  // part of the cylinder off.
  EXPECT_EQ(cylinder.LiesWithinHalfspace(R3Halfspace(1, 0, 0, 1)), 1);
  EXPECT_EQ(cylinder.LiesWithinHalfspace(R3Halfspace(1, 0, 0, 0.5)), 0);
  EXPECT_EQ(cylinder.IntersectHalfspace(R3Halfspace(0, 0, 1, -3)), 0);
  EXPECT_EQ(cylinder.IntersectHalfspace(R3Halfspace(0, 0, 1, -1)), -1);
  // The axis lies outside x >= 0.5, but the radius of 1 still reaches in. At 1.5 it no longer
  // does.
  EXPECT_EQ(cylinder.IntersectHalfspace(R3Halfspace(1, 0, 0, -0.5)), -1);
  EXPECT_EQ(cylinder.IntersectHalfspace(R3Halfspace(1, 0, 0, -1.5)), 0);
}
