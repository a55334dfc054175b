#include "R2Circle.h"

#include "GeometryDrawing.h"
#include "R3Transformation.h"
#include "Report.h"

void R2Circle::ApplyTransformation(const R3Transformation &t)
{
  center = TransformedPoint(t, center);
  if (!t.IsIsotropic()) ReportWarning("Circle transformed by anisotropic transformation");
  radius *= TransformedVector(t, R2Vector(1, 1)).Length() / 1.4142136;
}

void R2Circle::Render(unsigned int flags) const { RequireGeometryDrawing().DrawCircle(*this, flags); }
