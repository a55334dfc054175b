/*
 * Probes the containment predicates on both sides of their 1e-6 tolerance, typically with points
 * 5e-7 and 2e-6 beyond a boundary. The triangle cases run from a table, while the other shapes are
 * tested directly.
 */
#include <gtest/gtest.h>

#include <mora/PointTests.h>
#include <mora/R3Box.h>
#include <mora/R3Sphere.h>
#include <mora/R3Triangle.h>

using namespace mora;

TEST(PointTests, PointInTriangleToleratesUpTo1e6OutsideAnEdge)
{
  // The triangle stores pointers to these records, so they are declared before it and outlive it.
  R3TriangleVertex v0(R3Point(0, 0, 0)), v1(R3Point(1, 0, 0)), v2(R3Point(0, 1, 0));
  R3Triangle triangle(&v0, &v1, &v2);
  // Adding a to both x and y moves a point a * sqrt(2) = 5e-7 at right angles to the hypotenuse,
  // within the tolerance; b moves it 2e-6, beyond it.
  const double a = 5e-7 / std::sqrt(2.0), b = 2e-6 / std::sqrt(2.0);
  struct Case {
    R3Point p;
    bool inside;
  } cases[] = {
    {{0.25, 0.25, 0}, true},
    {{0, 0, 0}, true},
    {{1, 0, 0}, true},
    {{0.5, -5e-7, 0}, true},   // 5e-7 outside edge 0 -> 1
    {{0.5, -2e-6, 0}, false},  // 2e-6 outside
    {{-5e-7, 0.5, 0}, true},   // edge 2 -> 0
    {{-2e-6, 0.5, 0}, false},
    {{0.5 + a, 0.5 + a, 0}, true},  // edge 1 -> 2, across the hypotenuse
    {{0.5 + b, 0.5 + b, 0}, false},
    {{0.25, 0.25, 5e-7}, true},  // off the plane
    {{0.25, 0.25, -2e-6}, false},
    {{2, 2, 0}, false},
  };
  for (const Case &c : cases) EXPECT_EQ(PointInTriangle(c.p, triangle), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(PointTests, BoxSphereAndHalfspace)
{
  R3Box box(0, 0, 0, 1, 1, 1);
  // The z of -1e-6 lies exactly at the limit, so the limit itself has to count as inside.
  EXPECT_TRUE(PointInBox(R3Point(1 + 1e-6, 0.5, -1e-6), box));
  EXPECT_FALSE(PointInBox(R3Point(1 + 2e-6, 0.5, 0.5), box));
  EXPECT_FALSE(PointInBox(R3Point(0, 0, 0), R3Box()));  // nothing is in the empty box

  // The sphere's tolerance is on the squared distance.
  R3Sphere sphere(R3Point(0, 0, 0), 1);
  // With radius 1 the squared limit allows only about 5e-7 of plain distance, so the second point
  // fails although it is just 5.5e-7 outside.
  EXPECT_TRUE(PointInSphere(R3Point(std::sqrt(1 + 0.9e-6), 0, 0), sphere));
  EXPECT_FALSE(PointInSphere(R3Point(std::sqrt(1 + 1.1e-6), 0, 0), sphere));

  R3Halfspace halfspace(0, 0, 1, 0);
  EXPECT_TRUE(PointInHalfspace(R3Point(0, 0, -1e-6), halfspace));
  EXPECT_FALSE(PointInHalfspace(R3Point(0, 0, -2e-6), halfspace));
  EXPECT_TRUE(PointOnPlane(R3Point(5, 5, 1e-6), halfspace));
  EXPECT_FALSE(PointOnPlane(R3Point(5, 5, 2e-6), halfspace));
}

TEST(PointTests, LinesRaysAndSegments)
{
  R3DirectedLine ray(R3Point(0, 0, 0), R3Vector(1, 0, 0));
  // The same object is read here as an infinite line, so x = -5 passes; PointOnRay rejects that x
  // below.
  EXPECT_TRUE(PointOnLine(R3Point(-5, 1e-6, 0), ray));
  EXPECT_FALSE(PointOnLine(R3Point(5, 2e-6, 0), ray));
  EXPECT_TRUE(PointOnRay(R3Point(-5e-7, 0, 0), ray));
  EXPECT_FALSE(PointOnRay(R3Point(-2e-6, 0, 0), ray));
  EXPECT_FALSE(PointOnRay(R3Point(-5, 0, 0), ray));

  R3LineSegment segment(R3Point(0, 0, 0), R3Point(2, 0, 0));
  EXPECT_TRUE(PointOnSegment(R3Point(2 + 5e-7, 0, 0), segment));
  EXPECT_FALSE(PointOnSegment(R3Point(2 + 2e-6, 0, 0), segment));
  // A segment of zero length has no usable direction and has to act as a point with the same
  // tolerance.
  R3LineSegment point(R3Point(1, 1, 1), R3Point(1, 1, 1));
  EXPECT_TRUE(PointOnSegment(R3Point(1, 1, 1 + 1e-6), point));
  EXPECT_FALSE(PointOnSegment(R3Point(1, 1, 1 + 2e-6), point));
  EXPECT_TRUE(PointsCoincide(R3Point(1, 1, 1), R3Point(1 - 5e-7, 1, 1 + 5e-7)));
  EXPECT_FALSE(PointsCoincide(R3Point(1, 1, 1), R3Point(1, 1 + 2e-6, 1)));
}
