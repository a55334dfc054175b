/*
 * Keeps the one program-wide drawing pointer, which is borrowed rather than owned, starts as null
 * and is replaced by each install call.
 */
#include <mora/GeometryDrawing.h>

#include <mora/Report.h>

namespace mora {

namespace {

GeometryDrawing *installed_drawing = nullptr;

}  // namespace

void InstallGeometryDrawing(GeometryDrawing *drawing) { installed_drawing = drawing; }

GeometryDrawing *InstalledGeometryDrawing() { return installed_drawing; }

GeometryDrawing &RequireGeometryDrawing()
{
  if (!installed_drawing) ReportFatal("Drawing is not available in this program");
  return *installed_drawing;
}

}  // namespace mora
