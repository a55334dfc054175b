/*
 * Checks how affine transformations compose, invert, carry normals and drive the drawing's matrix
 * stack. The matrix is paired with flag bits for a cached inverse and for mirroring, and the tests
 * follow those bits through composition and Reset. Small builders supply scales, translations and
 * a reflection with easily predicted products. The drawing tests also depend on the front-face
 * winding, which is state shared outside the transformation.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <mora/R3Affine.h>

#include "ConsoleReports.h"
#include "GeometryTestSupport.h"

using namespace mora;

namespace {

// The warnings printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

R3Affine Scale(double a, double b, double c)
{
  return R3Affine(R3Matrix(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, 1));
}

// The offset sits in the fourth column, so points are treated as column vectors.
R3Affine Translation(double x, double y, double z)
{
  return R3Affine(R3Matrix(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1));
}

R3Affine Mirror()
{
  R3Affine mirror = Scale(-1, 1, 1);
  mirror.flags |= R3Affine::MIRROR_FLAG;  // only composition sets it otherwise
  return mirror;
}

}  // namespace

TEST(R3Affine, QueriesOfTheTwoClasses)
{
  R3Affine a = Scale(2, 2, 2);
  const R3Transformation &t = a;
  EXPECT_TRUE(t.IsAffine());
  EXPECT_FALSE(t.IsMirror());
  EXPECT_FALSE(t.IsProjection());
  EXPECT_TRUE(t.IsIsotropic());
  EXPECT_FALSE(Scale(2, 1, 2).IsIsotropic());
  // Neither building from a matrix nor the queries above set a flag.
  EXPECT_EQ(a.flags, 0u);
}

TEST(R3Affine, ScaleFactorUsesTheLiteralDiagonal)
{
  // These digits are 1/sqrt(3) rounded up, so the vector is slightly longer than 1 and the factor
  // comes out about 3e-9 above 2. The test pins that exact result.
  R3Vector diagonal(0.57735027, 0.57735027, 0.57735027);
  EXPECT_EQ(Scale(2, 2, 2).ScaleFactor(), (diagonal * 2).Length());
  EXPECT_NE(Scale(2, 2, 2).ScaleFactor(), 2.0);
  EXPECT_NEAR(Scale(2, 2, 2).ScaleFactor(), 2.0, 1e-7);
}

TEST(R3Affine, ComposeWithMultipliesOnTheRight)
{
  R3Affine a = Translation(1, 0, 0);
  a.ComposeWith(Scale(2, 2, 2));
  R3Point p(1, 0, 0);
  a.TransformPoint(p);
  EXPECT_EQ(p.x, 3);  // scaled first, then translated

  R3Affine b = Translation(1, 0, 0);
  // Composing the other way round would scale the offset too and give m[0][3] = 2.
  Scale(2, 2, 2).Apply(b);  // b.ComposeWith(scale)
  EXPECT_EQ(b.matrix.m[0][0], 2);
  EXPECT_EQ(b.matrix.m[0][3], 1);

  R3Affine c = Scale(2, 2, 2);
  c.ComposeWithInverse(Scale(2, 2, 2));
  for (int i = 0; i < 4; i++) EXPECT_EQ(c.matrix.m[i][i], 1);

  R3Affine d = Scale(4, 4, 4);
  // Multiplies d on the right by the inverse: 4 times 1/2 is 2.
  Scale(2, 2, 2).InverseApply(d);
  EXPECT_EQ(d.matrix.m[1][1], 2);
}

TEST(R3Affine, InverseIsCachedAndClearedByChanges)
{
  R3Affine a = Translation(1, 2, 3);
  EXPECT_FALSE(a.flags & R3Affine::INVERSE_VALID_FLAG);
  R3Point p(0, 0, 0);
  a.InverseTransformPoint(p);
  EXPECT_EQ(p.x, -1);
  EXPECT_EQ(p.z, -3);
  // The first inverse query computes the inverse and marks it valid for later ones.
  EXPECT_TRUE(a.flags & R3Affine::INVERSE_VALID_FLAG);
  a.ComposeWith(Scale(2, 2, 2));
  EXPECT_FALSE(a.flags & R3Affine::INVERSE_VALID_FLAG);
  R3Point q(1, 2, 3);
  a.InverseTransformPoint(q);
  EXPECT_EQ(q.x, 0);
  // The translation does not touch vectors. The point above would reach x = 0 with the old inverse
  // too, but 4 becoming 2 here needs the inverse of the new product.
  R3Vector v(2, 4, 6);
  a.InverseTransformVector(v);
  EXPECT_EQ(v.y, 2);
  a.Reset(Scale(3, 3, 3));
  EXPECT_FALSE(a.flags & R3Affine::INVERSE_VALID_FLAG);
  EXPECT_EQ(a.matrix.m[0][3], 0);
  EXPECT_EQ(a.matrix.m[2][2], 3);
}

TEST(R3Affine, SingularInverseWarnsAndKeepsTheMatrix)
{
  R3Affine a = Scale(1, 0, 1);
  testing::internal::CaptureStderr();
  errno = 0;
  R3Point p(1, 1, 1);
  a.InverseTransformPoint(p, &printed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MORA WARNING\nUnable to invert matrix with zero determinant\n");
  EXPECT_EQ(p.y, 0);  // the "inverse" is the matrix itself
  // A failed inversion is cached like a successful one.
  EXPECT_TRUE(a.flags & R3Affine::INVERSE_VALID_FLAG);
}

TEST(R3Affine, NormalsGoWithTheTransposedInverse)
{
  R3Affine a = Scale(2, 1, 1);
  R3Vector n(1, 1, 0);
  a.TransformNormal(n);
  // The inverse transpose halves x, where the matrix itself would double it. This keeps normals
  // perpendicular to a stretched surface.
  EXPECT_EQ(n.x, 0.5);
  EXPECT_EQ(n.y, 1);  // not renormalised
  R3Affine skew(R3Matrix(1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  R3Vector m(1, 0, 0);
  skew.InverseTransformNormal(m);  // transpose of the matrix
  // The matrix adds y to x; its transpose sends (1, 0, 0) to the first row, (1, 1, 0).
  EXPECT_EQ(m.x, 1);
  EXPECT_EQ(m.y, 1);
}

TEST(R3Affine, CompositionWithAMirrorTogglesTheMirrorBit)
{
  R3Affine a = Translation(1, 0, 0);
  a.ComposeWith(Mirror());
  EXPECT_TRUE(a.IsMirror());
  // Two reflections cancel, so composing with a mirror or its inverse flips the bit. A plain scale
  // leaves it alone, and Reset copies it.
  a.ComposeWithInverse(Mirror());
  EXPECT_FALSE(a.IsMirror());
  a.ComposeWith(Scale(2, 2, 2));
  EXPECT_FALSE(a.IsMirror());
  a.Reset(Mirror());
  EXPECT_TRUE(a.IsMirror());
}

TEST(R3Affine, GLOperationsGoThroughTheDrawingAndFlipTheWindingForMirrors)
{
  InstalledRecordingDrawing installed;
  std::vector<std::string> &calls = installed.drawing.calls;
  // The expectations below assume counter-clockwise front faces at the start, so the test stops
  // here if that does not hold.
  ASSERT_FALSE(FrontFacesClockwise());
  R3Affine plain = Translation(1, 2, 3);
  plain.LoadIntoGL();
  EXPECT_EQ(installed.drawing.lastMatrix.m[1][3], 2);
  plain.PushIntoGL();
  plain.PopFromGL();
  EXPECT_EQ(calls, (std::vector<std::string>{"load", "push", "multiply", "pop"}));
  calls.clear();

  R3Affine mirror = Mirror();
  mirror.PushIntoGL();
  EXPECT_TRUE(FrontFacesClockwise());
  mirror.PopFromGL();
  EXPECT_FALSE(FrontFacesClockwise());
  // Load turns the winding clockwise and the multiply by a second mirror turns it back, so the
  // test ends with the winding it began with.
  mirror.LoadIntoGL();
  mirror.MultiplyIntoGL();
  EXPECT_EQ(calls, (std::vector<std::string>{"push", "multiply", "front cw", "pop", "front ccw", "load", "front cw",
                                             "multiply", "front ccw"}));
}

TEST(R3AffineDeathTest, GLOperationsWithoutADrawingAreFatal)
{
  // No recorder is installed in this test, so the first drawing call must end the program.
  EXPECT_FATAL(Translation(1, 0, 0).LoadIntoGL(), "Drawing is not available in this program");
  EXPECT_FATAL(Translation(1, 0, 0).PopFromGL(), "Drawing is not available in this program");
}

TEST(R3Affine, IdentityAffine)
{
  const R3Affine &identity = IdentityAffine();
  EXPECT_EQ(identity.flags, 0u);
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) EXPECT_EQ(identity.matrix.m[i][j], i == j ? 1 : 0);
  }
}
