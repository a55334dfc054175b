/*
 * Moves a perspective camera in answer to pointer positions, drags and navigation rates, and loads
 * it into GL. Each operation changes only the camera's frame: turns in place go through
 * RotateAxes, while orbits about a centre go through RotateCameraAboutLine, which moves the eye as
 * well. Nothing reaches GL until LoadCamera is called. Both fields of view are half angles in
 * radians, and yfov is derived from xfov and the viewport's shape, so the viewport's width and
 * height must be positive.
 */
#include <mora/R3Viewer.h>

#include <cmath>

#include <GL/gl.h>
#include <GL/glu.h>

#include <mora/GeometryConstants.h>
#include <mora/R3DirectedLine.h>
#include <mora/R3Mesh.h>

namespace mora {

namespace {

constexpr double PI_OVER_64 = 0.04908738521234052;
constexpr double RADIANS_TO_DEGREES = 57.29577951308232;
constexpr double RATE_EPSILON = 1e-6;

// Rates within 1e-6 of zero count as no input, which lets the levelling in NavigateTurns take
// over.
bool IsActive(double rate) { return rate < -RATE_EPSILON || rate > RATE_EPSILON; }

// Turns the three axes about a unit axis, then makes each unit length.
void RotateAxes(R3Axes &axes, const R3Vector &axis, double angle)
{
  axes.xAxis.RotateAboutAxis(axis, angle);
  axes.yAxis.RotateAboutAxis(axis, angle);
  axes.zAxis.RotateAboutAxis(axis, angle);
  axes.Normalize();
}

}  // namespace

R3ViewCamera::R3ViewCamera(const R3Point &eye, const R3Vector &towards, const R3Vector &up, double xfov,
                           double yfov, double near, double far)
  : frame(eye, FrameFromTowardsUp(towards, up)), xfov(xfov), yfov(yfov), near(near), far(far)
{
}

R3Viewer::R3Viewer(const R3ViewCamera &camera, const PixelViewport &viewport) : camera(camera), viewport(viewport)
{
  // Replaces the yfov the caller gave. The product runs left to right in double, so height / width
  // is no integer division: xfov 0.4 at 800 x 600 gives atan(0.4228 * 0.75), about 0.307.
  this->camera.yfov = std::atan(std::tan(camera.xfov) * viewport.height / viewport.width);
}

void R3Viewer::ResizeViewport(int width, int height)
{
  viewport = PixelViewport{0, 0, width, height};
  camera.yfov = std::atan(std::tan(camera.xfov) * height / width);
}

void R3Viewer::MoveForward(double s, int, int, int, int) { camera.frame.origin = camera.frame.origin + s * camera.Towards(); }

void R3Viewer::TurnTowardsPointer(double s, int x, int y, int, int)
{
  const double W = viewport.width, H = viewport.height;
  // Both run from -1 to 1 across the window with 0 in the middle. Positive ny goes with Up(), so y
  // counts from the bottom of the window.
  const double nx = (2 * x - W) / W, ny = (2 * y - H) / H;
  const R3Vector v = ny * camera.Up() + nx * camera.Right();
  R3Vector axis = camera.Towards().Cross(v);
  axis.Normalize();
  // The angle grows with the squared distance from the middle: at s = 1 the middle of the right
  // edge gives pi/64, a corner twice that.
  RotateAxes(camera.frame.axes, axis, (nx * nx + ny * ny) * s * PI_OVER_64);
}

void R3Viewer::YawAboutWorldZ(double s, int x, int, int, int)
{
  const double W = viewport.width;
  const double c = (2 * x - W) / W;
  // c * |c| squares the offset but keeps its sign: c = -0.5 gives -0.25. The minus turns the view
  // right for a pointer on the right. A turn about world z leaves elevation and roll as they were.
  RotateAxes(camera.frame.axes, R3_POSITIVE_Z, -c * std::fabs(c) * s * PI_OVER_64);
}

void R3Viewer::PitchAboutRight(double s, int, int y, int, int)
{
  const double H = viewport.height;
  const double c = (2 * y - H) / H;
  // A copy, so that the axis stays fixed while RotateAxes rewrites the axes it came from.
  const R3Vector right = camera.Right();
  RotateAxes(camera.frame.axes, right, c * std::fabs(c) * s * PI_OVER_64);
}

void R3Viewer::RollAboutView(double s, int x, int, int, int)
{
  const double W = viewport.width;
  const double c = (2 * x - W) / W;
  RotateAxes(camera.frame.axes, camera.Towards(), c * std::fabs(c) * s * PI_OVER_64);
}

void R3Viewer::TranslateWithDrag(double s, const R3Point &centre, int, int, int dx, int dy)
{
  if (dx == 0 && dy == 0) return;
  // D is half the view's width at the centre's distance, times s. With xfov 0.4, distance 10 and s
  // = 1 it is 4.228, so a drag of 80 pixels in 800 moves the eye 0.423 to the left and the scene
  // appears to go right.
  const double D = std::tan(camera.xfov) * R3Distance(camera.Eye(), centre) * s;
  camera.frame.origin = camera.frame.origin - (D * dx / viewport.width) * camera.Right() -
                        (D * dy / viewport.height) * camera.Up();
}

void R3Viewer::ZoomWithDrag(double s, const R3Point &centre, int, int, int dx, int dy)
{
  if (dx == 0 && dy == 0) return;
  // The eye's distance to the centre is divided by e, so it never reaches or passes the centre,
  // and an opposite drag undoes the zoom. A drag of a tenth of the width at s = 1 gives e = 1.221
  // and f = 0.181.
  const double e = std::exp((static_cast<double>(dx) / viewport.width + static_cast<double>(dy) / viewport.height) * 2 * s);
  const double f = (e - 1) / e;
  camera.frame.origin = camera.frame.origin + f * (centre - camera.Eye());
}

void R3Viewer::RotateWithDrag(double s, const R3Point &centre, int, int, int dx, int dy)
{
  // Without a drag v would be zero and the axis would have no direction.
  if (dx == 0 && dy == 0) return;
  const double gx = static_cast<double>(dx) / viewport.width, gy = static_cast<double>(dy) / viewport.height;
  const R3Vector v = gy * camera.Up() + gx * camera.Right();
  R3Vector axis = camera.Towards().Cross(v);
  axis.Normalize();
  // A drag over a quarter of the width at s = 1 turns by 1 radian.
  RotateCameraAboutLine(axis, centre, (std::fabs(gx) + std::fabs(gy)) * 4 * s);
}

void R3Viewer::SpinAboutUp(double s, const R3Point &centre, int, int, int dx, int)
{
  RotateCameraAboutLine(camera.Up(), centre, 4 * s * dx / viewport.width);
}

void R3Viewer::SpinAboutRight(double s, const R3Point &centre, int, int, int, int dy)
{
  RotateCameraAboutLine(-camera.Right(), centre, 4 * s * dy / viewport.height);
}

void R3Viewer::SpinAboutView(double s, const R3Point &centre, int, int, int dx, int)
{
  RotateCameraAboutLine(camera.Towards(), centre, 4 * s * dx / viewport.width);
}

void R3Viewer::NavigateTurns(double yaw, double pitch, double roll, int levelPitch, int levelRoll, int x, int y,
                             int dx, int dy)
{
  // A given rate takes precedence over levelling on the same axis. Yaw comes first, then pitch and
  // roll, each starting from the axes the one before left.
  if (IsActive(yaw)) YawAboutWorldZ(yaw, x, y, dx, dy);
  if (IsActive(pitch)) {
    PitchAboutRight(pitch, x, y, dx, dy);
  } else if (levelPitch && std::fabs(R3_PI / 2 - AngleBetween(R3_POSITIVE_Z, camera.Towards())) > RATE_EPSILON) {
    const double E = ElevationAngle(camera);
    // Levelling removes 5 % of the elevation per call, 0.2 becoming 0.19, and takes the last 0.005
    // in one step so that it ends.
    PitchCamera(E >= -0.005 && E <= 0.005 ? -E : -0.05 * E);
  }
  if (IsActive(roll)) {
    RollAboutView(roll, x, y, dx, dy);
  } else if (levelRoll) {
    const double A = RollAngle(camera);
    // RollAngle counts the other way round from a roll about towards (a roll
    // by t changes it by -t), so the roll that levels the view is +A, eased
    // to 5 % of A per call. No absolute value in the snap test: a negative
    // roll goes in one step.
    if (IsActive(A)) RollCamera(A < 0.01 ? A : 0.05 * A);
  }
}

namespace {

// The eye's move of the navigation operations: strongest with the pointer in
// the middle of the window, none at its left and right edges.
double NavigationMove(double move, int x, int W)
{
  double D = (2.0 * x - W) / W;
  // A pointer outside the window would make 1 - D * D negative and reverse the move. Inside, x =
  // 600 of 800 gives D = 0.5 and 0.75 of the move.
  if (D < -1) D = -1;
  if (D > 1) D = 1;
  return move * (1 - D * D);
}

}  // namespace

void R3Viewer::NavigateAlongView(double yaw, double pitch, double roll, double move, int levelPitch, int levelRoll,
                                 int x, int y, int dx, int dy)
{
  NavigateTurns(yaw, pitch, roll, levelPitch, levelRoll, x, y, dx, dy);
  if (IsActive(move)) {
    const double A = NavigationMove(move, x, viewport.width);
    camera.frame.origin = camera.frame.origin + A * camera.Towards();
  }
}

void R3Viewer::NavigateHorizontally(double yaw, double pitch, double roll, double move, int levelPitch,
                                    int levelRoll, int x, int y, int dx, int dy)
{
  NavigateTurns(yaw, pitch, roll, levelPitch, levelRoll, x, y, dx, dy);
  if (IsActive(move)) {
    const double A = NavigationMove(move, x, viewport.width);
    const R3Vector t = camera.Towards();
    // Drops the vertical part of the view direction without rescaling the rest, so the height
    // stays and the move shrinks as the view tilts: half speed at 60 degrees down.
    camera.frame.origin = camera.frame.origin + A * (t - t.Dot(R3_POSITIVE_Z) * R3_POSITIVE_Z);
  }
}

void R3Viewer::RotateCameraAboutLine(const R3Vector &axis, const R3Point &centre, double angle)
{
  // Taken before the frame changes, since callers pass axes of this very camera.
  R3Vector unit = axis;
  unit.Normalize();
  camera.frame.origin.RotateAboutLine(R3DirectedLine(centre, axis), angle);
  R3Vector towards = camera.Towards();
  R3Vector up = camera.Up();
  towards.RotateAboutAxis(unit, angle);
  up.RotateAboutAxis(unit, angle);
  camera.frame.axes = FrameFromTowardsUp(towards, up);
}

void R3Viewer::PitchCamera(double angle)
{
  const R3Vector right = camera.Right();
  RotateAxes(camera.frame.axes, right, angle);
}

void R3Viewer::RollCamera(double angle) { RotateAxes(camera.frame.axes, camera.Towards(), angle); }

double ElevationAngle(const R3ViewCamera &camera)
{
  return 1.5707963267948966 - AngleBetween(R3_POSITIVE_Z, camera.Towards());
}

double RollAngle(const R3ViewCamera &camera)
{
  // h points to the right of a level camera with the same view direction, so the angle from it to
  // Right() is the roll, and the side Up() leans to gives the sign. A view straight along z leaves
  // h zero and the roll undefined.
  const R3Vector h = camera.Towards().Cross(R3_POSITIVE_Z);
  const double g = AngleBetween(camera.Right(), h);
  return camera.Up().Dot(h) > 0 ? -g : g;
}

void LoadCamera(const R3ViewCamera &camera, bool keepProjection)
{
  glMatrixMode(GL_PROJECTION);
  // gluPerspective multiplies the current matrix, so with keepProjection a matrix the caller
  // loaded first, such as a pick matrix, stays in effect.
  if (!keepProjection) glLoadIdentity();
  gluPerspective(2 * camera.yfov * RADIANS_TO_DEGREES, std::tan(camera.xfov) / std::tan(camera.yfov), camera.near,
                 camera.far);
  glMatrixMode(GL_MODELVIEW);
  double values[16];
  WorldToFrameMatrix(camera.frame).CopyColumnMajor(values);
  glLoadMatrixd(values);
}

std::unique_ptr<R3Viewer> CreateInitialViewer(const R3Mesh &mesh, int width, int height, R3Point *centre)
{
  const R3Point &lo = mesh.bbox.min;
  const R3Point &hi = mesh.bbox.max;
  const R3Point middle((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
  // Half the bbox diagonal sets the scale: the eye stands 2.5 r from the middle, so the box lies
  // between depths 1.5 r and 3.5 r, well within the near and far planes. The bbox must have some
  // extent.
  const double r = (hi - lo).Length() / 2;
  if (centre) *centre = middle;
  const R3Vector towards(-0.57735, -0.57735, -0.57735);
  const R3Vector up(-0.57735, 0.57735, 0.5773);
  const R3Point eye = middle - 2.5 * r * towards;
  const R3ViewCamera camera(eye, towards, up, 0.4, 0.4, 0.01 * r, 100 * r);
  return std::make_unique<R3Viewer>(camera, PixelViewport{0, 0, width, height});
}

}  // namespace mora
