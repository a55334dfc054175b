/*
 * Supplies the fatal defaults for shapes that override nothing, and carries 2-D points and vectors
 * through 3-D transformations.
 */
#include <mora/R2Shape.h>

#include <mora/R3Transformation.h>
#include <mora/Report.h>

namespace mora {

void R2Shape::ApplyTransformation(const R3Transformation &, ReportSink *) { ReportFatal("Not Implemented"); }

void R2Shape::Render(unsigned int) const { ReportFatal("Not Implemented"); }

R2Point TransformedPoint(const R3Transformation &t, const R2Point &p)
{
  R3Point q(p.x, p.y, 0);
  t.TransformPoint(q);
  // The transformed z is dropped, which projects the result back onto the z = 0 plane.
  return R2Point(q.x, q.y);
}

R2Vector TransformedVector(const R3Transformation &t, const R2Vector &v)
{
  R3Vector w(v.x, v.y, 0);
  t.TransformVector(w);
  return R2Vector(w.x, w.y);
}

}  // namespace mora
