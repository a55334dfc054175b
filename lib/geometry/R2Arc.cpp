#include <mora/R2Arc.h>

#include <cmath>

#include <mora/GeometryDrawing.h>
#include <mora/Report.h>

namespace mora {

namespace {

// Beyond this the turn-by-turn loops would take very long, or never end once
// 2 pi falls below the spacing of doubles: such angles are reduced first.
constexpr double MANY_TURNS = 64 * R3_TWO_PI;

}  // namespace

R2Arc::R2Arc(const R2Point &center, double radius, double start, double stop)
  : circle(center, radius), startAngle(start), stopAngle(stop)
{
  if (!(std::fabs(startAngle) < MANY_TURNS)) startAngle = std::fmod(startAngle, R3_TWO_PI);
  while (startAngle >= R3_TWO_PI) startAngle -= R3_TWO_PI;
  while (startAngle < 0) startAngle += R3_TWO_PI;
  if (!(std::fabs(stopAngle - startAngle) < MANY_TURNS))
    stopAngle = startAngle + std::fmod(stopAngle - startAngle, R3_TWO_PI);
  while (stopAngle >= startAngle + R3_TWO_PI) stopAngle -= R3_TWO_PI;
  while (stopAngle < startAngle) stopAngle += R3_TWO_PI;
}

void R2Arc::ApplyTransformation(const R3Transformation &t, ReportSink *warnings)
{
  circle.ApplyTransformation(t, warnings);
  ReportFatal("Not implemented");
}

void R2Arc::Render(unsigned int flags) const { RequireGeometryDrawing().DrawArc(*this, flags); }

}  // namespace mora
