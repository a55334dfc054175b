/*
 * Holds the program's one drawing hook as an unowned pointer, null until installed;
 * RequireMeshDrawing turns a missing hook into a fatal report.
 */
#include <mora/MeshDrawing.h>

#include <mora/Report.h>

namespace mora {

namespace {

MeshDrawing *installed_drawing = nullptr;

}  // namespace

void InstallMeshDrawing(MeshDrawing *drawing) { installed_drawing = drawing; }

MeshDrawing *InstalledMeshDrawing() { return installed_drawing; }

MeshDrawing &RequireMeshDrawing()
{
  if (!installed_drawing) ReportFatal("Drawing is not available in this program");
  return *installed_drawing;
}

}  // namespace mora
