// An affine transformation held as a 4x4 matrix, with a lazily computed
// inverse and a mirror (orientation-reversing) flag.
#pragma once

#include <mora/R3Matrix.h>
#include <mora/R3Transformation.h>

namespace mora {

class R3Affine : public R3Transformation {
public:
  enum : unsigned int {
    MIRROR_FLAG = 0x1,         // orientation-reversing
    INVERSE_VALID_FLAG = 0x2,  // inverse holds the inverse of matrix
  };

  R3Matrix matrix;
  // Valid only while INVERSE_VALID_FLAG is set.
  mutable R3Matrix inverse;
  mutable unsigned int flags = 0;

  // The 16 values copied, no mirror, no cached inverse.
  explicit R3Affine(const R3Matrix &matrix = R3_IDENTITY_MATRIX) : matrix(matrix) {}

  bool IsMirror() const override { return flags & MIRROR_FLAG; }
  bool IsProjection() const override { return false; }
  bool IsAffine() const override { return true; }
  bool IsIsotropic() const override { return matrix.IsIsotropic(); }

  void ApplyToAffine(R3Affine &target) const override;
  void Apply(R3Transformation &target) const override { target.ComposeWith(*this); }
  void TransformPoint(R3Point &p) const override { p = matrix * p; }
  void TransformVector(R3Vector &v) const override { v = matrix * v; }
  void InverseApplyToAffine(R3Affine &target, ReportSink *warnings = nullptr) const override;
  void InverseApply(R3Transformation &target) const override { target.ComposeWithInverse(*this); }
  void InverseTransformPoint(R3Point &p, ReportSink *warnings = nullptr) const override { p = Inverse(warnings) * p; }
  void InverseTransformVector(R3Vector &v, ReportSink *warnings = nullptr) const override { v = Inverse(warnings) * v; }
  void TransformNormal(R3Vector &v, ReportSink *warnings = nullptr) const override;
  void InverseTransformNormal(R3Vector &v) const override;
  void Reset(const R3Transformation &t) override;
  void ComposeWith(const R3Transformation &t) override { t.ApplyToAffine(*this); }
  void ComposeWithInverse(const R3Transformation &t) override { t.InverseApplyToAffine(*this); }

  // These go to the installed GeometryDrawing (fatal without one). A mirror
  // toggles the process-wide front-face winding in Load, Multiply and Pop.
  void LoadIntoGL() const override;
  void MultiplyIntoGL() const override;
  void PushIntoGL() const override;
  void PopFromGL() const override;

  // The length of the image of (0.57735027, 0.57735027, 0.57735027).
  double ScaleFactor() const override;

  // The cached inverse, computed on first use after a change. A singular
  // matrix leaves it a copy of matrix (with the warning, when warnings are
  // given to that first use).
  const R3Matrix &Inverse(ReportSink *warnings = nullptr) const;

private:
  // target.matrix := target.matrix . m, with the mirror toggle and cache reset.
  void MultiplyAffine(R3Affine &target, const R3Matrix &m) const;
};

// The identity transformation (no mirror, no cached inverse).
const R3Affine &IdentityAffine();

// Whether front faces are currently clockwise; starts false and flips with
// every mirror transformation loaded into, multiplied into or popped from GL.
bool FrontFacesClockwise();

}  // namespace mora
