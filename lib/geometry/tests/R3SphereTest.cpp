/*
 * Exercises the sphere's properties, transformation, enclosure, intersection and distance queries
 * against values worked out by hand. Many inputs sit just inside or just outside a tolerance of
 * 1e-6, so the cases fix on which side a borderline contact falls. Intersection results are codes:
 * 0 for a miss, 1 for a single touching point, 4 for a line-like query passing through, and -1 for
 * overlap with a solid or a plane. Several queries are repeated through the generic Shape form,
 * which must agree with the specific one.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <mora/R3Affine.h>
#include <mora/R3Box.h>
#include <mora/R3Sphere.h>

#include "ConsoleReports.h"
#include "GeometryTestSupport.h"

using namespace mora;

namespace {

// The warnings printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

const R3Sphere unitSphere(R3Point(0, 0, 0), 1);


}  // namespace

TEST(R3Sphere, Properties)
{
  R3Sphere sphere(R3Point(1, 2, 3), 2);
  EXPECT_EQ(sphere.FacetRange().low, 128);
  EXPECT_EQ(sphere.FacetRange().high, 128);
  // The constants are 4 * pi and 4 * pi / 3, multiplied by 2 squared and 2 cubed. The comparison
  // is exact, so regrouping the product in the implementation may change the last bit and fail
  // here.
  EXPECT_EQ(sphere.SurfaceArea(), 12.566370614359172 * 4);
  EXPECT_EQ(sphere.EnclosedVolume(), 4.188790204786286 * 8);
  R3Box box = sphere.BoundingBox();
  // The box reaches one radius from the centre on each axis: 1 - 2 = -1 in x and 3 + 2 = 5 in z.
  EXPECT_EQ(box.min.x, -1);
  EXPECT_EQ(box.max.z, 5);
  EXPECT_EQ(sphere.CenterPoint().y, 2);
  EXPECT_FALSE(sphere.DegeneratesToPoint());
  // A radius within 1e-6 of zero on either side counts as a point, while the empty sphere is told
  // apart by its radius of -1.
  EXPECT_TRUE(R3Sphere(R3Point(0, 0, 0), -1e-6).DegeneratesToPoint());
  EXPECT_TRUE(R3Sphere(R3Point(0, 0, 0), 1e-6).LiesInPlane());
  R3Sphere empty;
  EXPECT_EQ(empty.radius, -1);
  sphere.MakeEmpty();
  EXPECT_EQ(sphere.radius, -1);
  // Emptying also moves the centre back to the origin.
  EXPECT_EQ(sphere.center.x, 0);
}

TEST(R3Sphere, AnisotropicTransformationWarnsButStillScales)
{
  R3Sphere sphere(R3Point(1, 0, 0), 1);
  testing::internal::CaptureStderr();
  errno = 0;
  sphere.ApplyTransformation(R3Affine(R3Matrix(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)), &printed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MORA WARNING\nSphere transformed by anisotropic transformation\n");
  EXPECT_EQ(sphere.center.x, 2);
  // The new radius is the length of a scaled diagonal vector, not the largest scale: 0.57735027 *
  // sqrt(4 + 1 + 1) is about 1.414, although x was stretched by 2.
  EXPECT_DOUBLE_EQ(sphere.radius, R3Vector(2 * 0.57735027, 0.57735027, 0.57735027).Length());

  testing::internal::CaptureStderr();
  R3Sphere uniform(R3Point(0, 0, 0), 1);
  // An equal scale on the three axes must print nothing, so the capture has to come back empty.
  uniform.ApplyTransformation(R3Affine(R3Matrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1)));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(R3Sphere, EnclosureIsStrict)
{
  EXPECT_EQ(unitSphere.EnclosesSphere(unitSphere), 0);  // not an identical sphere
  // The gap between the radii must exceed 1e-6: 2e-6 is enough, 5e-7 on the next line is not.
  EXPECT_EQ(unitSphere.EnclosesSphere(R3Sphere(R3Point(0, 0, 0), 1 - 2e-6)), 1);
  EXPECT_EQ(unitSphere.EnclosesSphere(R3Sphere(R3Point(0, 0, 0), 1 - 5e-7)), 0);
  EXPECT_EQ(unitSphere.EnclosesShape(R3Sphere(R3Point(0.1, 0, 0), 0.5)), 1);
  EXPECT_EQ(R3Sphere(R3Point(0.1, 0, 0), 0.5).LiesWithinSphere(unitSphere), 1);
  EXPECT_EQ(R3Sphere(R3Point(0.1, 0, 0), 0.5).LiesWithinShape(unitSphere), 1);
  // The farthest corner decides: sqrt(3) * 0.5 is about 0.866 and fits, while sqrt(3) * 0.6 is
  // about 1.039 and does not.
  EXPECT_EQ(unitSphere.EnclosesBox(R3Box(-0.5, -0.5, -0.5, 0.5, 0.5, 0.5)), 1);
  EXPECT_EQ(unitSphere.EnclosesBox(R3Box(-0.6, -0.6, -0.6, 0.6, 0.6, 0.6)), 0);
  EXPECT_EQ(unitSphere.EnclosesHalfspace(R3Halfspace(0, 0, 1, 0)), 0);
  EXPECT_EQ(R3Sphere(R3Point(0, 0, 0), 1e6).EnclosesPlane(R3Plane(0, 0, 1, 0)), 1);  // unbounded radius
  // Unlike the sphere test, points on the surface are accepted, so a full diameter is enclosed.
  EXPECT_EQ(unitSphere.EnclosesSegment(R3LineSegment(R3Point(-1, 0, 0), R3Point(1, 0, 0))), 1);
  EXPECT_EQ(unitSphere.EnclosesPoint(R3Point(0, 0, 1.1)), 0);
  // Touching the faces of the box is allowed: 0.5 - 0.5 = 0 and 0.5 + 0.5 = 1.
  EXPECT_EQ(R3Sphere(R3Point(0.5, 0.5, 0.5), 0.5).LiesWithinBox(R3Box(0, 0, 0, 1, 1, 1)), 1);
}

TEST(R3Sphere, LiesWithinDegenerateArguments)
{
  // With radius 0 the sphere acts as the point (1, 0, 0), the only way it can lie within a plane,
  // a line or another point.
  R3Sphere point(R3Point(1, 0, 0), 0);
  EXPECT_EQ(point.LiesWithinPlane(R3Plane(1, 0, 0, -1)), 1);
  EXPECT_EQ(unitSphere.LiesWithinPlane(R3Plane(1, 0, 0, 0)), 0);
  EXPECT_EQ(point.LiesWithinLine(R3DirectedLine(R3Point(0, 0, 0), R3Vector(1, 0, 0))), 1);
  // The ray starts at x = 2 and runs towards larger x, so it never reaches x = 1; the whole line
  // above does.
  EXPECT_EQ(point.LiesWithinRay(R3DirectedLine(R3Point(2, 0, 0), R3Vector(1, 0, 0))), 0);
  EXPECT_EQ(point.LiesWithinSegment(R3LineSegment(R3Point(0, 0, 0), R3Point(2, 0, 0))), 1);
  EXPECT_EQ(point.LiesWithinPoint(R3Point(1, 1e-6, 0)), 1);
  // This halfspace is z >= -1 and the sphere's lowest point is on its boundary. Raising the
  // boundary by 2e-6 leaves that point outside.
  EXPECT_EQ(unitSphere.LiesWithinHalfspace(R3Halfspace(0, 0, 1, 1)), 1);
  EXPECT_EQ(unitSphere.LiesWithinHalfspace(R3Halfspace(0, 0, 1, 1 - 2e-6)), 0);
}

TEST(R3Sphere, Intersections)
{
  EXPECT_EQ(unitSphere.IntersectSphere(R3Sphere(R3Point(2, 0, 0), 1)), 1);   // touching
  EXPECT_EQ(unitSphere.IntersectSphere(R3Sphere(R3Point(3, 0, 0), 1)), 0);
  EXPECT_EQ(unitSphere.IntersectSphere(R3Sphere(R3Point(1, 0, 0), 1)), -1);
  EXPECT_EQ(unitSphere.IntersectShape(R3Sphere(R3Point(1, 0, 0), 1)), -1);
  EXPECT_EQ(unitSphere.IntersectBox(R3Box(1, -1, -1, 2, 1, 1)), 1);
  EXPECT_EQ(unitSphere.IntersectBox(R3Box(1 + 2e-6, -1, -1, 2, 1, 1)), 0);
  EXPECT_EQ(unitSphere.IntersectShape(R3Box(1 + 2e-6, -1, -1, 2, 1, 1)), 0);

  // A halfspace holds the points where z + d >= 0. With d = 1 the sphere lies wholly inside it and
  // only touches the plane, giving -1 and 1; with d = -1 both merely touch at the top, giving 1
  // and 1.
  struct Case {
    double d;  // the plane z + d = 0, i.e. z = -d
    int halfspace, plane;
  } cases[] = {{1, -1, 1}, {1 + 2e-6, -1, 0}, {0, -1, -1}, {-1, 1, 1}, {-1 - 2e-6, 0, 0}, {-5, 0, 0}, {5, -1, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(unitSphere.IntersectHalfspace(R3Halfspace(0, 0, 1, c.d)), c.halfspace) << c.d;
    EXPECT_EQ(unitSphere.IntersectPlane(R3Plane(0, 0, 1, c.d)), c.plane) << c.d;
  }
}

TEST(R3Sphere, IntersectRay)
{
  // Each t is the distance from the start to the first contact: from x = -5 to the surface at x =
  // -1 is 4, and to the tangent point at x = 0 is 5.
  struct Case {
    R3Point start;
    R3Vector direction;
    int result;
    double t;
    R3Vector normal;
  } cases[] = {
    {{0.5, 0, 0}, {0, 1, 0}, 4, 0, {0, 1, 0}},   // starts inside: own direction
    {{-5, 0, 0}, {1, 0, 0}, 4, 4, {-1, 0, 0}},
    {{-5, 1, 0}, {1, 0, 0}, 1, 5, {0, 1, 0}},    // tangent
    {{-5, 1 + 4e-7, 0}, {1, 0, 0}, 1, 5, {0, 1 + 4e-7, 0}},  // just outside: clamped to tangent
    {{-5, 1 + 2e-6, 0}, {1, 0, 0}, 0, 0, {}},
    {{5, 0, 0}, {1, 0, 0}, 0, 0, {}},            // sphere behind
  };
  for (const Case &c : cases) {
    R3Point hit;
    R3Vector normal;
    double t = -1;
    ASSERT_EQ(unitSphere.IntersectRay(Ray(c.start, c.direction), &hit, &normal, &t), c.result) << c.start.y;
    // After a miss the outputs are not checked, so callers should read them only for a non-zero
    // result.
    if (c.result == 0) continue;
    EXPECT_DOUBLE_EQ(t, c.t);
    EXPECT_TRUE(ApproximatelyEqual(normal, c.normal));
  }
  // The segment ends at x = -3, two units before the surface, although the ray along it would hit.
  EXPECT_EQ(unitSphere.IntersectSegment(R3LineSegment(R3Point(-5, 0, 0), R3Point(-3, 0, 0))), 0);
  // The end lies 5e-7 past the surface, which is enough for a crossing.
  EXPECT_EQ(unitSphere.IntersectSegment(R3LineSegment(R3Point(-5, 0, 0), R3Point(-1 + 5e-7, 0, 0))), 4);
  EXPECT_EQ(unitSphere.IntersectSegment(R3LineSegment(R3Point(-5, 1, 0), R3Point(5, 1, 0))), 1);
}

TEST(R3Sphere, IntersectLine)
{
  EXPECT_EQ(unitSphere.IntersectLine(Ray(R3Point(5, 0, 0), R3Vector(1, 0, 0))), 4);  // both ways
  EXPECT_EQ(unitSphere.IntersectLine(Ray(R3Point(5, 1, 0), R3Vector(1, 0, 0))), 1);
  EXPECT_EQ(unitSphere.IntersectLine(Ray(R3Point(5, 1.1, 0), R3Vector(1, 0, 0))), 0);
  EXPECT_EQ(unitSphere.IntersectLine(Ray(R3Point(0, 0, 0), R3Vector(1, 0, 0))), 4);
}

TEST(R3Sphere, Distances)
{
  R3Sphere sphere(R3Point(0, 0, 5), 1);
  EXPECT_EQ(sphere.DistanceToPoint(R3Point(0, 0, 0)), 4);
  // From the centre the result is 0, not -1: distances do not go negative inside.
  EXPECT_EQ(sphere.DistanceToPoint(R3Point(0, 0, 5)), 0);
  // The box top is at z = 1, so 5 - 1 - 1 = 3.
  EXPECT_EQ(sphere.DistanceToShape(R3Box(-1, -1, -1, 1, 1, 1)), 3);
  EXPECT_EQ(sphere.DistanceToBox(R3Box(-1, -1, -1, 1, 1, 1)), 3);
  EXPECT_EQ(sphere.DistanceToSphere(R3Sphere(R3Point(0, 0, 0), 2)), 2);
  EXPECT_EQ(sphere.DistanceToHalfspace(R3Halfspace(0, 0, -1, 0)), 4);  // z <= 0
  EXPECT_EQ(sphere.DistanceToHalfspace(R3Halfspace(0, 0, 1, 0)), 0);   // inside
  EXPECT_EQ(sphere.DistanceToPlane(R3Plane(0, 0, 1, 0)), 4);
  EXPECT_EQ(sphere.DistanceToPlane(R3Plane(0, 0, -1, 0)), 4);
  // The signed form keeps the side: the centre is at -5 and the radius brings it towards zero, to
  // -4.
  EXPECT_EQ(sphere.SignedDistanceToPlane(R3Plane(0, 0, -1, 0)), -4);
  EXPECT_EQ(sphere.DistanceToLine(R3DirectedLine(R3Point(0, 0, 0), R3Vector(1, 0, 0))), 4);
  // The ray points away from the sphere, so its start is the nearest point: 8 - 5 - 1 = 2.
  EXPECT_EQ(sphere.DistanceToRay(R3DirectedLine(R3Point(0, 0, 8), R3Vector(0, 0, 1))), 2);
  EXPECT_EQ(sphere.DistanceToSegment(R3LineSegment(R3Point(0, 0, -3), R3Point(0, 0, 0))), 4);
}
