/*
 * Pins down what the shape base class answers when a subclass overrides nothing, and how calls
 * travel from a shape to the drawing or to another shape. Property queries have quiet defaults,
 * while geometric queries and rendering end the program with a message. BareShape exposes those
 * defaults, and the concrete shapes show which queries remain unprovided. Rendering is observed
 * through a recording drawing that has to be installed before the first Render call.
 */
#include <gtest/gtest.h>

#include <functional>

#include <mora/R3Affine.h>
#include <mora/R3Box.h>
#include <mora/R3Cylinder.h>
#include <mora/R3Sphere.h>
#include <mora/R3Triangle.h>

#include "GeometryTestSupport.h"

using namespace mora;

namespace {

// A shape that overrides nothing.
class BareShape : public R3Shape {};

}  // namespace

TEST(R3Shape, Defaults)
{
  BareShape shape;
  EXPECT_FALSE(shape.DegeneratesToPoint());
  EXPECT_FALSE(shape.IsStraightLine());
  EXPECT_FALSE(shape.DegeneratesToLine());
  EXPECT_FALSE(shape.IsFlatPatch());
  EXPECT_FALSE(shape.LiesInPlane());
  EXPECT_FALSE(shape.IsVolumetric());
  EXPECT_FALSE(shape.IsConvexShape());
  // The numeric defaults are zeros, so code that sums areas or facets over mixed shapes gets no
  // signal that a shape never supplied them.
  EXPECT_EQ(shape.FacetRange().low, 0);
  EXPECT_EQ(shape.FacetRange().high, 0);
  EXPECT_EQ(shape.PerimeterLength(), 0);
  EXPECT_EQ(shape.SurfaceArea(), 0);
  EXPECT_EQ(shape.EnclosedVolume(), 0);
  EXPECT_STREQ(shape.TypeName(), "R3Shape");
  // The addresses are compared: a class without its own record shares the one of the base.
  EXPECT_EQ(&shape.TypeRecord(), &R3ShapeClassRecord);
  InstalledRecordingDrawing installed;
  shape.RenderOutline(R3_SURFACES_DRAW_FLAG);  // no outline asked: nothing drawn, no fatal
  EXPECT_TRUE(installed.drawing.calls.empty());
}

TEST(R3Shape, ClassRecordsAreNumberedInCreationOrder)
{
  // The two arrays are parallel and their order is the expected numbering, so id 1 belongs to the
  // box and id 6 to the triangle. Inserting a shape in the middle shifts each id after it.
  const R3Shape *shapes[] = {new R3Box(), new R3Sphere(), new R3Cylinder(), new BareShape(), new R3Circle(),
                             new R3Triangle()};
  // BareShape has no type name of its own, which is why the fourth entry reads R3Shape.
  const char *names[] = {"R3Box", "R3Sphere", "R3Cylinder", "R3Shape", "R3Circle", "R3Triangle"};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(shapes[i]->TypeId(), i + 1);
    EXPECT_STREQ(shapes[i]->TypeName(), names[i]);
    EXPECT_EQ(shapes[i]->TypeRecord().id, i + 1);
    // Deleting through the base pointer relies on a virtual destructor in R3Shape.
    delete shapes[i];
  }
}

TEST(R3Shape, RenderGoesToTheInstalledDrawing)
{
  InstalledRecordingDrawing installed;
  R3Box box(0, 0, 0, 1, 1, 1);
  R3Sphere sphere(R3Point(0, 0, 0), 1);
  R3Cylinder cylinder(R3Point(0, 0, 0), R3Point(0, 0, 1), 1);
  R3Circle circle(R3Point(0, 0, 0), 1, R3Vector(0, 0, 1));
  // The triangle is given the addresses of these vertices, so they are declared before it and
  // outlive it.
  R3TriangleVertex v0(R3Point(0, 0, 0)), v1(R3Point(1, 0, 0)), v2(R3Point(0, 1, 0));
  R3Triangle triangle(&v0, &v1, &v2);
  // The recorder writes flags in decimal: 0x332 is 3 * 256 + 3 * 16 + 2 = 818, and 0x012 is 18.
  // Render hands the flags on unchanged.
  box.Render(0x332);
  sphere.Render(0x002);
  cylinder.Render(0x001);
  circle.Render(0x012);
  triangle.Render(0x332);
  // RenderOutline reduces the flags to the outline bit, so 0x003 is recorded as 1.
  box.RenderOutline(0x003);  // only the outline
  // Without the outline bit nothing reaches the drawing, which is why seven calls leave six
  // records.
  sphere.RenderOutline(0x002);
  EXPECT_EQ(installed.drawing.calls, (std::vector<std::string>{"box 818", "sphere 2", "cylinder 1", "circle 18",
                                                               "triangle 818", "box 1"}));
}

// No recording drawing is installed in this test; adding one would stop these calls from being
// fatal.
TEST(R3ShapeDeathTest, RenderWithoutADrawingIsFatal)
{
  EXPECT_FATAL(R3Box(0, 0, 0, 1, 1, 1).Render(0x002), "Drawing is not available in this program");
  EXPECT_FATAL(R3Sphere(R3Point(0, 0, 0), 1).RenderOutline(0x001), "Drawing is not available in this program");
}

TEST(R3ShapeDeathTest, DefaultsOfSlots13To17SayNotImplementedCapitalised)
{
  BareShape shape;
  EXPECT_FATAL(shape.BoundingShape(), "Not Implemented");
  EXPECT_FATAL(shape.BoundingBox(), "Not Implemented");
  EXPECT_FATAL(shape.CenterPoint(), "Not Implemented");
  EXPECT_FATAL(shape.ApplyTransformation(IdentityAffine()), "Not Implemented");
  EXPECT_FATAL(shape.Render(0x002), "Not Implemented");
  // The outline bit is set here, so the call gets past the early return that a surfaces-only
  // request takes.
  EXPECT_FATAL(shape.RenderOutline(0x001), "Not Implemented");
}

TEST(R3ShapeDeathTest, DefaultsOfTheTestSlotsSayNotImplemented)
{
  BareShape shape;
  R3Box box(0, 0, 0, 1, 1, 1);
  R3Sphere sphere(R3Point(0, 0, 0), 1);
  R3Halfspace halfspace(0, 0, 1, 0);
  R3Plane plane(0, 0, 1, 0);
  R3LineSegment segment(R3Point(0, 0, 0), R3Point(1, 0, 0));
  // One directed line serves both the ray and the line queries; the method called decides whether
  // it is bounded at its start.
  R3DirectedLine line(R3Point(0, 0, 0), R3Vector(1, 0, 0));
  R3Point point(0, 0, 0);
  // Each call is wrapped so that it runs inside the fatal check and not while the list is built.
  // The lambdas capture the locals by reference, so the list must not outlive this function. The
  // order of the entries gives the slot numbers in the failure text.
  std::vector<std::function<void()>> slots = {
    [&] { shape.DistanceToShape(box); },      [&] { shape.DistanceToSphere(sphere); },
    [&] { shape.DistanceToBox(box); },        [&] { shape.DistanceToHalfspace(halfspace); },
    [&] { shape.DistanceToPlane(plane); },    [&] { shape.DistanceToSegment(segment); },
    [&] { shape.DistanceToRay(line); },       [&] { shape.DistanceToLine(line); },
    [&] { shape.DistanceToPoint(point); },    [&] { shape.SignedDistanceToPlane(plane); },
    [&] { shape.EnclosesShape(box); },        [&] { shape.EnclosesSphere(sphere); },
    [&] { shape.EnclosesBox(box); },          [&] { shape.EnclosesHalfspace(halfspace); },
    [&] { shape.EnclosesPlane(plane); },      [&] { shape.EnclosesSegment(segment); },
    [&] { shape.EnclosesRay(line); },         [&] { shape.EnclosesLine(line); },
    [&] { shape.EnclosesPoint(point); },      [&] { shape.LiesWithinShape(box); },
    [&] { shape.LiesWithinSphere(sphere); },  [&] { shape.LiesWithinBox(box); },
    [&] { shape.LiesWithinHalfspace(halfspace); }, [&] { shape.LiesWithinPlane(plane); },
    [&] { shape.LiesWithinSegment(segment); }, [&] { shape.LiesWithinRay(line); },
    [&] { shape.LiesWithinLine(line); },      [&] { shape.LiesWithinPoint(point); },
    [&] { shape.IntersectShape(box); },       [&] { shape.IntersectSphere(sphere); },
    [&] { shape.IntersectBox(box); },         [&] { shape.IntersectHalfspace(halfspace); },
    [&] { shape.IntersectPlane(plane); },     [&] { shape.IntersectSegment(segment); },
    [&] { shape.IntersectRay(line); },        [&] { shape.IntersectLine(line); },
    [&] { shape.IntersectPoint(point); },
  };
  // Stops the test if an entry is added or lost, since the reported numbers would then be wrong.
  ASSERT_EQ(slots.size(), 37u);
  // Numbering starts at 22, so index 0 is slot 22 and index 36 is slot 58.
  for (size_t i = 0; i < slots.size(); i++) EXPECT_FATAL(slots[i](), "Not implemented") << "slot " << 22 + i;
}

TEST(R3ShapeDeathTest, SlotsAClassDoesNotProvideSayNotImplemented)
{
  R3Box box(0, 0, 0, 1, 1, 1);
  R3Cylinder cylinder(R3Point(0, 0, 0), R3Point(0, 0, 1), 1);
  R3Circle circle(R3Point(0, 0, 0), 1, R3Vector(0, 0, 1));
  R3TriangleVertex v0(R3Point(0, 0, 0)), v1(R3Point(1, 0, 0)), v2(R3Point(0, 1, 0));
  R3Triangle triangle(&v0, &v1, &v2);
  R3DirectedLine line(R3Point(0, 0, 0), R3Vector(1, 0, 0));
  // Concrete shapes inherit the fatal default for a pairing they do not supply, so callers cannot
  // assume that each shape answers each query.
  EXPECT_FATAL(box.DistanceToHalfspace(R3Halfspace(0, 0, 1, 0)), "Not implemented");
  EXPECT_FATAL(box.DistanceToLine(line), "Not implemented");
  EXPECT_FATAL(cylinder.DistanceToPoint(R3Point(0, 0, 0)), "Not implemented");
  EXPECT_FATAL(circle.EnclosesPoint(R3Point(0, 0, 0)), "Not implemented");
  EXPECT_FATAL(triangle.EnclosesShape(box), "Not implemented");
  // Double dispatch lands on the argument's missing slot.
  EXPECT_FATAL(box.DistanceToShape(triangle), "Not implemented");
}
