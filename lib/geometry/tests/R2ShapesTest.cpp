/*
 * Checks the plane shapes and the unit circle table against hand-worked values. Arcs must bring
 * their angles into one turn, boxes and circles must survive a transformation, and Render must
 * reach whatever drawing is currently installed. Warnings go through one shared reporter to
 * stderr, so those tests capture the stream around the call and compare the whole text.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <mora/R2Arc.h>
#include <mora/R2Box.h>
#include <mora/R3Affine.h>
#include <mora/UnitCircle.h>

#include "ConsoleReports.h"
#include "GeometryTestSupport.h"

using namespace mora;

namespace {

// The warnings printed as the programs print them.
ConsoleReports printed;

}  // namespace

TEST(R2Arc, ConstructionNormalisesTheAngles)
{
  // The start is moved into [0, 2 pi) and the stop into the one turn beginning at it. From -pi/2
  // to pi/2 the start becomes 3 pi/2, and the stop gains a turn to 5 pi/2 so as not to fall below
  // it. A stop exactly three turns past the start lands on the start, leaving a zero span.
  struct Case {
    double start, stop, storedStart, storedStop;
  } cases[] = {
    {-R3_PI / 2, R3_PI / 2, 3 * R3_PI / 2, 5 * R3_PI / 2},
    {0, 1, 0, 1},
    {7, 7.5, 7 - R3_TWO_PI, 7.5 - R3_TWO_PI},
    {1, 0.5, 1, 0.5 + R3_TWO_PI},
    {1, 1 + 3 * R3_TWO_PI, 1, 1},
    {R3_TWO_PI, R3_TWO_PI, 0, 0},
  };
  for (const Case &c : cases) {
    R2Arc arc(R2Point(0, 0), 1, c.start, c.stop);
    EXPECT_NEAR(arc.startAngle, c.storedStart, 1e-12) << c.start << " " << c.stop;
    EXPECT_NEAR(arc.stopAngle, c.storedStop, 1e-12) << c.start << " " << c.stop;
    EXPECT_GE(arc.startAngle, 0);
    EXPECT_LT(arc.startAngle, R3_TWO_PI);
    EXPECT_GE(arc.stopAngle, arc.startAngle);
    EXPECT_LT(arc.stopAngle, arc.startAngle + R3_TWO_PI);
  }
}

TEST(R2Arc, HugeAndInfiniteAnglesEndTheNormalisation)
{
  // Subtracting 2 pi one turn at a time would never finish for these.
  R2Arc huge(R2Point(0, 0), 1, 1e20, 1e20 + 1e5);
  EXPECT_GE(huge.startAngle, 0);
  EXPECT_LT(huge.startAngle, R3_TWO_PI);
  EXPECT_GE(huge.stopAngle, huge.startAngle);
  EXPECT_LT(huge.stopAngle, huge.startAngle + R3_TWO_PI);
  R2Arc reversed(R2Point(0, 0), 1, -3e12, 4e12);
  EXPECT_GE(reversed.startAngle, 0);
  EXPECT_LT(reversed.startAngle, R3_TWO_PI);
  EXPECT_GE(reversed.stopAngle, reversed.startAngle);
  EXPECT_LT(reversed.stopAngle, reversed.startAngle + R3_TWO_PI);
  // Infinity has no remainder modulo a turn, so the start becomes NaN instead of looping.
  R2Arc infinite(R2Point(0, 0), 1, INFINITY, -INFINITY);
  EXPECT_TRUE(std::isnan(infinite.startAngle));
}

TEST(R2Box, EmptyBoxCornersAndTransformation)
{
  R2Box empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.min.x, 1e6);
  EXPECT_EQ(empty.max.y, -1e6);
  R2Box box(R2Point(1, 2), R2Point(3, 4));
  // Bit 1 of the quadrant selects max x and bit 0 selects max y, so 2 is (3, 2).
  EXPECT_EQ(box.CornerByQuadrant(2).x, 3);
  EXPECT_EQ(box.CornerByQuadrant(2).y, 2);
  EXPECT_EQ(box.CornerByQuadrant(1).y, 4);
  R3Matrix rotation;
  rotation.RotateAboutAxis(R3Vector(0, 0, 1), R3_PI / 2);
  box.ApplyTransformation(R3Affine(rotation));
  // A quarter turn maps (x, y) to (-y, x), so y from 2 to 4 becomes x from -4 to -2.
  EXPECT_NEAR(box.min.x, -4, 1e-12);
  EXPECT_NEAR(box.max.x, -2, 1e-12);
  EXPECT_NEAR(box.min.y, 1, 1e-12);
  // The empty box's corners span +-1e6: transformed it stays empty.
  empty.ApplyTransformation(R3Affine(rotation));
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.min.x, 1e6);
  EXPECT_EQ(empty.max.y, -1e6);
}

TEST(R2Circle, Transformation)
{
  R2Circle circle(R2Point(1, 0), 1);
  testing::internal::CaptureStderr();
  circle.ApplyTransformation(R3Affine(R3Matrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1)), &printed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(circle.center.x, 2);
  // The expected radius carries a rounded square root of two, which puts it about 5e-8 below 2.
  EXPECT_DOUBLE_EQ(circle.radius, 2 * std::sqrt(2.0) / 1.4142136);
  testing::internal::CaptureStderr();
  // Clears any value left by earlier calls before the warning is printed.
  errno = 0;
  circle.ApplyTransformation(R3Affine(R3Matrix(1, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)), &printed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MORA WARNING\nCircle transformed by anisotropic transformation\n");
}

TEST(R2Shapes, RenderGoesToTheInstalledDrawing)
{
  // Render takes no drawing argument, so the recorder has to be installed before the shapes are
  // drawn.
  InstalledRecordingDrawing installed;
  R2Box(R2Point(0, 0), R2Point(1, 1)).Render(0x002);
  R2Circle(R2Point(0, 0), 1).Render(0x001);
  R2Arc(R2Point(0, 0), 1, 0, 1).Render(0x001);
  EXPECT_EQ(installed.drawing.calls, (std::vector<std::string>{"box2 2", "circle2 1", "arc2 1"}));
}

TEST(R2ShapesDeathTest, FatalPaths)
{
  R2Box box(R2Point(0, 0), R2Point(1, 1));
  // Valid quadrants are 0 to 3; these are the nearest values on either side.
  EXPECT_FATAL(box.CornerByQuadrant(4), "Invalid quadrant for box corner");
  EXPECT_FATAL(box.CornerByQuadrant(-1), "Invalid quadrant for box corner");
  R2Arc arc(R2Point(0, 0), 1, 0, 1);
  EXPECT_FATAL(arc.ApplyTransformation(IdentityAffine()), "Not implemented");
}

TEST(UnitCircle, ThirtyTwoPointsCounterClockwiseFromAngleZero)
{
  EXPECT_EQ(UnitCirclePoint(0).x, 1);
  EXPECT_EQ(UnitCirclePoint(0).y, 0);
  EXPECT_NEAR(UnitCirclePoint(8).x, 0, 1e-15);
  EXPECT_NEAR(UnitCirclePoint(8).y, 1, 1e-15);
  EXPECT_NEAR(UnitCirclePoint(16).x, -1, 1e-15);
  // Texture coordinates map the circle from [-1, 1] to [0, 1], so the point (1, 0) becomes (1,
  // 0.5).
  EXPECT_NEAR(UnitCircleTexCoord(8).y, 1, 1e-15);
  EXPECT_EQ(UnitCircleTexCoord(0).x, 1);
  EXPECT_EQ(UnitCircleTexCoord(0).y, 0.5);
}
