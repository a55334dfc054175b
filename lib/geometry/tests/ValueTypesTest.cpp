/*
 * Tests the small value types that the shapes are built on: vectors, points, planes, segments,
 * directed lines and frames. The emphasis is on inputs where formulas break down, such as zero or
 * tiny lengths, collinear points and cosines rounded past 1. Other cases fix conventions that
 * callers rely on, including handedness, the sign of a plane's constant and which constructors
 * normalise.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <mora/R2Point.h>
#include <mora/R3Affine.h>
#include <mora/R3DirectedLine.h>
#include <mora/R3Frame.h>
#include <mora/R3LineSegment.h>
#include <mora/R3Plane.h>

using namespace mora;

TEST(R3Vector, NormalizeSkipsOnlyExactZero)
{
  R3Vector zero(0, 0, 0);
  zero.Normalize();
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  EXPECT_EQ(zero.z, 0);
  // Squaring 1e-300 underflows to 0 in a double, so a length taken from plain squares would skip
  // this vector as if it were zero.
  R3Vector tiny(0, 0, 1e-300);
  tiny.Normalize();
  EXPECT_EQ(tiny.z, 1);
  R3Vector v(3, 0, 4);
  v.Normalize();
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  EXPECT_DOUBLE_EQ(v.z, 0.8);
  R2Vector w(0, 0);
  w.Normalize();
  EXPECT_EQ(w.Length(), 0);
}

TEST(R3Vector, AngleBetween)
{
  struct Case {
    R3Vector a, b;
    double angle;
  } cases[] = {
    {{1, 0, 0}, {-1, 0, 0}, 3.141592653589793},  // exactly pi
    {{1, 0, 0}, {2, 0, 0}, 0},
    {{1, 0, 0}, {0, 5, 0}, R3_PI / 2},
    {{1e-6, 0, 0}, {0, 1, 0}, 0},   // a length within 1e-6 counts as zero
    {{0, 1, 0}, {0, 0, 1e-6}, 0},
    {{2e-6, 0, 0}, {0, 1, 0}, R3_PI / 2},
  };
  for (const Case &c : cases) EXPECT_EQ(AngleBetween(c.a, c.b), c.angle) << c.a.x << " " << c.b.z;
  // A cosine rounded past 1 gives 0, never NaN.
  for (double s = 0.1; s < 10; s += 0.37) {
    R3Vector v(s, s * 1.1, s * 0.3);
    double angle = AngleBetween(v, v * 3);
    EXPECT_FALSE(std::isnan(angle));
    // The arc cosine is steep near 1: a cosine low by 1.1e-16 already gives an angle of about
    // 1.5e-8, hence the loose bound.
    EXPECT_LE(angle, 1e-7);
  }
}

TEST(R3Vector, OctantCountsZeroAsNonNegative)
{
  // Each non-negative coordinate adds its bit: x adds 4, y adds 2 and z adds 1. So (1, -1, 0)
  // gives 4 + 0 + 1 = 5, and negative zero counts as non-negative.
  struct Case {
    R3Vector v;
    int octant;
  } cases[] = {
    {{0, 0, 0}, 7}, {{-1, -1, -1}, 0}, {{1, -1, 0}, 5}, {{-1, 2, -3}, 2}, {{-1, -1, 0}, 1}, {{-0.0, -1, -1}, 4},
  };
  for (const Case &c : cases) EXPECT_EQ(Octant(c.v), c.octant);
}

TEST(R3Vector, RotationsAreRightHanded)
{
  R3Vector v(1, 0, 0);
  v.RotateAboutAxis(R3Vector(0, 0, 1), R3_PI / 2);
  EXPECT_TRUE(ApproximatelyEqual(v, R3Vector(0, 1, 0)));
  R3Point p(2, 0, 0);
  // The axis has length 3 and must not scale the result. The point is one unit to the right of the
  // line, and half a turn puts it one unit to the left.
  p.RotateAboutLine(R3DirectedLine(R3Point(1, 0, 0), R3Vector(0, 0, 3)), R3_PI);
  EXPECT_TRUE(ApproximatelyEqual(p, R3Point(0, 0, 0)));
}

TEST(R3Vector, ApproximateEqualityIsInclusive)
{
  // Two coordinates are off by 1e-6 each, a distance of about 1.41e-6, so the limit applies per
  // coordinate and not to the distance.
  EXPECT_TRUE(ApproximatelyEqual(R3Point(1, 2, 3), R3Point(1 + 1e-6, 2 - 1e-6, 3)));
  EXPECT_FALSE(ApproximatelyEqual(R3Point(1, 2, 3), R3Point(1, 2, 3 + 2e-6)));
  EXPECT_TRUE(ApproximatelyEqual(R2Point(1, 2), R2Point(1 + 5e-7, 2)));
}

TEST(R3Plane, Construction)
{
  // Three collinear points define no normal, and the result is the all-zero plane, which callers
  // can test for.
  R3Plane collinear(R3Point(0, 0, 0), R3Point(1, 1, 1), R3Point(2, 2, 2));
  EXPECT_EQ(collinear.a, 0);
  EXPECT_EQ(collinear.b, 0);
  EXPECT_EQ(collinear.c, 0);
  EXPECT_EQ(collinear.d, 0);

  // The cross product of the edges is (0, 0, 15); it is scaled to unit length before d is set to
  // -2.
  R3Plane three(R3Point(0, 0, 2), R3Point(3, 0, 2), R3Point(0, 5, 2));
  EXPECT_EQ(three.c, 1);
  EXPECT_EQ(three.d, -2);

  // The point-and-normal form keeps the normal's length.
  R3Plane pointNormal(R3Point(0, 0, 1), R3Vector(0, 0, 2));
  EXPECT_EQ(pointNormal.c, 2);
  EXPECT_EQ(pointNormal.d, -2);
  // The result is scaled by the normal's length: 2 * 3 - 2 = 4, though the point is only 2 away.
  EXPECT_EQ(pointNormal.SignedDistance(R3Point(5, 5, 3)), 4);
}

TEST(R3Plane, TransformMovesTheFootAndRenormalises)
{
  R3Matrix m(2, 0, 0, 0,
             0, 1, 0, 0,
             0, 0, 1, 5,
             0, 0, 0, 1);
  R3Affine t(m);
  R3Plane plane(1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0), -std::sqrt(2.0));  // x + z = 2
  plane.Transform(t);
  // The image of x + z = 2 under x' = 2x, z' = z + 5 is x'/2 + z' = 7.
  R3Vector n = plane.Normal();
  // The image normal is proportional to (1/2, 0, 1), which is not of unit length, so it has to be
  // rescaled.
  EXPECT_NEAR(n.Length(), 1, 1e-12);
  for (R3Point p : {R3Point(0, 0, 7), R3Point(14, 3, 0), R3Point(4, -1, 5)}) EXPECT_NEAR(plane.SignedDistance(p), 0, 1e-12);
}

TEST(R3LineSegment, ShortSegmentsKeepTheRawDifference)
{
  // Dividing by so small a length is avoided, so the direction is not a unit vector here and code
  // that assumes one must check the length.
  R3LineSegment tiny(R3Point(0, 1, 1), R3Point(5e-7, 1, 1));
  EXPECT_DOUBLE_EQ(tiny.length, 5e-7);
  EXPECT_DOUBLE_EQ(tiny.direction.x, 5e-7);
  R3LineSegment unit(R3Point(0, 0, 0), R3Point(0, 2, 0));
  EXPECT_EQ(unit.length, 2);
  EXPECT_EQ(unit.direction.y, 1);
  // With a unit direction the parameter is a distance, so 2 reaches the far end.
  EXPECT_EQ(unit.Line().PointAt(2).y, 2);
}

TEST(R3DirectedLine, ConstructionAndTransform)
{
  // The second triple is a point to pass through, not a direction: (1, 2, 7) - (1, 2, 3)
  // normalises to (0, 0, 1).
  R3DirectedLine line(1, 2, 3, 1, 2, 7);
  EXPECT_EQ(line.point.z, 3);
  EXPECT_EQ(line.direction.z, 1);
  R3Affine t(R3Matrix(3, 0, 0, 1,
                      0, 3, 0, 0,
                      0, 0, 3, 0,
                      0, 0, 0, 1));
  line.Transform(t);
  EXPECT_EQ(line.point.x, 4);
  EXPECT_EQ(line.point.z, 9);
  // The scale of 3 moves the point but is divided out of the direction.
  EXPECT_EQ(line.direction.z, 1);
}

TEST(R3Frame, FrameFromTowardsUpIsOrthonormal)
{
  // The z axis is opposite to the towards vector. The up vector only chooses the half-plane: its z
  // part is dropped, leaving (0, 1, 0).
  R3Axes axes = FrameFromTowardsUp(R3Vector(0, 0, -2), R3Vector(0, 1, 1));  // up not perpendicular
  EXPECT_TRUE(ApproximatelyEqual(axes.xAxis, R3Vector(1, 0, 0)));
  EXPECT_TRUE(ApproximatelyEqual(axes.yAxis, R3Vector(0, 1, 0)));
  EXPECT_TRUE(ApproximatelyEqual(axes.zAxis, R3Vector(0, 0, 1)));

  R3Axes tilted = FrameFromTowardsUp(R3Vector(1, 1, 0), R3Vector(0, 0, 1));
  EXPECT_NEAR(tilted.xAxis.Dot(tilted.yAxis), 0, 1e-15);
  EXPECT_NEAR(tilted.yAxis.Length(), 1, 1e-15);
  EXPECT_TRUE(ApproximatelyEqual(tilted.zAxis, R3Vector(-1, -1, 0) / std::sqrt(2.0)));
}

TEST(R3Frame, AxesNormaliseIndependently)
{
  R3Axes axes(R3Vector(2, 0, 0), R3Vector(1, 1, 0), R3Vector(0, 0, 0));
  axes.Normalize();
  EXPECT_EQ(axes.xAxis.x, 1);
  EXPECT_DOUBLE_EQ(axes.yAxis.x, 1 / std::sqrt(2.0));  // not made orthogonal to x
  // A zero axis stays zero, so the result is not necessarily a usable frame.
  EXPECT_EQ(axes.zAxis.Length(), 0);
}

TEST(R3Frame, WorldToFrameMatrixMapsIntoTheFrame)
{
  R3Frame frame(R3Point(1, 2, 3), R3Axes(R3Vector(0, 1, 0), R3Vector(-1, 0, 0), R3Vector(0, 0, 1)));
  R3Matrix m = WorldToFrameMatrix(frame);
  R3Point origin = m * R3Point(1, 2, 3);
  EXPECT_TRUE(ApproximatelyEqual(origin, R3Point(0, 0, 0)));
  // One unit along the frame's x axis (world y) becomes (1, 0, 0).
  EXPECT_TRUE(ApproximatelyEqual(m * R3Point(1, 3, 3), R3Point(1, 0, 0)));
  // Relative to the origin this point is (-1, 0, 0), which is the frame's own y axis.
  EXPECT_TRUE(ApproximatelyEqual(m * R3Point(0, 2, 3), R3Point(0, 1, 0)));
}
