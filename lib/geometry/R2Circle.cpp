/*
 * Transforms a circle through the helpers of R2Shape and passes drawing to the installed
 * GeometryDrawing.
 */
#include <mora/R2Circle.h>

#include <mora/GeometryDrawing.h>
#include <mora/R3Transformation.h>
#include <mora/Report.h>

namespace mora {

void R2Circle::ApplyTransformation(const R3Transformation &t, ReportSink *warnings)
{
  center = TransformedPoint(t, center);
  if (!t.IsIsotropic() && warnings) ReportWarning(*warnings, "Circle transformed by anisotropic transformation");
  // The divisor is the length of (1, 1), so a uniform scale by 3 triples the radius.
  radius *= TransformedVector(t, R2Vector(1, 1)).Length() / 1.4142136;
}

void R2Circle::Render(unsigned int flags) const { RequireGeometryDrawing().DrawCircle(*this, flags); }

}  // namespace mora
