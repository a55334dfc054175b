#include "R2Arc.h"

#include "GeometryDrawing.h"
#include "Report.h"

R2Arc::R2Arc(const R2Point &center, double radius, double start, double stop)
  : circle(center, radius), startAngle(start), stopAngle(stop)
{
  while (startAngle >= R3_TWO_PI) startAngle -= R3_TWO_PI;
  while (startAngle < 0) startAngle += R3_TWO_PI;
  while (stopAngle >= startAngle + R3_TWO_PI) stopAngle -= R3_TWO_PI;
  while (stopAngle < startAngle) stopAngle += R3_TWO_PI;
}

void R2Arc::ApplyTransformation(const R3Transformation &t)
{
  circle.ApplyTransformation(t);
  ReportFatal("Not implemented");
}

void R2Arc::Render(unsigned int flags) const { RequireGeometryDrawing().DrawArc(*this, flags); }
