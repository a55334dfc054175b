/*
 * Checks the axis-aligned 3D box: growing and clipping, measures, intersection, enclosure and
 * distance against the other shapes. Most expectations sit just inside or just outside a tolerance
 * of 1e-6, so they fix where touching ends and separation begins. Intersection results are codes,
 * with 0 for a miss and a nonzero value that depends on the other shape. The empty box, whose min
 * lies above its max, recurs because growing, scaling, transforming and enclosing all have to
 * respect it.
 */
#include <gtest/gtest.h>

#include <mora/R3Affine.h>
#include <mora/R3Box.h>
#include <mora/R3Sphere.h>

#include "GeometryTestSupport.h"

using namespace mora;

namespace {

// Shared by the tests below and const, so a test that changes a box builds its own.
const R3Box unitBox(0, 0, 0, 1, 1, 1);


}  // namespace

TEST(R3Box, EmptyBoxAndGrowing)
{
  R3Box box;
  EXPECT_TRUE(box.IsEmpty());
  // Empty means inverted bounds at the largest float value, which is finite, so ordinary
  // comparisons and min/max still work on it.
  EXPECT_EQ(box.min.x, 3.4028234663852886e38);
  EXPECT_EQ(box.max.z, -3.4028234663852886e38);
  // Counts the axes with a positive extent, with -1 for an empty box. The line and plane tests
  // accept -1 as well, so a caller that cares must ask IsEmpty separately.
  EXPECT_EQ(box.ExtentCount(), -1);
  EXPECT_TRUE(box.DegeneratesToLine());
  EXPECT_TRUE(box.LiesInPlane());
  EXPECT_FALSE(box.IsFiniteBox());

  // With inverted bounds, the first point becomes both min and max without a special case.
  box.GrowToPoint(R3Point(1, 2, 3));
  EXPECT_TRUE(box.DegeneratesToPoint());
  EXPECT_EQ(box.ExtentCount(), 0);
  EXPECT_EQ(box.min.y, 2);
  EXPECT_EQ(box.max.y, 2);
  box.GrowToPoint(R3Point(1, 5, 3));
  EXPECT_EQ(box.ExtentCount(), 1);
  EXPECT_TRUE(box.DegeneratesToLine());
  // The union spans x from -1 to 1, y from 0 to 5 and z from 0 to 4, so all three axes have
  // extent.
  box.GrowToBox(R3Box(-1, 0, 0, 0, 0, 4));
  EXPECT_EQ(box.ExtentCount(), 3);
  EXPECT_FALSE(box.LiesInPlane());
  box.MakeEmpty();
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_EQ(box.min.x, R3_INFINITY);
}

TEST(R3Box, ScaleShiftAndClip)
{
  R3Box box(0, 0, 0, 2, 2, 2);
  // Center 1 and half-size 1 become half-size 2, giving -1 to 3.
  box.ScaleAboutCenter(2);
  EXPECT_EQ(box.min.x, -1);
  EXPECT_EQ(box.max.z, 3);
  R3Box empty;
  // An empty box has to be left alone: doubling its half-size would move the bounds away from the
  // values that mark it as empty.
  empty.ScaleAboutCenter(2);
  EXPECT_EQ(empty.min.x, R3_INFINITY);
  EXPECT_EQ(empty.max.x, -R3_INFINITY);
  box.Shift(R3Vector(1, 0, 0));
  EXPECT_EQ(box.min.x, 0);
  EXPECT_EQ(box.max.x, 4);

  R3Box clipped(0, 0, 0, 1, 1, 1);
  // Clipping takes the larger min and the smaller max. Here that gives min 2 above max 1, which is
  // the inverted form of an empty box.
  clipped.ClipToBox(R3Box(2, 2, 2, 3, 3, 3));
  EXPECT_TRUE(clipped.IsEmpty());
  R3Box overlap(0, 0, 0, 2, 2, 2);
  overlap.ClipToBox(R3Box(1, -1, 1, 3, 1, 3));
  EXPECT_EQ(overlap.min.x, 1);
  EXPECT_EQ(overlap.max.y, 1);
}

TEST(R3Box, Properties)
{
  R3Box box(0, 0, 0, 1, 2, 3);
  EXPECT_EQ(box.FacetRange().low, 6);
  EXPECT_EQ(box.FacetRange().high, 6);
  // Twice the three face areas: 2 * (1*2 + 2*3 + 1*3) = 22.
  EXPECT_EQ(box.SurfaceArea(), 22);
  EXPECT_EQ(box.EnclosedVolume(), 6);
  EXPECT_EQ(box.CenterPoint().z, 1.5);
  R3Sphere sphere = box.BoundingSphere();
  EXPECT_EQ(sphere.center.y, 1);
  // Half the diagonal of a 1 by 2 by 3 box, sqrt(1 + 4 + 9) / 2.
  EXPECT_DOUBLE_EQ(sphere.radius, std::sqrt(14.0) / 2);
  // A box is its own bounding shape and is returned by reference, so the result lives only as long
  // as the box.
  EXPECT_EQ(&box.BoundingShape(), &box);
  EXPECT_TRUE(box.IsVolumetric());
  EXPECT_TRUE(box.IsFiniteBox());
  // A bound of 1e6 already counts as unbounded, far below R3_INFINITY.
  EXPECT_FALSE(R3Box(0, 0, 0, 1e6, 1, 1).IsFiniteBox());
}

TEST(R3Box, CornerByOctant)
{
  R3Box box(1, 2, 3, 4, 5, 6);
  // The octant is a bit mask of max choices: 4 for x, 2 for y and 1 for z. Octant 1 therefore
  // changes only z, giving (1, 2, 6).
  struct Case {
    int octant;
    R3Point corner;
  } cases[] = {{0, {1, 2, 3}}, {1, {1, 2, 6}}, {2, {1, 5, 3}}, {4, {4, 2, 3}}, {7, {4, 5, 6}}};
  for (const Case &c : cases) {
    R3Point corner = box.CornerByOctant(c.octant);
    EXPECT_EQ(corner.x, c.corner.x);
    EXPECT_EQ(corner.y, c.corner.y);
    EXPECT_EQ(corner.z, c.corner.z);
  }
}

TEST(R3BoxDeathTest, CornerOutsideTheOctantsIsFatal)
{
  EXPECT_FATAL(unitBox.CornerByOctant(8), "Invalid octant for box corner");
  EXPECT_FATAL(unitBox.CornerByOctant(-1), "Invalid octant for box corner");
}

TEST(R3Box, ApplyTransformationTakesTheBoxOfTheCorners)
{
  R3Matrix rotation;
  rotation.RotateAboutAxis(R3Vector(0, 0, 1), R3_PI / 4);
  R3Box box(-1, -1, 0, 1, 1, 1);
  box.ApplyTransformation(R3Affine(rotation));
  // The corner (1, -1) turns to (sqrt(2), 0), so the new box is wider than the old one. Turning it
  // back would not restore the original size.
  EXPECT_NEAR(box.max.x, std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(box.min.y, -std::sqrt(2.0), 1e-15);
  EXPECT_EQ(box.max.z, 1);
  R3Box empty;
  empty.ApplyTransformation(R3Affine(rotation));
  EXPECT_EQ(empty.min.x, R3_INFINITY);
}

TEST(R3Box, IntersectBoxTouchingAndSeparated)
{
  struct Case {
    R3Box other;
    int result;
  } cases[] = {
    {{1, 0, 0, 2, 1, 1}, -1},        // touching along a face
    {{1 + 5e-7, 0, 0, 2, 1, 1}, -1},
    {{1 + 2e-6, 0, 0, 2, 1, 1}, 0},  // separated by 2e-6
    {{0, -1 - 2e-6, 0, 1, -2e-6, 1}, 0},
    {{0.2, 0.2, 0.2, 0.3, 0.3, 0.3}, -1},
    {{1, 1, 1, 2, 2, 2}, -1},        // touching at a corner
  };
  for (const Case &c : cases) {
    EXPECT_EQ(unitBox.IntersectBox(c.other), c.result) << c.other.min.x;
    // Reaches the same test through the general shape interface with the roles swapped, so the
    // result must be symmetric.
    EXPECT_EQ(c.other.IntersectShape(unitBox), c.result);
  }
}

TEST(R3Box, IntersectPlaneHasNoTolerance)
{
  // The plane is z = -d for the normal (0, 0, 1). With d = 1e-9 it lies 1e-9 below the box and
  // already misses, a gap that IntersectBox would still count as touching.
  struct Case {
    R3Plane plane;
    int result;
  } cases[] = {
    {{0, 0, 1, 1e-9}, 0},   // the box lies 1e-9 in front
    {{0, 0, 1, 0}, -1},     // touching exactly
    {{0, 0, 1, -0.5}, -1},
    {{0, 0, 1, -1}, -1},
    {{0, 0, 1, -1 - 1e-9}, 0},
    {{0, 0, -1, -1e-9}, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(unitBox.IntersectPlane(c.plane), c.result) << c.plane.c << " " << c.plane.d;
}

TEST(R3Box, IntersectRay)
{
  // A hit returns 4. When the start is inside, or within 1e-6 of the box, the hit is the start
  // itself, t is 0 and the normal is the ray direction, since no face was crossed. Otherwise the
  // normal is that of the face entered: from x = -2 the ray meets the face x = 0 at t = 2 with
  // normal (-1, 0, 0).
  struct Case {
    R3Point start;
    R3Vector direction;
    int result;
    R3Point hit;
    R3Vector normal;
    double t;
  } cases[] = {
    {{0.5, 0.5, 0.5}, {0, 1, 0}, 4, {0.5, 0.5, 0.5}, {0, 1, 0}, 0},  // starts inside
    {{1 + 5e-7, 0.5, 0.5}, {1, 0, 0}, 4, {1 + 5e-7, 0.5, 0.5}, {1, 0, 0}, 0},
    {{-2, 0.5, 0.5}, {1, 0, 0}, 4, {0, 0.5, 0.5}, {-1, 0, 0}, 2},
    {{3, 0.5, 0.5}, {-1, 0, 0}, 4, {1, 0.5, 0.5}, {1, 0, 0}, 2},
    {{0.5, 0.5, 4}, {0, 0, -1}, 4, {0.5, 0.5, 1}, {0, 0, 1}, 3},
    {{-1, 1 + 5e-7, 0.5}, {1, 0, 0}, 4, {0, 1 + 5e-7, 0.5}, {-1, 0, 0}, 1},  // face widened by 1e-6
    {{-1, 1 + 2e-6, 0.5}, {1, 0, 0}, 0, {}, {}, 0},
    {{-2, 0.5, 0.5}, {-1, 0, 0}, 0, {}, {}, 0},  // pointing away
    {{-2, 3, 0.5}, {1, 0, 0}, 0, {}, {}, 0},
  };
  for (const Case &c : cases) {
    R3Point hit;
    R3Vector normal;
    double t = -1;
    ASSERT_EQ(unitBox.IntersectRay(Ray(c.start, c.direction), &hit, &normal, &t), c.result) << c.start.x;
    // The outputs are compared only for hits.
    if (c.result == 0) continue;
    EXPECT_TRUE(ApproximatelyEqual(hit, c.hit)) << c.start.x;
    EXPECT_EQ(normal.x, c.normal.x);
    EXPECT_EQ(normal.y, c.normal.y);
    EXPECT_EQ(normal.z, c.normal.z);
    EXPECT_DOUBLE_EQ(t, c.t);
  }
  // The output pointers may be left out when only the code matters.
  EXPECT_EQ(R3Box().IntersectRay(Ray(R3Point(0, 0, 0), R3Vector(1, 0, 0))), 0);
}

TEST(R3Box, IntersectLineExtendsBothWays)
{
  R3DirectedLine beyond = Ray(R3Point(5, 0.5, 0.5), R3Vector(1, 0, 0));
  EXPECT_EQ(unitBox.IntersectRay(beyond), 0);
  // The box lies behind the start, which rules out the ray but not the line.
  EXPECT_EQ(unitBox.IntersectLine(beyond), 4);
  EXPECT_EQ(unitBox.IntersectLine(Ray(R3Point(0.5, 0.5, 0.5), R3Vector(0, 0, 1))), 4);
  EXPECT_EQ(unitBox.IntersectLine(Ray(R3Point(5, 3, 0.5), R3Vector(1, 0, 0))), 0);
}

TEST(R3Box, IntersectSegment)
{
  EXPECT_EQ(unitBox.IntersectSegment(R3LineSegment(R3Point(-2, 0.5, 0.5), R3Point(0.5, 0.5, 0.5))), 4);
  // Ends 6e-7 short of the face, within the tolerance.
  EXPECT_EQ(unitBox.IntersectSegment(R3LineSegment(R3Point(-2, 0.5, 0.5), R3Point(-5e-7 - 1e-7, 0.5, 0.5))), 4);
  // A segment that ends before the box does not reach it.
  EXPECT_EQ(unitBox.IntersectSegment(R3LineSegment(R3Point(-2, 0.5, 0.5), R3Point(-1, 0.5, 0.5))), 0);
  EXPECT_EQ(unitBox.IntersectSegment(R3LineSegment(R3Point(0.2, 0.5, 0.5), R3Point(0.3, 0.5, 0.5))), 4);
}

TEST(R3Box, Enclosure)
{
  R3Box empty;
  EXPECT_EQ(unitBox.EnclosesBox(R3Box(0, 0, 0, 1 + 1e-6, 1, 1)), 1);
  EXPECT_EQ(unitBox.EnclosesBox(R3Box(0, 0, 0, 1 + 2e-6, 1, 1)), 0);
  // The empty box lies within the unit box but encloses nothing itself, not even the empty sphere
  // below.
  EXPECT_EQ(unitBox.EnclosesBox(empty), 1);
  EXPECT_EQ(empty.EnclosesBox(unitBox), 0);
  EXPECT_EQ(unitBox.EnclosesShape(R3Box(0.1, 0.1, 0.1, 0.9, 0.9, 0.9)), 1);
  EXPECT_EQ(R3Box(0.1, 0.1, 0.1, 0.9, 0.9, 0.9).LiesWithinBox(unitBox), 1);
  EXPECT_EQ(unitBox.LiesWithinShape(R3Box(0.1, 0.1, 0.1, 0.9, 0.9, 0.9)), 0);

  // Radius 0.5 touches all six faces; 2e-6 more pushes the sphere out past the tolerance.
  EXPECT_EQ(unitBox.EnclosesSphere(R3Sphere(R3Point(0.5, 0.5, 0.5), 0.5)), 1);
  EXPECT_EQ(unitBox.EnclosesSphere(R3Sphere(R3Point(0.5, 0.5, 0.5), 0.5 + 2e-6)), 0);
  EXPECT_EQ(unitBox.EnclosesSphere(R3Sphere()), 1);  // the empty sphere
  EXPECT_EQ(empty.EnclosesSphere(R3Sphere()), 0);
  EXPECT_EQ(unitBox.EnclosesShape(R3Sphere(R3Point(0.5, 0.5, 0.5), 0.2)), 1);

  EXPECT_EQ(unitBox.EnclosesSegment(R3LineSegment(R3Point(0, 0, 0), R3Point(1, 1, 1 + 1e-6))), 1);
  EXPECT_EQ(unitBox.EnclosesPoint(R3Point(1, 1, 1 + 2e-6)), 0);
  EXPECT_EQ(unitBox.EnclosesHalfspace(R3Halfspace(0, 0, 1, 0)), 0);
  EXPECT_EQ(unitBox.EnclosesPlane(R3Plane(0, 0, 1, 0)), 0);
  EXPECT_EQ(unitBox.EnclosesLine(R3DirectedLine(R3Point(0, 0, 0), R3Vector(1, 0, 0))), 0);
}

TEST(R3BoxDeathTest, EnclosingUnboundedArgumentsIsNotImplemented)
{
  // Bounds of 1e7 are past the 1e6 limit for a finite box. The unit box answers 0 for such
  // unbounded arguments, but a box that is itself unbounded ends in a fatal error.
  R3Box huge(-1e7, -1e7, -1e7, 1e7, 1e7, 1e7);
  EXPECT_FATAL(huge.EnclosesHalfspace(R3Halfspace(0, 0, 1, 0)), "Not Implemented");
  EXPECT_FATAL(huge.EnclosesPlane(R3Plane(0, 0, 1, 0)), "Not Implemented");
  EXPECT_FATAL(huge.EnclosesRay(R3DirectedLine(R3Point(0, 0, 0), R3Vector(1, 0, 0))), "Not Implemented");
}

TEST(R3Box, LiesWithin)
{
  // The farthest corner is sqrt(3) / 2, about 0.866, from the center, which lies between the two
  // radii.
  EXPECT_EQ(unitBox.LiesWithinSphere(R3Sphere(R3Point(0.5, 0.5, 0.5), 0.9)), 1);
  EXPECT_EQ(unitBox.LiesWithinSphere(R3Sphere(R3Point(0.5, 0.5, 0.5), 0.8)), 0);
  EXPECT_EQ(unitBox.LiesWithinHalfspace(R3Halfspace(0, 0, 1, 1e-6)), 1);
  // This halfspace starts at z = 2e-6, so the bottom face lies outside by more than the tolerance.
  EXPECT_EQ(unitBox.LiesWithinHalfspace(R3Halfspace(0, 0, 1, -2e-6)), 0);
  R3Box flat(0, 0, 1, 1, 1, 1);
  EXPECT_EQ(flat.LiesWithinPlane(R3Plane(0, 0, 1, -1)), 1);
  EXPECT_EQ(unitBox.LiesWithinPlane(R3Plane(0, 0, 1, 0)), 0);
  R3Box stick(0, 0, 0, 2, 0, 0);
  R3DirectedLine xAxis(R3Point(0, 0, 0), R3Vector(1, 0, 0));
  EXPECT_EQ(stick.LiesWithinLine(xAxis), 1);
  EXPECT_EQ(stick.LiesWithinRay(xAxis), 1);
  // The ray starts at x = 1 and leaves the part of the stick from 0 to 1 uncovered.
  EXPECT_EQ(stick.LiesWithinRay(R3DirectedLine(R3Point(1, 0, 0), R3Vector(1, 0, 0))), 0);
  EXPECT_EQ(stick.LiesWithinSegment(R3LineSegment(R3Point(0, 0, 0), R3Point(3, 0, 0))), 1);
  EXPECT_EQ(stick.LiesWithinSegment(R3LineSegment(R3Point(0, 0, 0), R3Point(1, 0, 0))), 0);
  R3Box point(1, 1, 1, 1, 1, 1);
  EXPECT_EQ(point.LiesWithinPoint(R3Point(1, 1, 1 + 1e-6)), 1);
  EXPECT_EQ(unitBox.LiesWithinPoint(R3Point(0, 0, 0)), 0);
}

TEST(R3Box, DistancesAndOtherIntersections)
{
  R3Sphere sphere(R3Point(3, 0.5, 0.5), 1);
  // The center is 2 from the face x = 1, less the radius of 1.
  EXPECT_EQ(unitBox.DistanceToSphere(sphere), 1);
  EXPECT_EQ(unitBox.DistanceToShape(sphere), 1);  // the sphere's DistanceToBox
  EXPECT_EQ(unitBox.DistanceToBox(R3Box(4, 0, 0, 5, 1, 1)), 3);
  EXPECT_EQ(unitBox.DistanceToShape(R3Box(4, 0, 0, 5, 1, 1)), 3);
  EXPECT_EQ(unitBox.DistanceToPoint(R3Point(0.5, 0.5, -2)), 2);
  EXPECT_EQ(unitBox.DistanceToPlane(R3Plane(0, 0, 1, -3)), 2);
  // The plane is z = 3 with its normal pointing up, so the box is behind it and the distance is
  // negative. A plane cutting the box gives 0.
  EXPECT_EQ(unitBox.SignedDistanceToPlane(R3Plane(0, 0, 1, -3)), -2);
  EXPECT_EQ(unitBox.DistanceToPlane(R3Plane(0, 0, 1, -0.5)), 0);

  EXPECT_EQ(unitBox.IntersectSphere(R3Sphere(R3Point(2, 0.5, 0.5), 1)), 1);
  EXPECT_EQ(unitBox.IntersectSphere(R3Sphere(R3Point(2 + 5e-7, 0.5, 0.5), 1)), 1);
  EXPECT_EQ(unitBox.IntersectSphere(R3Sphere(R3Point(2 + 2e-6, 0.5, 0.5), 1)), 0);
  // Halfspaces report -1 where spheres and points report 1, so code handling several shapes should
  // compare with 0.
  EXPECT_EQ(unitBox.IntersectHalfspace(R3Halfspace(0, 0, 1, -1)), -1);
  EXPECT_EQ(unitBox.IntersectHalfspace(R3Halfspace(0, 0, 1, -1 - 2e-6)), 0);
  EXPECT_EQ(unitBox.IntersectPoint(R3Point(1, 1, 1)), 1);
}
