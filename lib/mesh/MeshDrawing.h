// The hook through which a mesh draws itself. The mesh library links no GL:
// the drawing library (linked by the interactive tool alone) implements this
// interface and installs it at start-up, as it does for the shapes'
// GeometryDrawing. A drawing request without one is fatal.
#pragma once

#include <mora/R3Point.h>

namespace mora {

class MeshDrawing {
public:
  virtual ~MeshDrawing() = default;

  // One face: a polygon with one normal and its three corners in order.
  virtual void DrawFace(const R3Vector &normal, const R3Point &p0, const R3Point &p1, const R3Point &p2) = 0;
  // One edge: a line strip from a to b.
  virtual void DrawEdge(const R3Point &a, const R3Point &b) = 0;
  // Lighting off or on (around the index-colour loops).
  virtual void SetLighting(bool on) = 0;
  // A flat colour given as three bytes.
  virtual void SetColor(unsigned char red, unsigned char green, unsigned char blue) = 0;
};

// Installs the drawing every later mesh Render goes to (null uninstalls);
// the caller keeps it alive while installed.
void InstallMeshDrawing(MeshDrawing *drawing);
MeshDrawing *InstalledMeshDrawing();
// The installed drawing; without one, the fatal error
// "Drawing is not available in this program".
MeshDrawing &RequireMeshDrawing();

}  // namespace mora
