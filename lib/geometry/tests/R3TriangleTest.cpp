#include <gtest/gtest.h>

#include <mora/R3Affine.h>
#include <mora/R3Sphere.h>
#include <mora/R3Triangle.h>

#include "GeometryTestSupport.h"

using namespace mora;

namespace {

// The counter-clockwise triangle (0,0,0), (1,0,0), (0,1,0), normal +z.
class R3TriangleTest : public testing::Test {
protected:
  R3TriangleVertex v0{R3Point(0, 0, 0)}, v1{R3Point(1, 0, 0)}, v2{R3Point(0, 1, 0)};
  R3Triangle triangle{&v0, &v1, &v2};
};


}  // namespace

TEST_F(R3TriangleTest, RefreshDerivesPlaneBoxAndFlags)
{
  EXPECT_EQ(triangle.plane.c, 1);
  EXPECT_EQ(triangle.plane.d, 0);
  EXPECT_EQ(triangle.box.max.x, 1);
  EXPECT_EQ(triangle.box.min.z, 0);
  EXPECT_EQ(triangle.flags, 0x033u);
  EXPECT_EQ(triangle.mark, 0);

  struct Case {
    unsigned int f0, f1, f2, flags;
  } cases[] = {
    {0x300, 0x300, 0x300, 0x333},
    {0x200, 0x300, 0x300, 0x233},  // vertex 0 lacks a normal
    {0x300, 0x300, 0x200, 0x233},
    {0x000, 0x300, 0x300, 0x033},
    {0x100, 0x100, 0x100, 0x133},
    {0x300, 0x100, 0x300, 0x133},
  };
  for (const Case &c : cases) {
    v0.flags = c.f0;
    v1.flags = c.f1;
    v2.flags = c.f2;
    triangle.RefreshTriangle();
    EXPECT_EQ(triangle.flags, c.flags) << std::hex << c.f0 << " " << c.f1 << " " << c.f2;
  }
}

TEST_F(R3TriangleTest, Properties)
{
  EXPECT_DOUBLE_EQ(triangle.PerimeterLength(), 2 + std::sqrt(2.0));
  EXPECT_EQ(triangle.SurfaceArea(), 0.5);
  EXPECT_EQ(triangle.CenterPoint().x, 1.0 / 3);
  EXPECT_DOUBLE_EQ(triangle.BoundingSphere().radius, std::sqrt(2.0) / 3);
  EXPECT_EQ(triangle.BoundingBox().max.y, 1);
  EXPECT_EQ(&triangle.BoundingShape(), &triangle.box);
  EXPECT_FALSE(triangle.DegeneratesToLine());
  EXPECT_TRUE(triangle.IsFlatPatch());
  EXPECT_EQ(triangle.FacetRange().low, 1);

  R3TriangleVertex a(R3Point(0, 0, 0)), b(R3Point(2, 2, 2)), c(R3Point(1, 1, 1 + 5e-7));
  R3Triangle line(&a, &b, &c);
  EXPECT_TRUE(line.DegeneratesToLine());
  EXPECT_FALSE(line.DegeneratesToPoint());
  R3TriangleVertex d(R3Point(1e-6, 0, 0)), e(R3Point(0, -1e-6, 0));
  EXPECT_TRUE(R3Triangle(&a, &d, &e).DegeneratesToPoint());
}

TEST_F(R3TriangleTest, IntersectRayOnlyFromTheFront)
{
  struct Case {
    R3Point start;
    R3Vector direction;
    int result;
    double t;
  } cases[] = {
    {{0.25, 0.25, 2}, {0, 0, -1}, 1, 2},
    {{0.25, 0.25, -2}, {0, 0, 1}, 0, 0},     // from behind
    {{0.25, 0.25, 0}, {0, 0, 1}, 0, 0},      // on the plane, pointing away from its front
    {{0.25, 0.25, 0}, {0, 0, -1}, 1, 0},     // on the plane, pointing into it
    {{-1, 0.25, 0}, {1, 0, 0}, 0, 0},        // in the plane
    {{2, 2, 1}, {0, 0, -1}, 0, 0},           // beside the triangle
    {{0.5, -5e-7, 1}, {0, 0, -1}, 1, 1},     // 5e-7 outside an edge
    {{0.5, -2e-6, 1}, {0, 0, -1}, 0, 0},
    {{0.25, 0.25, -1}, {0, 0, -1}, 0, 0},    // behind the start
  };
  for (const Case &c : cases) {
    R3Point hit;
    R3Vector normal;
    double t = -1;
    ASSERT_EQ(triangle.IntersectRay(Ray(c.start, c.direction), &hit, &normal, &t), c.result)
      << c.start.x << " " << c.start.y << " " << c.start.z;
    if (c.result != 1) continue;
    EXPECT_EQ(t, c.t);
    EXPECT_EQ(normal.z, 1);
    EXPECT_EQ(hit.z, 0);
  }
}

TEST_F(R3TriangleTest, IntersectSegment)
{
  struct Case {
    R3Point a, b;
    int result;
  } cases[] = {
    {{0.25, 0.25, 1}, {0.25, 0.25, -1}, 1},
    {{2, 2, 1}, {2, 2, -1}, 0},
    {{0.25, 0.25, 1}, {0.25, 0.25, 0.5}, 0},
    {{-1, 0.25, 0}, {2, 0.25, 0}, 4},        // lying in the plane across the triangle
    {{0.1, 0.1, 0}, {0.2, 0.2, 0}, 4},       // inside
    {{2, 2, 0}, {3, 2, 0}, 0},               // in the plane, outside
    {{-1, -1, 0}, {0, 0, 0}, 1},             // in the plane, touching a vertex
    {{0.25, 0.25, 5e-7}, {0.25, 0.25, 1}, 1},  // an end within 1e-6 of the plane
  };
  for (const Case &c : cases) EXPECT_EQ(triangle.IntersectSegment(R3LineSegment(c.a, c.b)), c.result) << c.a.x << " " << c.b.x;
}

TEST_F(R3TriangleTest, IntersectLine)
{
  EXPECT_EQ(triangle.IntersectLine(Ray(R3Point(0.25, 0.25, -3), R3Vector(0, 0, 1))), 1);  // from behind too
  EXPECT_EQ(triangle.IntersectLine(Ray(R3Point(2, 2, -3), R3Vector(0, 0, 1))), 0);
  EXPECT_EQ(triangle.IntersectLine(Ray(R3Point(5, 0.25, 0), R3Vector(1, 0, 0))), 4);
  EXPECT_EQ(triangle.IntersectLine(Ray(R3Point(5, 3, 0), R3Vector(1, 0, 0))), 0);
}

TEST_F(R3TriangleTest, IntersectBox)
{
  struct Case {
    R3Box box;
    int result;
  } cases[] = {
    {{0.1, 0.1, -1, 0.2, 0.2, 1}, 6},   // crossing the box in an area
    {{-1, -1, -1, 2, 2, 1}, 6},         // the whole triangle inside
    {{2, 2, -1, 3, 3, 1}, 0},           // boxes apart
    {{0, 0, 0.5, 1, 1, 1}, 0},          // boxes overlap, the plane misses the box
    {{0.6, 0.6, -1, 1, 1, 1}, 0},       // beyond the hypotenuse
    {{0, 0, 1e-9, 1, 1, 1}, 0},         // the plane test has no tolerance
    {{-1, -1, 0, 0, 0, 1}, 1},          // only the vertex (0, 0, 0)
    {{-1, -1, 0, 0.5, 0, 1}, 4},        // only a piece of edge 0 -> 1
    {{-1, -1, -1, 0, 0.5, 1}, 4},       // a piece of edge 2 -> 0, cut again after reaching it
    {{-1, -1, -1, 0, 2, 1}, 4},         // all of edge 2 -> 0
  };
  for (const Case &c : cases) {
    EXPECT_EQ(triangle.IntersectBox(c.box), c.result) << c.box.min.x << " " << c.box.min.z;
  }
  R3Point polygon[9];
  EXPECT_EQ(ClipTriangleToBox(v0.position, v1.position, v2.position, R3Box(0, 0, -1, 0.5, 0.5, 1), polygon), 4);
  // Left with two points, the polygon is one edge: its crossing comes once.
  ASSERT_EQ(ClipTriangleToBox(v0.position, v1.position, v2.position, R3Box(-1, -1, -1, 0, 0.5, 1), polygon), 2);
  EXPECT_EQ(polygon[0].y, 0);
  EXPECT_EQ(polygon[1].y, 0.5);
}

TEST_F(R3TriangleTest, HalfspacesAndPlanes)
{
  EXPECT_EQ(triangle.IntersectHalfspace(R3Halfspace(0, 0, 1, -1)), 0);       // all behind
  EXPECT_EQ(triangle.IntersectHalfspace(R3Halfspace(0, 0, 1, 0)), -1);       // on its plane
  EXPECT_EQ(triangle.IntersectHalfspace(R3Halfspace(1, 0, 0, -0.5)), -1);    // crossing
  EXPECT_EQ(triangle.LiesWithinHalfspace(R3Halfspace(0, 0, 1, 1e-6)), 1);
  EXPECT_EQ(triangle.LiesWithinHalfspace(R3Halfspace(1, 0, 0, -0.5)), 0);
  EXPECT_EQ(triangle.LiesWithinHalfspace(R3Halfspace(-1, -1, 0, 1)), 1);
  EXPECT_EQ(triangle.LiesWithinPlane(R3Plane(0, 0, 1, 5e-7)), 1);
  EXPECT_EQ(triangle.LiesWithinPlane(R3Plane(0, 0, 1, 2e-6)), 0);
  EXPECT_EQ(triangle.SignedDistanceToPlane(R3Plane(0, 0, 1, 3)), 3);
  EXPECT_EQ(triangle.SignedDistanceToPlane(R3Plane(1, 0, 0, -2)), -1);
  EXPECT_EQ(triangle.SignedDistanceToPlane(R3Plane(1, 0, 0, -0.5)), 0);
}

TEST_F(R3TriangleTest, Enclosure)
{
  EXPECT_EQ(triangle.EnclosesPoint(R3Point(0.2, 0.2, 0)), 1);
  EXPECT_EQ(triangle.IntersectPoint(R3Point(0.7, 0.7, 0)), 0);
  EXPECT_EQ(triangle.EnclosesSegment(R3LineSegment(R3Point(0.1, 0.1, 0), R3Point(0.5, 0.5, 0))), 1);
  EXPECT_EQ(triangle.EnclosesSphere(R3Sphere(R3Point(0.2, 0.2, 0), 0)), 1);
  EXPECT_EQ(triangle.EnclosesSphere(R3Sphere(R3Point(0.2, 0.2, 0), 0.1)), 0);
  EXPECT_EQ(triangle.EnclosesBox(R3Box(0.1, 0.1, 0, 0.3, 0.3, 0)), 1);
  EXPECT_EQ(triangle.EnclosesBox(R3Box(0.1, 0.1, 0, 0.3, 0.3, 0.1)), 0);
  EXPECT_EQ(triangle.EnclosesHalfspace(R3Halfspace(0, 0, 1, 0)), 0);
  EXPECT_EQ(triangle.EnclosesLine(R3DirectedLine(R3Point(0, 0, 0), R3Vector(1, 0, 0))), 0);
}

TEST_F(R3TriangleTest, FlipMirrorAndTransform)
{
  triangle.FlipSide();
  EXPECT_EQ(triangle.vertex[0], &v2);
  EXPECT_EQ(triangle.plane.c, -1);

  R3Triangle fresh(&v0, &v1, &v2);
  v0.normal = v1.normal = v2.normal = R3Vector(0, 0, 1);
  fresh.MirrorAcrossPlane(R3Plane(0, 0, 1, -1));  // z = 1
  EXPECT_EQ(v1.position.z, 2);
  EXPECT_EQ(v1.normal.z, -1);
  EXPECT_EQ(fresh.vertex[0], &v2);
  // The image faces back towards the mirror, as the reflected normals do.
  EXPECT_EQ(fresh.plane.c, -1);
  EXPECT_EQ(fresh.plane.d, 2);

  R3TriangleVertex a(R3Point(0, 0, 0), R3Vector(1, 1, 0)), b(R3Point(1, 0, 0)), c(R3Point(0, 1, 0));
  R3Triangle moved(&a, &b, &c);
  moved.ApplyTransformation(R3Affine(R3Matrix(4, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 0, 0, 0, 1)));
  EXPECT_EQ(b.position.x, 4);
  EXPECT_EQ(moved.box.max.z, 1);
  EXPECT_EQ(moved.SurfaceArea(), 4);
  EXPECT_EQ(a.normal.x, 0.25);  // as a normal: the transposed inverse
  EXPECT_EQ(a.normal.y, 0.5);

  moved.SetMark(7);
  EXPECT_EQ(moved.mark, 7);
  R3TriangleVertex *vertices[3] = {&v0, &v1, &v2};
  moved.SetVertexArray(vertices);
  EXPECT_EQ(moved.vertex[2], &v2);
  EXPECT_EQ(moved.plane.d, -2);  // refreshed from the new vertices
}
