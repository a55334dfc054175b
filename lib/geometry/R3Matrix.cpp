/*
 * Implements 4x4 matrix arithmetic for points and vectors, with in-place edits that post-multiply,
 * so the newest edit acts first on a point. Rotation and alignment go through the general product,
 * while translation updates just the column it affects. Inversion divides signed 3x3 minors by the
 * determinant and gives up when that is close to zero.
 */
#include <mora/R3Matrix.h>

#include <mora/Report.h>

namespace mora {

namespace {

double Det3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The determinant of the 3x3 minor without the given row and column.
double Minor(const R3Matrix &a, int row, int column)
{
  double v[9];
  int k = 0;
  for (int i = 0; i < 4; i++) {
    if (i == row) continue;
    for (int j = 0; j < 4; j++) {
      if (j != column) v[k++] = a.m[i][j];
    }
  }
  return Det3(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

}  // namespace

R3Matrix operator*(const R3Matrix &a, const R3Matrix &b)
{
  // The sums go into a separate matrix, so a caller may assign the result back to an operand.
  R3Matrix r;
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      double sum = 0;
      for (int k = 0; k < 4; k++) sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  }
  return r;
}

R3Point operator*(const R3Matrix &a, const R3Point &p)
{
  // The bottom row is not used and there is no division by w, so this suits affine matrices.
  return R3Point(a.m[0][0] * p.x + a.m[0][1] * p.y + a.m[0][2] * p.z + a.m[0][3],
                 a.m[1][0] * p.x + a.m[1][1] * p.y + a.m[1][2] * p.z + a.m[1][3],
                 a.m[2][0] * p.x + a.m[2][1] * p.y + a.m[2][2] * p.z + a.m[2][3]);
}

R3Vector operator*(const R3Matrix &a, const R3Vector &v)
{
  return R3Vector(a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
                  a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
                  a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z);
}

R3Matrix RotationMatrix(const R3Vector &axis, double angle)
{
  double a = axis.x, b = axis.y, c = axis.z;
  // Rodrigues' formula, which expects a unit axis. For +z and 90 degrees, u is 0 and w and t are
  // 1, so +x turns to +y.
  double u = std::cos(angle), w = std::sin(angle), t = 1 - u;
  return R3Matrix(u + a * a * t, a * b * t - c * w, a * c * t + b * w, 0,
                  a * b * t + c * w, u + b * b * t, b * c * t - a * w, 0,
                  a * c * t - b * w, b * c * t + a * w, u + c * c * t, 0,
                  0, 0, 0, 1);
}

void R3Matrix::Translate(const R3Vector &t)
{
  // Columns 0 to 2 are read and column 3 is written, so no copy is needed. Row 3 is left alone,
  // which agrees with the full product when it is (0, 0, 0, 1).
  for (int i = 0; i < 3; i++) m[i][3] += m[i][0] * t.x + m[i][1] * t.y + m[i][2] * t.z;
}

void R3Matrix::RotateAboutAxis(const R3Vector &axis, double angle)
{
  *this = *this * RotationMatrix(axis, angle);
}

void R3Matrix::AlignZTo(const R3Vector &v)
{
  // For v along +z the angle and the axis are both zero, and the rotation comes out as the
  // identity.
  double angle = AngleBetween(R3_POSITIVE_Z, v);
  R3Vector axis = R3_POSITIVE_Z.Cross(v);
  axis.Normalize();
  RotateAboutAxis(axis, angle);
}

double R3Matrix::Determinant() const
{
  // 2x2 minors of rows 2 and 3, then the 3x3 minors of rows 1 to 3.
  double s01 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
  double s02 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
  double s03 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
  double s12 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
  double s13 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
  double s23 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
  // Each 2x2 minor serves two of these four cofactors, which is why they are computed beforehand.
  double c0 = m[1][1] * s23 - m[1][2] * s13 + m[1][3] * s12;
  double c1 = m[1][0] * s23 - m[1][2] * s03 + m[1][3] * s02;
  double c2 = m[1][0] * s13 - m[1][1] * s03 + m[1][3] * s01;
  double c3 = m[1][0] * s12 - m[1][1] * s02 + m[1][2] * s01;
  return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

void R3Matrix::Invert(ReportSink *warnings)
{
  double det = Determinant();
  if (det >= -R3_DETERMINANT_EPSILON && det <= R3_DETERMINANT_EPSILON) {
    if (warnings) ReportWarning(*warnings, "Unable to invert matrix with zero determinant");
    return;
  }
  // The adjugate (cofactor of the transposed position) over the determinant.
  R3Matrix inverse;
  // The minors read the original entries throughout, so the result is collected apart and assigned
  // at the end.
  for (int i = 0; i < 4; i++) {
    for (int j = 0; j < 4; j++) {
      double sign = ((i + j) % 2 == 0) ? 1 : -1;
      inverse.m[i][j] = sign * Minor(*this, j, i) / det;
    }
  }
  *this = inverse;
}

R3Matrix R3Matrix::Inverse(ReportSink *warnings) const
{
  // A matrix that can't be inverted comes back as an unchanged copy, so the caller can't tell from
  // the result alone.
  R3Matrix inverse = *this;
  inverse.Invert(warnings);
  return inverse;
}

bool R3Matrix::IsIsotropic() const
{
  double length[3];
  // Squaring drops signs, so a mirrored scale such as diag(2, -2, 2) gives 4, 4, 4 and counts as
  // isotropic.
  for (int j = 0; j < 3; j++) length[j] = m[0][j] * m[0][j] + m[1][j] * m[1][j] + m[2][j] * m[2][j];
  return length[0] == length[1] && length[1] == length[2];
}

void R3Matrix::CopyColumnMajor(double out[16]) const
{
  for (int i = 0; i < 4; i++) {
    // The x translation m[0][3] lands in out[12].
    for (int j = 0; j < 4; j++) out[4 * j + i] = m[i][j];
  }
}

}  // namespace mora
