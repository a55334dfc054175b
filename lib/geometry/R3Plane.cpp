/*
 * Carries a plane through a transformation by moving one point and the normal, then rebuilding the
 * offset.
 */
#include <mora/R3Plane.h>

#include <mora/R3Transformation.h>

namespace mora {

void R3Plane::Transform(const R3Transformation &t)
{
  R3Vector n = Normal();
  R3Point q = R3_ORIGIN + n * (-d);
  t.TransformPoint(q);
  t.TransformNormal(n);
  n.Normalize();
  a = n.x; b = n.y; c = n.z;
  d = -(n.Dot(q.Vector()));
}

}  // namespace mora
