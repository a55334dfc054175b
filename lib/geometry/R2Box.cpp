/*
 * Keeps a 2-D box as two corners and rebuilds it from transformed points. ApplyTransformation
 * feeds each corner from CornerByQuadrant into GrowToPoint on a fresh box, since the old corners
 * must stay readable until the loop ends.
 */
#include <mora/R2Box.h>

#include <mora/GeometryDrawing.h>
#include <mora/Report.h>

namespace mora {

R2Point R2Box::CornerByQuadrant(int quadrant) const
{
  if (quadrant < 0 || quadrant > 3) ReportFatal("Invalid quadrant for box corner");
  return R2Point((quadrant & 2) ? max.x : min.x, (quadrant & 1) ? max.y : min.y);
}

void R2Box::GrowToPoint(const R2Point &p)
{
  if (p.x < min.x) min.x = p.x;
  if (p.x > max.x) max.x = p.x;
  if (p.y < min.y) min.y = p.y;
  if (p.y > max.y) max.y = p.y;
}

void R2Box::ApplyTransformation(const R3Transformation &t, ReportSink *)
{
  // The inverted corners of an empty box would otherwise grow into a real, non-empty box.
  if (IsEmpty()) return;
  R2Box box;
  for (int quadrant = 0; quadrant < 4; quadrant++) box.GrowToPoint(TransformedPoint(t, CornerByQuadrant(quadrant)));
  *this = box;
}

void R2Box::Render(unsigned int flags) const { RequireGeometryDrawing().DrawBox(*this, flags); }

}  // namespace mora
