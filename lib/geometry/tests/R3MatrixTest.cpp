/*
 * Checks the 4x4 matrix against hand-worked values: the determinant limit for inversion, products
 * with points and vectors, the order in which transformations compose, and the isotropy test.
 * Diagonal builds inputs whose determinant is known in advance, and ExpectEqual compares entry by
 * entry, exactly unless a tolerance is given. Warnings go through the shared printed object and
 * are read back from captured stderr.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include <mora/R3Matrix.h>

#include "ConsoleReports.h"

using namespace mora;

namespace {

// The warnings printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// The last diagonal entry is 1, so the determinant is a * b * c.
R3Matrix Diagonal(double a, double b, double c)
{
  return R3Matrix(a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, 1);
}

void ExpectEqual(const R3Matrix &a, const R3Matrix &b, double tolerance = 0)
{
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
  }
}

}  // namespace

TEST(R3Matrix, InversionRefusesDeterminantsWithin1e8)
{
  // The limit itself is refused: 1e-8 does not invert while 2e-8 does, and the sign plays no part.
  struct Case {
    double det;
    bool inverts;
  } cases[] = {{5e-9, false}, {-5e-9, false}, {1e-8, false}, {0, false}, {2e-8, true}, {-2e-8, true}};
  for (const Case &c : cases) {
    R3Matrix m = Diagonal(c.det, 1, 1);
    EXPECT_DOUBLE_EQ(m.Determinant(), c.det);
    testing::internal::CaptureStderr();
    errno = 0;
    m.Invert(&printed);
    std::string err = testing::internal::GetCapturedStderr();
    if (c.inverts) {
      EXPECT_EQ(err, "");
      EXPECT_DOUBLE_EQ(m.m[0][0], 1 / c.det);
    } else {
      EXPECT_EQ(err, "MORA WARNING\nUnable to invert matrix with zero determinant\n");
      // A refused inversion must leave the entries as they were.
      ExpectEqual(m, Diagonal(c.det, 1, 1));
    }
  }
}

TEST(R3Matrix, InverseOfAGeneralMatrix)
{
  R3Matrix m(2, 1, 0, 3,
             0, 1, 4, -1,
             1, 0, 1, 2,
             0, 0, 0, 1);
  EXPECT_DOUBLE_EQ(m.Determinant(), 6);
  ExpectEqual(m * m.Inverse(), R3_IDENTITY_MATRIX, 1e-15);
  ExpectEqual(m.Inverse() * m, R3_IDENTITY_MATRIX, 1e-15);
  // The bottom row is 1 1 1 0, so this inverse cannot lean on an affine last row.
  R3Matrix full(1, 2, 3, 4, 0, 1, 0, 2, 3, 0, 1, 1, 1, 1, 1, 0);
  ExpectEqual(full * full.Inverse(), R3_IDENTITY_MATRIX, 1e-14);
}

TEST(R3Matrix, ActsOnColumnVectors)
{
  R3Matrix m(0, -1, 0, 5,
             1, 0, 0, 6,
             0, 0, 1, 7,
             0, 0, 0, 1);
  R3Point p = m * R3Point(1, 0, 0);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 7);
  EXPECT_EQ(p.z, 7);
  R3Vector v = m * R3Vector(1, 0, 0);  // no translation for vectors
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 1);
  double columnMajor[16];
  // Entry (row, column) lands at 4 * column + row, so the x translation in row 0 of column 3 is at
  // index 12.
  m.CopyColumnMajor(columnMajor);
  EXPECT_EQ(columnMajor[12], 5);
  EXPECT_EQ(columnMajor[1], 1);
}

TEST(R3Matrix, TranslateAndRotatePostMultiply)
{
  R3Matrix m;
  m.RotateAboutAxis(R3Vector(0, 0, 1), R3_PI / 2);
  // The origin moves to (1, 0, 0) and then turns to (0, 1, 0); the opposite order would leave it
  // at (1, 0, 0).
  m.Translate(R3Vector(1, 0, 0));
  // The translation happens first, in the rotated frame.
  EXPECT_TRUE(ApproximatelyEqual(m * R3Point(0, 0, 0), R3Point(0, 1, 0)));
}

TEST(R3Matrix, AlignZTo)
{
  R3Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1);
  R3Matrix same = m;
  same.AlignZTo(R3Vector(0, 0, 1));
  ExpectEqual(same, m);

  // Angle pi with a zero axis: the point reflection.
  R3Matrix flipped;
  flipped.AlignZTo(R3Vector(0, 0, -1));
  ExpectEqual(flipped, Diagonal(-1, -1, -1));

  R3Matrix turned;
  // The target has length 3, yet the turned z axis must come out with length 1.
  turned.AlignZTo(R3Vector(0, 3, 0));
  EXPECT_TRUE(ApproximatelyEqual(turned * R3Vector(0, 0, 1), R3Vector(0, 1, 0)));
}

TEST(R3Matrix, IsIsotropicIsExact)
{
  EXPECT_TRUE(Diagonal(2, 2, 2).IsIsotropic());
  // A mirrored axis still counts as isotropic, since only the size of the scale matters.
  EXPECT_TRUE(Diagonal(-2, 2, 2).IsIsotropic());
  EXPECT_FALSE(Diagonal(2, 2, 2 + 1e-12).IsIsotropic());
  EXPECT_TRUE(R3_IDENTITY_MATRIX.IsIsotropic());
}
