/*
 * Checks a flat disk in space, held as a center, a radius and the plane it lies in. The setters
 * must keep plane and center in step, because the ray and halfspace tests read both. Rays hit only
 * the side the normal faces, while rays running within the plane get a result code of their own.
 * Halfspace tests depend on how far the tilted disk reaches, not just on its center.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <mora/R3Affine.h>
#include <mora/R3Box.h>
#include <mora/R3Circle.h>
#include <mora/R3Sphere.h>

#include "ConsoleReports.h"
#include "GeometryTestSupport.h"

using namespace mora;

namespace {

// The warnings printed as the programs print them.
ConsoleReports printed;

}  // namespace

TEST(R3Circle, SettersKeepThePlaneThroughTheCenter)
{
  R3Circle circle(R3Point(1, 2, 3), 2, R3Vector(0, 0, 1));
  // The plane's d is minus the dot product of normal and center, here -(1 * 3), and has to be
  // recomputed whenever either changes.
  EXPECT_EQ(circle.plane.d, -3);
  circle.MoveCenter(R3Point(0, 0, 5));
  EXPECT_EQ(circle.plane.d, -5);
  circle.Shift(R3Vector(1, 1, 1));
  EXPECT_EQ(circle.center.z, 6);
  EXPECT_EQ(circle.plane.d, -6);
  circle.SetNormal(R3Vector(0, 2, 0));  // not normalised
  EXPECT_EQ(circle.plane.b, 2);
  // The center is (1, 1, 6) by now, so a normal of length 2 gives d = -(2 * 1).
  EXPECT_EQ(circle.plane.d, -2);
  // Negates all four plane coefficients: the same plane seen from the other side, with the center
  // unmoved.
  circle.FlipSide();
  EXPECT_EQ(circle.plane.b, -2);
  EXPECT_EQ(circle.plane.d, 2);
  circle.SetCircle(R3Point(0, 0, 1), 3, R3Vector(1, 0, 0));
  EXPECT_EQ(circle.radius, 3);
  EXPECT_EQ(circle.plane.d, 0);
}

TEST(R3Circle, Properties)
{
  R3Circle circle(R3Point(1, 0, 0), 2, R3Vector(0, 0, 1));
  // Radius 2 makes the two formulas agree: 2 pi r and pi r squared are both 4 pi.
  EXPECT_EQ(circle.PerimeterLength(), 4 * R3_PI);
  EXPECT_EQ(circle.SurfaceArea(), 4 * R3_PI);
  EXPECT_EQ(circle.BoundingBox().min.x, -1);
  EXPECT_EQ(circle.BoundingBox().min.z, -2);  // center +- r on every axis
  EXPECT_EQ(circle.BoundingSphere().radius, 2);
  EXPECT_TRUE(circle.IsFlatPatch());
  EXPECT_FALSE(circle.DegeneratesToPoint());
  EXPECT_TRUE(R3Circle(R3Point(0, 0, 0), 0, R3Vector(0, 0, 1)).DegeneratesToLine());
}

TEST(R3Circle, AnisotropicTransformationWarns)
{
  R3Circle circle(R3Point(0, 0, 0), 1, R3Vector(0, 0, 1));
  testing::internal::CaptureStderr();
  errno = 0;
  circle.ApplyTransformation(R3Affine(R3Matrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 3, 4, 0, 0, 0, 1)), &printed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MORA WARNING\nCircle transformed by anisotropic transformation\n");
  EXPECT_EQ(circle.center.z, 4);
  // The normal keeps length 1 although z is scaled by 3, so d is simply minus the new center's z.
  EXPECT_EQ(circle.plane.c, 1);
  EXPECT_EQ(circle.plane.d, -4);
}

TEST(R3Circle, IntersectRay)
{
  R3Circle circle(R3Point(0, 0, 0), 1, R3Vector(0, 0, 1));
  R3Point hit;
  R3Vector normal;
  double t = -1;
  EXPECT_EQ(circle.IntersectRay(Ray(R3Point(0.5, 0, 2), R3Vector(0, 0, -1)), &hit, &normal, &t), 1);
  EXPECT_EQ(t, 2);
  EXPECT_EQ(normal.z, 1);
  EXPECT_EQ(hit.x, 0.5);
  // The tolerance applies to squared distance: 1 + 4e-7 squared is about 1 + 8e-7, below 1 + 1e-6.
  // In plain distance, a disk of radius 1 therefore allows only about 5e-7.
  EXPECT_EQ(circle.IntersectRay(Ray(R3Point(1 + 4e-7, 0, 2), R3Vector(0, 0, -1))), 1);  // squared tolerance
  EXPECT_EQ(circle.IntersectRay(Ray(R3Point(1.1, 0, 2), R3Vector(0, 0, -1))), 0);
  EXPECT_EQ(circle.IntersectRay(Ray(R3Point(0.5, 0, -2), R3Vector(0, 0, 1))), 0);  // from behind
  // A negative radius means no disk. Its square would be 1 and let this ray hit, so the sign
  // matters.
  EXPECT_EQ(R3Circle(R3Point(0, 0, 0), -1, R3Vector(0, 0, 1)).IntersectRay(Ray(R3Point(0, 0, 2), R3Vector(0, 0, -1))), 0);

  // A ray in the circle's plane: 4 where it reaches the disk.
  EXPECT_EQ(circle.IntersectRay(Ray(R3Point(-3, 0, 0), R3Vector(1, 0, 0)), &hit, &normal, &t), 4);
  // From x = -3 the ray meets the rim at x = -1. A start already on the disk gives t = 0, as
  // below.
  EXPECT_EQ(t, 2);
  EXPECT_EQ(circle.IntersectRay(Ray(R3Point(0.5, 0, 0), R3Vector(1, 0, 0)), nullptr, nullptr, &t), 4);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(circle.IntersectRay(Ray(R3Point(-3, 2, 0), R3Vector(1, 0, 0))), 0);
  EXPECT_EQ(circle.IntersectRay(Ray(R3Point(3, 0, 0), R3Vector(1, 0, 0))), 0);

  EXPECT_EQ(circle.IntersectSegment(R3LineSegment(R3Point(0.5, 0, 2), R3Point(0.5, 0, -1))), 1);
  // The ray would hit at distance 2, but the segment is only 1 long.
  EXPECT_EQ(circle.IntersectSegment(R3LineSegment(R3Point(0.5, 0, 2), R3Point(0.5, 0, 1))), 0);
  EXPECT_EQ(circle.IntersectSegment(R3LineSegment(R3Point(-3, 0, 0), R3Point(-2.5, 0, 0))), 0);
}

TEST(R3Circle, HalfspaceTestsUseTheExtentAcrossThePlane)
{
  // The reach of a disk along the halfspace normal is its radius times the sine of the angle
  // between the two normals: 0 when flat, 1 when upright and about 0.707 when tilted by 45
  // degrees.
  R3Circle flat(R3Point(0, 0, 0.5), 1, R3Vector(0, 0, 1));      // parallel to z = 0
  R3Circle upright(R3Point(0, 0, 0.5), 1, R3Vector(1, 0, 0));   // perpendicular to it
  R3Circle tilted(R3Point(0, 0, 0.5), 1, R3Vector(1, 0, 1) / std::sqrt(2.0));
  R3Halfspace above(0, 0, 1, 0);
  EXPECT_EQ(flat.LiesWithinHalfspace(above), 1);
  EXPECT_EQ(upright.LiesWithinHalfspace(above), 0);  // reaches down to z = -0.5
  EXPECT_EQ(tilted.LiesWithinHalfspace(above), 0);   // reaches down to z = 0.5 - 0.707
  // Just high enough: 0.7072 exceeds the reach of 0.70711.
  EXPECT_EQ(R3Circle(R3Point(0, 0, 0.7072), 1, R3Vector(1, 0, 1) / std::sqrt(2.0)).LiesWithinHalfspace(above), 1);
  EXPECT_EQ(R3Circle(R3Point(0, 0, 1 + 2e-6), 1, R3Vector(1, 0, 0)).LiesWithinHalfspace(above), 1);
  EXPECT_EQ(R3Circle(R3Point(0, 0, -2e-6), 1, R3Vector(0, 0, 1)).LiesWithinHalfspace(above), 0);

  R3Halfspace below(0, 0, -1, 0);  // z <= 0
  EXPECT_EQ(flat.IntersectHalfspace(below), 0);
  EXPECT_EQ(upright.IntersectHalfspace(below), -1);
  EXPECT_EQ(tilted.IntersectHalfspace(below), -1);
  EXPECT_EQ(R3Circle(R3Point(0, 0, 1 + 2e-6), 1, R3Vector(1, 0, 0)).IntersectHalfspace(below), 0);
  // The lowest point is at z = -5e-7, just below the boundary.
  EXPECT_EQ(R3Circle(R3Point(0, 0, 1 - 5e-7), 1, R3Vector(1, 0, 0)).IntersectHalfspace(below), -1);
  // A disk wholly inside returns the same -1 as one that is cut.
  EXPECT_EQ(R3Circle(R3Point(0, 0, -1), 1, R3Vector(0, 0, 1)).IntersectHalfspace(below), -1);
}
