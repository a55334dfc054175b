/*
 * Composes affine matrices, caches their inverses and sends them to the installed drawing.
 * Composition passes through MultiplyAffine, which keeps the matrix, mirror flag and cache flag in
 * step; code that writes matrix directly must clear INVERSE_VALID_FLAG itself. Winding is
 * process-wide state shared by all transformations.
 */
#include <mora/R3Affine.h>

#include <mora/GeometryDrawing.h>

namespace mora {

namespace {

bool front_faces_clockwise = false;

// Transpose of the upper-left 3x3 block applied to v.
R3Vector TransposedTimes(const R3Matrix &a, const R3Vector &v)
{
  return R3Vector(a.m[0][0] * v.x + a.m[1][0] * v.y + a.m[2][0] * v.z,
                  a.m[0][1] * v.x + a.m[1][1] * v.y + a.m[2][1] * v.z,
                  a.m[0][2] * v.x + a.m[1][2] * v.y + a.m[2][2] * v.z);
}

void ToggleFrontFaceIfMirror(const R3Affine &affine, GeometryDrawing &drawing)
{
  if (!affine.IsMirror()) return;
  front_faces_clockwise = !front_faces_clockwise;
  drawing.SetFrontFace(front_faces_clockwise);
}

}  // namespace

bool FrontFacesClockwise() { return front_faces_clockwise; }

const R3Affine &IdentityAffine()
{
  static const R3Affine identity;
  return identity;
}

const R3Matrix &R3Affine::Inverse(ReportSink *warnings) const
{
  if (!(flags & INVERSE_VALID_FLAG)) {
    inverse = matrix;
    inverse.Invert(warnings);
    flags |= INVERSE_VALID_FLAG;
  }
  return inverse;
}

void R3Affine::MultiplyAffine(R3Affine &target, const R3Matrix &m) const
{
  // Multiplying on the right means m acts on a point first, then the old target matrix.
  target.matrix = target.matrix * m;
  // Two mirrors cancel, hence the toggle. An inverse mirrors exactly when its original does, so
  // this also serves InverseApplyToAffine.
  if (IsMirror()) target.flags ^= MIRROR_FLAG;
  target.flags &= ~INVERSE_VALID_FLAG;
}

void R3Affine::ApplyToAffine(R3Affine &target) const { MultiplyAffine(target, matrix); }

void R3Affine::InverseApplyToAffine(R3Affine &target, ReportSink *warnings) const
{
  // Copied first: target may be this very object.
  R3Matrix m = Inverse(warnings);
  MultiplyAffine(target, m);
}

// The inverse transpose keeps normals perpendicular under uneven scaling: doubling x turns (1, 1,
// 0) into (0.5, 1, 0). The result is not renormalized.
void R3Affine::TransformNormal(R3Vector &v, ReportSink *warnings) const { v = TransposedTimes(Inverse(warnings), v); }

void R3Affine::InverseTransformNormal(R3Vector &v) const { v = TransposedTimes(matrix, v); }

void R3Affine::Reset(const R3Transformation &t)
{
  // identity . this is this.
  if (&t == this) return;
  const R3Affine &identity = IdentityAffine();
  matrix = identity.matrix;
  // The shared identity may already have a cached inverse, so inverse and flags must be copied
  // together.
  inverse = identity.inverse;
  flags = identity.flags;
  ComposeWith(t);
}

void R3Affine::LoadIntoGL() const
{
  GeometryDrawing &drawing = RequireGeometryDrawing();
  drawing.LoadMatrix(matrix);
  ToggleFrontFaceIfMirror(*this, drawing);
}

void R3Affine::MultiplyIntoGL() const
{
  GeometryDrawing &drawing = RequireGeometryDrawing();
  drawing.MultiplyMatrix(matrix);
  ToggleFrontFaceIfMirror(*this, drawing);
}

void R3Affine::PushIntoGL() const
{
  RequireGeometryDrawing().PushMatrix();
  MultiplyIntoGL();
}

void R3Affine::PopFromGL() const
{
  GeometryDrawing &drawing = RequireGeometryDrawing();
  drawing.PopMatrix();
  // Undoes the toggle made by PushIntoGL, so pushes and pops must be paired on a transformation
  // whose mirror flag has not changed between them.
  ToggleFrontFaceIfMirror(*this, drawing);
}

double R3Affine::ScaleFactor() const
{
  // A unit vector along the diagonal: a uniform scale by 3 yields 3, while an uneven scale yields
  // only the stretch in this one direction.
  R3Vector v(0.57735027, 0.57735027, 0.57735027);
  TransformVector(v);
  return v.Length();
}

}  // namespace mora
