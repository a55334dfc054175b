// A perspective camera in world space and the pixel viewport of the window
// it looks through. The viewer turns pointer drags into camera motion and
// loads the camera into GL for drawing and picking.
#pragma once

#include <memory>

#include <mora/R3Frame.h>

namespace mora {

class R3Mesh;

// frame.origin is the eye; its axes are right (x), up (y) and back (z), the
// viewing direction (towards) being -back. xfov and yfov are half the
// horizontal and vertical opening angles in radians.
struct R3ViewCamera {
  R3Frame frame;
  double xfov = 0.4;
  double yfov = 0.4;
  double near = 0.01;
  double far = 100;

  R3ViewCamera() = default;
  // The axes are FrameFromTowardsUp(towards, up): orthonormal even when up is
  // not perpendicular to towards.
  R3ViewCamera(const R3Point &eye, const R3Vector &towards, const R3Vector &up, double xfov, double yfov,
               double near, double far);

  const R3Point &Eye() const { return frame.origin; }
  const R3Vector &Right() const { return frame.axes.xAxis; }
  const R3Vector &Up() const { return frame.axes.yAxis; }
  const R3Vector &Back() const { return frame.axes.zAxis; }
  R3Vector Towards() const { return -frame.axes.zAxis; }
};

struct PixelViewport {
  int xmin = 0;
  int ymin = 0;
  int width = 0;
  int height = 0;
};

// The motion operations take a scale s, the pointer position (x, y) in
// pixels with y counted up from the bottom of the window, and the motion
// (dx, dy) since the last event; W and H below are the viewport's size.
class R3Viewer {
public:
  // Copies both; yfov becomes atan(tan(xfov) H / W), so the horizontal
  // opening stays and the vertical one follows the window's shape.
  R3Viewer(const R3ViewCamera &camera, const PixelViewport &viewport);
  virtual ~R3Viewer() = default;

  // Fly and walk operations (no key of the cutting tool binds them).
  virtual void MoveForward(double s, int x, int y, int dx, int dy);
  virtual void TurnTowardsPointer(double s, int x, int y, int dx, int dy);
  virtual void YawAboutWorldZ(double s, int x, int y, int dx, int dy);
  virtual void PitchAboutRight(double s, int x, int y, int dx, int dy);
  virtual void RollAboutView(double s, int x, int y, int dx, int dy);
  // Drags: each does nothing when dx = dy = 0.
  virtual void TranslateWithDrag(double s, const R3Point &centre, int x, int y, int dx, int dy);
  virtual void ZoomWithDrag(double s, const R3Point &centre, int x, int y, int dx, int dy);
  virtual void RotateWithDrag(double s, const R3Point &centre, int x, int y, int dx, int dy);
  virtual void SpinAboutUp(double s, const R3Point &centre, int x, int y, int dx, int dy);
  virtual void SpinAboutRight(double s, const R3Point &centre, int x, int y, int dx, int dy);
  virtual void SpinAboutView(double s, const R3Point &centre, int x, int y, int dx, int dy);
  // Yaw, pitch and roll rates and a move, each active outside +-1e-6; the
  // level flags ease the view back to horizontal and unrolled.
  virtual void NavigateAlongView(double yaw, double pitch, double roll, double move, int levelPitch,
                                 int levelRoll, int x, int y, int dx, int dy);
  // As NavigateAlongView, but the move keeps to the horizontal part of the
  // viewing direction.
  virtual void NavigateHorizontally(double yaw, double pitch, double roll, double move, int levelPitch,
                                    int levelRoll, int x, int y, int dx, int dy);

  // viewport := (0, 0, width, height); yfov := atan(tan(xfov) height / width).
  void ResizeViewport(int width, int height);
  // The eye turns about the line through centre along axis; towards and up
  // turn about axis and the axes are rebuilt from them.
  void RotateCameraAboutLine(const R3Vector &axis, const R3Point &centre, double angle);
  // Pitch about the right axis and roll about towards, by angle radians.
  void PitchCamera(double angle);
  void RollCamera(double angle);

  R3ViewCamera camera;
  PixelViewport viewport;

private:
  void NavigateTurns(double yaw, double pitch, double roll, int levelPitch, int levelRoll, int x, int y, int dx,
                     int dy);
};

// pi/2 - AngleBetween(+z, towards).
double ElevationAngle(const R3ViewCamera &camera);
// h = towards x +z; -AngleBetween(right, h) when up . h > 0, else +.
double RollAngle(const R3ViewCamera &camera);

// Unless keepProjection: the projection matrix is reset to the identity.
// Then gluPerspective from the camera multiplies the projection matrix and
// the model-view matrix becomes WorldToFrameMatrix(camera.frame).
void LoadCamera(const R3ViewCamera &camera, bool keepProjection);

// The first view of a mesh for a window of the given size: looking at the
// centre of its bounding box along (-0.57735, -0.57735, -0.57735) from 2.5
// times half its diagonal away. The centre is stored in *centre.
std::unique_ptr<R3Viewer> CreateInitialViewer(const R3Mesh &mesh, int width, int height, R3Point *centre);

}  // namespace mora
