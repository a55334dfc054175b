// The hook through which shapes draw themselves and transformations reach the
// GL matrix stack. The geometry library links no GL: a drawing library (the
// only target that links OpenGL, linked by the interactive tool alone)
// implements this interface and installs it once at start-up. Programs that
// never install one never draw; a drawing request without one is fatal.
#pragma once

namespace mora {

class R3Matrix;
class R3Box;
class R3Sphere;
class R3Cylinder;
class R3Circle;
class R3Triangle;
class R2Box;
class R2Circle;
class R2Arc;

class GeometryDrawing {
public:
  virtual ~GeometryDrawing() = default;

  // Each shape's Render(flags) lands here with the same draw flags.
  virtual void DrawBox(const R3Box &box, unsigned int flags) = 0;
  virtual void DrawSphere(const R3Sphere &sphere, unsigned int flags) = 0;
  virtual void DrawCylinder(const R3Cylinder &cylinder, unsigned int flags) = 0;
  virtual void DrawCircle(const R3Circle &circle, unsigned int flags) = 0;
  virtual void DrawTriangle(const R3Triangle &triangle, unsigned int flags) = 0;
  virtual void DrawBox(const R2Box &box, unsigned int flags) = 0;
  virtual void DrawCircle(const R2Circle &circle, unsigned int flags) = 0;
  virtual void DrawArc(const R2Arc &arc, unsigned int flags) = 0;

  // The GL matrix stack: replace by, multiply by, push, pop (matrices are
  // row-major; R3Matrix::CopyColumnMajor gives GL's order).
  virtual void LoadMatrix(const R3Matrix &matrix) = 0;
  virtual void MultiplyMatrix(const R3Matrix &matrix) = 0;
  virtual void PushMatrix() = 0;
  virtual void PopMatrix() = 0;
  // Front faces clockwise (GL_CW) or counter-clockwise (GL_CCW).
  virtual void SetFrontFace(bool clockwise) = 0;
};

// Installs the drawing every later Render and GL operation goes to (null
// uninstalls); the caller keeps it alive while installed.
void InstallGeometryDrawing(GeometryDrawing *drawing);
GeometryDrawing *InstalledGeometryDrawing();
// The installed drawing; without one, the fatal error
// "Drawing is not available in this program".
GeometryDrawing &RequireGeometryDrawing();

}  // namespace mora
