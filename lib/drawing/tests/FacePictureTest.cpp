// Pictures of faces in colours, drawn by Mesa's offscreen renderer: the
// layout of the views, the fitted cameras, two-sided lighting on faces of
// known normals, and the faces left out before drawing changing no pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <mora/FacePicture.h>
#include <mora/Segmentation.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {
// What the library reads says what it says, as the programs say it.
ConsoleReports printed;
}  // namespace

// Tiles fill columns left to right and rows top to bottom, while each y counts from the bottom, so
// the first row has the larger y. A last row that is not full leaves its remaining places empty.
TEST(FacePicture, ViewsTileInReadingOrder)
{
  struct Case {
    int n, width, height;
    std::vector<std::vector<int>> tiles;  // x, y (from the bottom), width, height
  };
  // The sizes 101 x 81 do not divide evenly: the column edge falls at 101 / 2 = 50, leaving widths
  // 50 and 51, and the top row gets 40 of the 81 lines, leaving 41 for the bottom row.
  const Case cases[] = {
    {1, 100, 80, {{0, 0, 100, 80}}},
    {2, 100, 80, {{0, 0, 50, 80}, {50, 0, 50, 80}}},
    {3, 101, 81, {{0, 41, 50, 40}, {50, 41, 51, 40}, {0, 0, 50, 41}}},
    {4, 1024, 768, {{0, 384, 512, 384}, {512, 384, 512, 384}, {0, 0, 512, 384}, {512, 0, 512, 384}}},
    {5, 90, 60, {{0, 30, 30, 30}, {30, 30, 30, 30}, {60, 30, 30, 30}, {0, 0, 30, 30}, {30, 0, 30, 30}}},
  };
  for (const Case &c : cases) {
    const std::vector<PictureTile> tiles = PictureTiles(c.n, c.width, c.height);
    // The loop below indexes c.tiles by k, so a wrong count has to end the test here.
    ASSERT_EQ(tiles.size(), c.tiles.size()) << c.n;
    for (size_t k = 0; k < tiles.size(); k++) {
      EXPECT_EQ((std::vector<int>{tiles[k].x, tiles[k].y, tiles[k].width, tiles[k].height}), c.tiles[k])
        << c.n << " views, tile " << k;
    }
  }
}

TEST(FacePicture, TheCameraFitsTheBoxWithFivePerCentToSpare)
{
  // The sides 4, 2 and 10 differ and the centre (1, 3, 5) is off the origin, so a mixed-up axis or
  // a camera centred on the origin shows.
  const R3Box box(R3Point(-1, 2, 0), R3Point(3, 4, 10));
  std::vector<PictureView> views = TurntableViews(5);
  for (const char *name : {"front", "back", "side", "top", "bottom", "iso"}) {
    PictureView view;
    ASSERT_TRUE(NamedPictureView(name, view));
    views.push_back(view);
  }
  for (const PictureView &view : views) {
    // One aspect is taller than wide and the other wider than tall, so the fit is tried with
    // different sides of the picture as the limit.
    for (double aspect : {0.5, 4.0 / 3}) {
      SCOPED_TRACE(view.name + " at aspect " + std::to_string(aspect));
      const OrthoCamera camera = FitOrthoCamera(box, view, aspect);
      EXPECT_NEAR(camera.right.Dot(camera.up), 0, 1e-12);
      // With unit axes this triple product is 1 for a right-handed frame and -1 for a mirrored
      // one.
      EXPECT_NEAR(camera.right.Cross(camera.up).Dot(camera.back), 1, 1e-12);
      EXPECT_NEAR(camera.halfWidth / camera.halfHeight, aspect, 1e-12);
      // x, y and depth become the box's half extents along the camera's axes, measured from the
      // camera's centre over its eight corners.
      double x = 0, y = 0, depth = 0;
      for (int octant = 0; octant < 8; octant++) {
        const R3Vector offset = box.CornerByOctant(octant) - camera.centre;
        x = std::max(x, std::fabs(offset.Dot(camera.right)));
        y = std::max(y, std::fabs(offset.Dot(camera.up)));
        depth = std::max(depth, std::fabs(offset.Dot(camera.back)));
      }
      // The direction that limits the fit fills 1 / 1.05, about 0.952, of its half size; the other
      // fills no more, so the larger ratio is the one with a fixed value.
      EXPECT_NEAR(std::max(x / camera.halfWidth, y / camera.halfHeight), 1 / 1.05, 1e-12);
      // The clipping distances are measured from the camera's centre, which lies inside the box's
      // depth, so near has to be negative. Both comparisons are strict, leaving the outermost
      // corners off the clipping planes.
      EXPECT_LT(camera.near, -depth);
      EXPECT_GT(camera.far, depth);
    }
  }
  PictureView named;
  EXPECT_FALSE(NamedPictureView("left", named));
  // The dot product of a unit vector with (1, 1, 1) reaches -sqrt(3) when it points exactly the
  // opposite way, so this one number fixes the whole direction.
  EXPECT_NEAR(TurntableViews(1)[0].towards.Dot(R3Vector(1, 1, 1)), -std::sqrt(3.0), 1e-12);
}

TEST(FacePicture, BothSidesOfAFaceAreLitFromTheViewer)
{
  // Four triangles across the front view: facing the viewer, facing away,
  // and both tilted by 60 degrees about the vertical.
  R3Mesh mesh;
  const double c = std::cos(M_PI / 3), s = std::sin(M_PI / 3);
  auto add = [&](double x0, bool reversed, bool tilted) {
    R3Point p[3] = {R3Point(x0, -1, 0), R3Point(x0 + 1, -1, 0), R3Point(x0, 1, 0)};
    // The bottom edge becomes (c, 0, -s) = (0.5, 0, -0.866), still of length 1. Crossed with the
    // upright edge it gives the normal (s, 0, c), whose cosine with the direction to the viewer is
    // c = 0.5.
    if (tilted) p[1] = R3Point(x0 + c, -1, -s);
    R3MeshVertex *v[3];
    for (int k = 0; k < 3; k++) v[k] = mesh.NewVertex(p[k]);
    // Swapping two vertices reverses the winding, and with it the normal, without moving the
    // triangle.
    if (reversed) mesh.NewFace(v[0], v[2], v[1]);
    else mesh.NewFace(v[0], v[1], v[2]);
  };
  add(-4, false, false);
  add(-2, true, false);
  add(0, false, true);
  add(2, true, true);
  FacePictureScene scene;
  scene.mesh = &mesh;
  // One entry per face, in the order of the add calls. Equal colours leave the lighting as the
  // source of any difference.
  scene.faceColour = {{200, 100, 50}, {200, 100, 50}, {200, 100, 50}, {200, 100, 50}};
  PictureView front;
  ASSERT_TRUE(NamedPictureView("front", front));
  R2Raster picture;
  std::string error;
  ASSERT_TRUE(DrawFacePicture(scene, {front}, 400, 100, PictureStyle(), picture, error)) << error;
  // The box spans x from -4 to 3, y from -1 to 1: each triangle's lower
  // left part sits at a known place.
  const OrthoCamera camera = FitOrthoCamera(mesh.bbox, front, 4.0);
  // Maps a world point to its pixel in the 400 x 100 picture, counting rows from the bottom. The
  // height limits this fit, so halfHeight is 1.05 and y = -0.8 lands in row 11 (-0.8 / 1.05 * 50 +
  // 50 = 11.9).
  auto pixel = [&](double x, double y) {
    const int px = static_cast<int>((x - camera.centre.x) / camera.halfWidth * 200 + 200);
    const int py = static_cast<int>((y - camera.centre.y) / camera.halfHeight * 50 + 50);
    return picture.Row(py) + px * 3;
  };
  for (double x0 : {-4.0, -2.0, 0.0, 2.0}) {
    // The two triangles left of x = 0 are untilted and get the full diffuse part; the tilted ones
    // get half. The winding does not enter, which is the two-sided lighting under test.
    const double light = PICTURE_AMBIENT + PICTURE_DIFFUSE * (x0 < 0 ? 1 : c);
    const unsigned char *at = pixel(x0 + 0.15, -0.8);
    const int expected[3] = {200, 100, 50};
    for (int k = 0; k < 3; k++) EXPECT_NEAR(at[k], expected[k] * light, 1.0) << "face at " << x0 << ", channel " << k;
  }
  EXPECT_EQ(pixel(3.2, 0.9)[0], 255);  // the background
}

TEST(FacePicture, LeavingOutFacesThatCoverNoPixelCentreChangesNoPixel)
{
  std::unique_ptr<R3Mesh> mesh = LoadMesh(DataPath("blub_open.off").c_str(), printed);
  ASSERT_TRUE(mesh);
  FacePictureScene scene;
  scene.mesh = mesh.get();
  for (int f = 0; f < mesh->faces.NEntries(); f++) scene.faceColour.push_back(FaceIdColour(f));
  PictureStyle style;
  // Without shading a pixel holds the colour its face was given, and a black background lets the
  // count below tell covered pixels from empty ones.
  style.lighting = false;
  style.background = {0, 0, 0};
  const std::vector<PictureView> views = TurntableViews(4);
  // At the small sizes most faces lie between pixel centres.
  for (const auto &size : {std::pair<int, int>{40, 30}, {96, 72}, {640, 480}}) {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    R2Raster some, all;
    std::string error;
    ASSERT_TRUE(DrawFacePicture(scene, views, size.first, size.second, style, some, error)) << error;
    style.allFaces = true;
    ASSERT_TRUE(DrawFacePicture(scene, views, size.first, size.second, style, all, error)) << error;
    // The style is shared by the three sizes, so the flag goes back before the next size draws its
    // first picture.
    style.allFaces = false;
    EXPECT_TRUE(some.pixels == all.pixels);
    int covered = 0;
    for (size_t k = 0; k < all.pixels.size(); k += 3) covered += all.pixels[k] || all.pixels[k + 1] || all.pixels[k + 2];
    // Two blank pictures would also be equal. At 40 x 30 more than 120 of the 1200 pixels must be
    // covered.
    EXPECT_GT(covered, size.first * size.second / 10);
  }
}

TEST(FacePicture, AMeshWithoutAFiniteBoxIsRefused)
{
  R3Mesh mesh;
  // The order in which C++ evaluates these arguments is unspecified, so the vertices may be
  // created in any order; the infinite y reaches the box either way.
  mesh.NewFace(mesh.NewVertex(R3Point(0, 0, 0)), mesh.NewVertex(R3Point(1, 0, 0)),
               mesh.NewVertex(R3Point(0, HUGE_VAL, 0)));
  FacePictureScene scene;
  scene.mesh = &mesh;
  scene.faceColour = {{1, 2, 3}};
  R2Raster picture;
  std::string error;
  EXPECT_FALSE(DrawFacePicture(scene, TurntableViews(1), 10, 10, PictureStyle(), picture, error));
  EXPECT_EQ(error, "the mesh's bounding box is not finite");
}
