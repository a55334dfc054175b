// A 4x4 matrix, row-major, acting on column vectors: p' = M p with
// p = (x, y, z, 1) for points and (x, y, z, 0) for vectors; m[i][3] (i < 3)
// is the translation.
#pragma once

#include <mora/R3Point.h>

namespace mora {

class ReportSink;

class R3Matrix {
public:
  double m[4][4];

  // The identity.
  constexpr R3Matrix() : m{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}
  constexpr R3Matrix(double m00, double m01, double m02, double m03,
                     double m10, double m11, double m12, double m13,
                     double m20, double m21, double m22, double m23,
                     double m30, double m31, double m32, double m33)
    : m{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}} {}

  const double *operator[](int row) const { return m[row]; }
  double *operator[](int row) { return m[row]; }

  // In place, post-multiplying: M := M T(t).
  void Translate(const R3Vector &t);
  // In place: M := M R(axis, angle); the axis is used as given (not normalised).
  void RotateAboutAxis(const R3Vector &axis, double angle);
  // In place: turns +z onto v (rotation by AngleBetween(+z, v) about
  // +z x v, normalised unless zero). For -z the axis is zero, so the rotation
  // block becomes the point reflection diag(-1, -1, -1).
  void AlignZTo(const R3Vector &v);

  // Cofactor expansion along the first row.
  double Determinant() const;
  // In place. A determinant within R3_DETERMINANT_EPSILON leaves the matrix
  // as it is, with the warning "Unable to invert matrix with zero
  // determinant" when warnings are given.
  void Invert(ReportSink *warnings = nullptr);
  R3Matrix Inverse(ReportSink *warnings = nullptr) const;
  // The squared lengths of the three columns of the upper-left 3x3 block are
  // exactly equal (no tolerance).
  bool IsIsotropic() const;

  // The 16 values in column-major order, as GL expects them.
  void CopyColumnMajor(double out[16]) const;
};

R3Matrix operator*(const R3Matrix &a, const R3Matrix &b);
// Upper 3x4 block applied to (p, 1).
R3Point operator*(const R3Matrix &a, const R3Point &p);
// Upper-left 3x3 block applied to v.
R3Vector operator*(const R3Matrix &a, const R3Vector &v);

// The rotation matrix about axis (a, b, c) by angle (translation 0).
R3Matrix RotationMatrix(const R3Vector &axis, double angle);

inline constexpr R3Matrix R3_IDENTITY_MATRIX;

}  // namespace mora
