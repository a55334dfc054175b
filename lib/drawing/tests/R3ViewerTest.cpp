// The viewer's motion operations against values worked out by hand.
#include <cmath>

#include <gtest/gtest.h>

#include <mora/R3Mesh.h>
#include <mora/R3Viewer.h>

using namespace mora;

namespace {

// Leaves room for rounding in sines and cosines at coordinates of about 10. Checks on angles that
// have been eased or levelled use the wider 1e-9.
constexpr double TOLERANCE = 1e-12;

void ExpectNear(const R3Point &p, double x, double y, double z)
{
  EXPECT_NEAR(p.x, x, TOLERANCE);
  EXPECT_NEAR(p.y, y, TOLERANCE);
  EXPECT_NEAR(p.z, z, TOLERANCE);
}

void ExpectNear(const R3Vector &v, double x, double y, double z)
{
  EXPECT_NEAR(v.x, x, TOLERANCE);
  EXPECT_NEAR(v.y, y, TOLERANCE);
  EXPECT_NEAR(v.z, z, TOLERANCE);
}

// Eye at (0, 0, 10) looking at the origin, up +y, in an 800 x 600 window.
R3Viewer FrontViewer()
{
  // The second 0.4 does not survive: the constructor replaces yfov by atan(tan(0.4) * 600 / 800),
  // about 0.307.
  return R3Viewer(R3ViewCamera(R3Point(0, 0, 10), R3Vector(0, 0, -1), R3Vector(0, 1, 0), 0.4, 0.4, 0.1, 100),
                  PixelViewport{0, 0, 800, 600});
}

// Compares exactly, without a tolerance, so that even a turn by a zero angle that rounds an axis
// differently counts as a change. The clipping distances are not compared.
bool SameCamera(const R3ViewCamera &a, const R3ViewCamera &b)
{
  return a.frame.origin.x == b.frame.origin.x && a.frame.origin.y == b.frame.origin.y &&
         a.frame.origin.z == b.frame.origin.z && a.Right().x == b.Right().x && a.Right().y == b.Right().y &&
         a.Right().z == b.Right().z && a.Up().x == b.Up().x && a.Up().y == b.Up().y && a.Up().z == b.Up().z &&
         a.Back().x == b.Back().x && a.Back().y == b.Back().y && a.Back().z == b.Back().z && a.xfov == b.xfov &&
         a.yfov == b.yfov;
}

TEST(R3Viewer, VerticalOpeningFollowsTheWindowShape)
{
  R3Viewer viewer = FrontViewer();
  EXPECT_DOUBLE_EQ(viewer.camera.xfov, 0.4);
  EXPECT_DOUBLE_EQ(viewer.camera.yfov, std::atan(std::tan(0.4) * 600 / 800));
  viewer.ResizeViewport(400, 400);
  EXPECT_EQ(viewer.viewport.width, 400);
  EXPECT_EQ(viewer.viewport.height, 400);
  // In a square window the ratio is 1 and both openings agree.
  EXPECT_DOUBLE_EQ(viewer.camera.yfov, viewer.camera.xfov);
}

TEST(R3Viewer, DragsWithoutMotionChangeNothing)
{
  const R3Point centre(1, 2, 3);
  R3Viewer viewer = FrontViewer();
  const R3ViewCamera before = viewer.camera;
  viewer.TranslateWithDrag(1, centre, 10, 20, 0, 0);
  viewer.ZoomWithDrag(1, centre, 10, 20, 0, 0);
  viewer.RotateWithDrag(1, centre, 10, 20, 0, 0);
  EXPECT_TRUE(SameCamera(before, viewer.camera));
}

TEST(R3Viewer, TranslateMovesAgainstTheDrag)
{
  R3Viewer viewer = FrontViewer();
  viewer.TranslateWithDrag(1, R3Point(0, 0, 0), 0, 0, 80, -60);
  // D, about 4.228, is half the width seen at the distance of the centre. A tenth of the window
  // moves the eye by D / 10 = 0.423 on either axis, since the vertical motion uses the same D.
  const double D = std::tan(0.4) * 10;
  ExpectNear(viewer.camera.Eye(), -D * 80 / 800, D * 60 / 600, 10);
}

TEST(R3Viewer, ZoomApproachesTheCentreButNeverPassesIt)
{
  R3Viewer viewer = FrontViewer();
  viewer.ZoomWithDrag(1, R3Point(0, 0, 0), 0, 0, 80, 60);
  // The drag is 80 / 800 + 60 / 600 = 0.2 of the window, doubled in the exponent. The eye covers 1
  // - exp(-0.4) = 0.330 of the distance 10 and stops at z = 6.70.
  const double e = std::exp(0.2 * 2);
  ExpectNear(viewer.camera.Eye(), 0, 0, 10 - 10 * (e - 1) / e);

  viewer = FrontViewer();
  viewer.ZoomWithDrag(1, R3Point(0, 0, 0), 0, 0, 2000, 1500);  // f = 1 - exp(-10)
  // The fraction stays below 1 however long the drag: here 10 exp(-10), about 0.00045, of the
  // distance is left.
  EXPECT_GT(viewer.camera.Eye().z, 0);
  EXPECT_LT(viewer.camera.Eye().z, 1e-3);

  viewer = FrontViewer();
  // A drag to the left makes the exponent negative and the eye backs away.
  viewer.ZoomWithDrag(1, R3Point(0, 0, 0), 0, 0, -80, 0);
  EXPECT_GT(viewer.camera.Eye().z, 10);
}

TEST(R3Viewer, HorizontalDragRotatesAboutTheDownAxis)
{
  R3Viewer viewer = FrontViewer();
  // gx = 100 / 800, angle = 4 gx = 0.5 about (0, -1, 0) through the origin.
  viewer.RotateWithDrag(1, R3Point(0, 0, 0), 0, 0, 100, 0);
  // The eye goes to about (-4.79, 0, 8.78), still 10 from the origin, and the view turns with it,
  // so towards stays -eye / 10. Up is parallel to the axis and keeps its value.
  ExpectNear(viewer.camera.Eye(), -10 * std::sin(0.5), 0, 10 * std::cos(0.5));
  ExpectNear(viewer.camera.Towards(), std::sin(0.5), 0, -std::cos(0.5));
  ExpectNear(viewer.camera.Up(), 0, 1, 0);
}

TEST(R3Viewer, SpinsTurnAboutTheirAxesThroughTheCentre)
{
  R3Viewer viewer = FrontViewer();
  // The same drag as in the test above, but the axis is +y instead of -y, so the eye goes to the
  // other side.
  viewer.SpinAboutUp(1, R3Point(0, 0, 0), 0, 0, 100, 0);  // 0.5 about +y
  ExpectNear(viewer.camera.Eye(), 10 * std::sin(0.5), 0, 10 * std::cos(0.5));
  viewer = FrontViewer();
  // The centre lies on the line of sight, so the eye is on the axis itself and the turn shows in
  // up alone, which tips towards +x.
  viewer.SpinAboutView(1, R3Point(0, 0, 0), 0, 0, 100, 0);  // 0.5 about towards: the eye stays
  ExpectNear(viewer.camera.Eye(), 0, 0, 10);
  ExpectNear(viewer.camera.Up(), std::sin(0.5), std::cos(0.5), 0);
}

TEST(R3Viewer, LevellingPitchLeavesAHorizontalViewAlone)
{
  R3Viewer viewer(R3ViewCamera(R3Point(0, 0, 0), R3Vector(1, 0, 0), R3Vector(0, 0, 1), 0.4, 0.4, 0.1, 100),
                  PixelViewport{0, 0, 800, 600});
  const R3ViewCamera before = viewer.camera;
  // Looking along +x gives an elevation of zero, the other rates and the move are zero and the
  // pointer is in the middle, so the camera must come out bit for bit the same.
  viewer.NavigateAlongView(0, 0, 0, 0, 1, 0, 400, 300, 0, 0);
  EXPECT_TRUE(SameCamera(before, viewer.camera));
}

TEST(R3Viewer, LevellingEasesPitchAndRemovesNegativeRollAtOnce)
{
  // Looking along +x, 0.2 radians up.
  R3Viewer viewer(R3ViewCamera(R3Point(0, 0, 0), R3Vector(std::cos(0.2), 0, std::sin(0.2)), R3Vector(0, 0, 1), 0.4,
                               0.4, 0.1, 100),
                  PixelViewport{0, 0, 800, 600});
  EXPECT_NEAR(ElevationAngle(viewer.camera), 0.2, TOLERANCE);
  viewer.NavigateAlongView(0, 0, 0, 0, 1, 0, 400, 300, 0, 0);
  // One call takes away 5 % of the elevation: 0.2 * 0.95 = 0.19.
  EXPECT_NEAR(ElevationAngle(viewer.camera), 0.19, 1e-9);

  // A positive turn about towards tips up to the right, towards h, and RollAngle counts that as
  // negative.
  viewer.RollCamera(0.3);
  const double roll = RollAngle(viewer.camera);
  ASSERT_LT(roll, 0);
  // With the pitch flag off and the roll flag on, one call removes the whole negative roll, while
  // the positive roll below goes from 0.3 to 0.285.
  viewer.NavigateAlongView(0, 0, 0, 0, 0, 1, 400, 300, 0, 0);
  EXPECT_NEAR(RollAngle(viewer.camera), 0, 1e-9);
  // A positive roll eases back by 5 % per call.
  viewer.RollCamera(-0.3);
  ASSERT_NEAR(RollAngle(viewer.camera), 0.3, 1e-9);
  viewer.NavigateAlongView(0, 0, 0, 0, 0, 1, 400, 300, 0, 0);
  EXPECT_NEAR(RollAngle(viewer.camera), 0.285, 1e-9);
}

TEST(R3Viewer, NavigationMovesMostWithThePointerInTheMiddle)
{
  R3Viewer viewer = FrontViewer();
  viewer.NavigateAlongView(0, 0, 0, 2, 0, 0, 400, 300, 0, 0);
  ExpectNear(viewer.camera.Eye(), 0, 0, 8);
  // The move fades to nothing at the edge of the window, so the eye stays where the call before
  // left it.
  viewer.NavigateAlongView(0, 0, 0, 2, 0, 0, 800, 300, 0, 0);  // at the right edge
  ExpectNear(viewer.camera.Eye(), 0, 0, 8);

  // Walking keeps to the horizontal part of the view: looking down at 45
  // degrees, the eye moves by A (1/sqrt 2, 0, 0).
  R3Viewer walker(R3ViewCamera(R3Point(0, 0, 0), R3Vector(1, 0, -1), R3Vector(0, 0, 1), 0.4, 0.4, 0.1, 100),
                  PixelViewport{0, 0, 800, 600});
  walker.NavigateHorizontally(0, 0, 0, 2, 0, 0, 400, 300, 0, 0);
  // The horizontal part of the unit view is (0.707, 0, 0) and is not stretched back to length 1,
  // so a move of 2 advances 1.414: the steeper the view, the shorter the step.
  ExpectNear(walker.camera.Eye(), 2 / std::sqrt(2.0), 0, 0);
}

TEST(R3Viewer, InitialViewLooksAtTheBoxCentreFromTheCorner)
{
  R3Mesh mesh;
  R3MeshVertex *a = mesh.NewVertex(R3Point(0, 0, 0));
  R3MeshVertex *b = mesh.NewVertex(R3Point(2, 0, 0));
  R3MeshVertex *c = mesh.NewVertex(R3Point(0, 4, 4));
  mesh.NewFace(a, b, c);
  R3Point centre;
  std::unique_ptr<R3Viewer> viewer = CreateInitialViewer(mesh, 800, 600, &centre);
  ExpectNear(centre, 1, 2, 2);
  const double r = 3;  // half of |(2, 4, 4)|
  // The box's diagonal is 6, so the eye is 7.5 from the centre and each coordinate is offset by
  // 4.330, giving about (5.33, 6.33, 6.33).
  ExpectNear(viewer->camera.Eye(), 1 + 2.5 * r * 0.57735, 2 + 2.5 * r * 0.57735, 2 + 2.5 * r * 0.57735);
  EXPECT_DOUBLE_EQ(viewer->camera.near, 0.01 * r);
  EXPECT_DOUBLE_EQ(viewer->camera.far, 100 * r);
  EXPECT_DOUBLE_EQ(viewer->camera.yfov, std::atan(std::tan(0.4) * 600 / 800));
  // The up hint (-0.57735, 0.57735, 0.5773) made perpendicular to towards.
  EXPECT_NEAR(viewer->camera.Up().Dot(viewer->camera.Towards()), 0, TOLERANCE);
  // The perpendicular test would also accept an up vector pointing down; the sign rules that out.
  EXPECT_GT(viewer->camera.Up().z, 0);
}

TEST(R3Viewer, FlyOperationsTurnByTheirRates)
{
  constexpr double PI_OVER_64 = 0.04908738521234052;
  R3Viewer viewer = FrontViewer();
  viewer.MoveForward(2.5, 0, 0, 0, 0);
  ExpectNear(viewer.camera.Eye(), 0, 0, 7.5);

  // The pointer in the middle of the window turns nothing; at the right edge
  // (c = 1) yaw turns by -s pi/64 about +z and roll by +s pi/64 about towards.
  viewer = FrontViewer();
  const R3ViewCamera before = viewer.camera;
  viewer.TurnTowardsPointer(1, 400, 300, 0, 0);
  EXPECT_TRUE(SameCamera(before, viewer.camera));
  viewer.YawAboutWorldZ(2, 800, 300, 0, 0);
  // The camera looks along -z, so yaw about +z turns it around its own line of sight. The change
  // shows in the right axis, which turns by -2 pi/64, and not in towards.
  ExpectNear(viewer.camera.Right(), std::cos(2 * PI_OVER_64), -std::sin(2 * PI_OVER_64), 0);
  ExpectNear(viewer.camera.Eye(), 0, 0, 10);

  viewer = FrontViewer();
  viewer.RollAboutView(1, 800, 300, 0, 0);  // about (0, 0, -1)
  ExpectNear(viewer.camera.Up(), std::sin(PI_OVER_64), std::cos(PI_OVER_64), 0);

  // Pitch: c = (2y - H) / H = 1 at the top edge, about the right axis.
  viewer = FrontViewer();
  // y counts from the bottom, so 600 is the top edge and the view turns upwards. The x of 0 plays
  // no part.
  viewer.PitchAboutRight(1, 0, 600, 0, 0);
  ExpectNear(viewer.camera.Towards(), 0, std::sin(PI_OVER_64), -std::cos(PI_OVER_64));

  // Turning towards the pointer at the top edge: nx = 0, ny = 1, so the view
  // turns up by (0 + 1) s pi/64.
  viewer = FrontViewer();
  viewer.TurnTowardsPointer(1, 400, 600, 0, 0);
  ExpectNear(viewer.camera.Towards(), 0, std::sin(PI_OVER_64), -std::cos(PI_OVER_64));
}

}  // namespace
