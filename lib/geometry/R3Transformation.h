// The abstract transformation. Operations are declared in their fixed slot
// order; R3Affine is the one concrete kind.
#pragma once

#include <mora/R3Point.h>

namespace mora {

class R3Affine;
class ReportSink;

class R3Transformation {
public:
  virtual ~R3Transformation() = default;

  // Orientation-reversing.
  virtual bool IsMirror() const { return false; }
  // A projective (non-affine) map; no transformation of the library is one.
  virtual bool IsProjection() const { return false; }
  virtual bool IsAffine() const { return false; }
  virtual bool IsIsotropic() const { return false; }

  // target := target . this
  virtual void ApplyToAffine(R3Affine &target) const = 0;
  // target := target . this, by target.ComposeWith(this).
  virtual void Apply(R3Transformation &target) const = 0;
  virtual void TransformPoint(R3Point &p) const = 0;
  virtual void TransformVector(R3Vector &v) const = 0;
  // target := target . this^-1. The operations that need the inverse say in
  // the warnings, when given, that there is none.
  virtual void InverseApplyToAffine(R3Affine &target, ReportSink *warnings = nullptr) const = 0;
  virtual void InverseApply(R3Transformation &target) const = 0;
  virtual void InverseTransformPoint(R3Point &p, ReportSink *warnings = nullptr) const = 0;
  virtual void InverseTransformVector(R3Vector &v, ReportSink *warnings = nullptr) const = 0;
  // Normals go with the transposed inverse; they are not renormalised.
  virtual void TransformNormal(R3Vector &v, ReportSink *warnings = nullptr) const = 0;
  virtual void InverseTransformNormal(R3Vector &v) const = 0;
  // this := identity . t
  virtual void Reset(const R3Transformation &t) = 0;
  // this := this . t
  virtual void ComposeWith(const R3Transformation &t) = 0;
  // this := this . t^-1
  virtual void ComposeWithInverse(const R3Transformation &t) = 0;

  // The GL matrix stack; drawing programs only (see GeometryDrawing.h).
  virtual void LoadIntoGL() const = 0;
  virtual void MultiplyIntoGL() const = 0;
  virtual void PushIntoGL() const = 0;
  virtual void PopFromGL() const = 0;

  virtual double ScaleFactor() const { return 1.0; }
};

}  // namespace mora
