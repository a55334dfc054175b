// The tool's face buffer draws the very pixels of the faces' own drawing
// calls, and its picking finds the vertices of selecting every face, in a
// real GL context on the tests' private Xvfb.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <mora/MeshRendering.h>
#include <mora/R3Viewer.h>
#include <mora/Segmentation.h>

#include <mora/MeshFromArrays.h>

#include "ConsoleReports.h"
#include "FixtureMeshes.h"
#include "GlutWindow.h"
#include "PickVertex.h"
#include "VertexPick.h"
#include "SegmentDrawing.h"
#include "TestSupport.h"
#include "XvfbServer.h"

using namespace mora;

namespace {

constexpr int WIDTH = 400, HEIGHT = 300;

static auto *const display = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
static auto *const window = ::testing::AddGlobalTestEnvironment(new GlutWindow(WIDTH, HEIGHT));

template <typename Draw> std::vector<unsigned char> Frame(const R3Viewer &viewer, Draw draw)
{
  // The tool's frame up to its faces.
  StartFrame(viewer.camera, true);
  StartFaces();
  draw();
  glFinish();
  std::vector<unsigned char> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST(SegmentFaceBuffer, DrawsThePixelsOfTheFacesOwnCalls)
{
  SetUpToolGL();
  glViewport(0, 0, WIDTH, HEIGHT);
  glReadBuffer(GL_BACK);
  ConsoleReports printed;
  std::unique_ptr<R3Mesh> mesh = LoadSegmentedMesh(DataPath("spot.off").c_str(), DataPath("spot_2.seg").c_str(), printed);
  ASSERT_TRUE(mesh);
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh, printed);
  ASSERT_TRUE(segmentation);
  std::unique_ptr<R3Viewer> viewer = CreateInitialViewer(*mesh, WIDTH, HEIGHT, nullptr);

  SegmentFaceBuffer buffer;
  std::vector<int> table;
  for (int s = 0; s < segmentation->NSegments(); s++) table.push_back(s % 30);
  for (const std::vector<int> *colours : {static_cast<const std::vector<int> *>(&table), static_cast<const std::vector<int> *>(nullptr)}) {
    const std::vector<unsigned char> calls = Frame(*viewer, [&] { DrawSegmentFaces(*mesh, *segmentation, colours); });
    const std::vector<unsigned char> drawn = Frame(*viewer, [&] { buffer.Draw(*mesh, *segmentation, colours); });
    EXPECT_TRUE(calls == drawn) << "segment colours " << colours;
    size_t white = 0;
    for (unsigned char c : drawn) white += c == 255;
    EXPECT_LT(white, drawn.size() * 9 / 10);  // the mesh is in the picture
  }

  // Faces that change segment show after Invalidate: the first segment's
  // faces go to the second.
  std::vector<int> ids = FaceIds(*segmentation);
  for (int &id : ids)
    if (id == segmentation->segmentId[0]) id = segmentation->segmentId[1];
  const SegmentLabels moved = MakeSegmentLabels(FaceAreas(*mesh), ids);
  buffer.Invalidate();
  table.pop_back();
  EXPECT_TRUE(Frame(*viewer, [&] { DrawSegmentFaces(*mesh, moved, &table); }) ==
              Frame(*viewer, [&] { buffer.Draw(*mesh, moved, &table); }));
}

// The pick of every face drawn in selection mode, without leaving any out.
R3MeshVertex *PickBySelectingEveryFace(R3Mesh &mesh, const R3Viewer &viewer, int x, int y)
{
  GLuint buffer[1024];
  GLint viewport[4];
  StartPickSelection(buffer, 1024, viewer, x, y, WIDTH, HEIGHT, viewport);
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    glLoadName(static_cast<GLuint>(i + 1));
    RenderFace(mesh, mesh.faces.Kth(i));
  }
  glFlush();
  const GLint nhits = glRenderMode(GL_RENDER);
  if (nhits <= 0) return nullptr;
  R3MeshFace *face = PickedFace(mesh, ChooseSelectionHit(buffer, 1024, nhits));
  if (!face) return nullptr;
  return CornerNearestOnScreen(face, viewer, viewport, x, y);
}

TEST(PickVertex, FindsTheVertexOfSelectingEveryFace)
{
  SetUpToolGL();
  ConsoleReports printed;
  std::unique_ptr<R3Mesh> mesh = LoadMesh(DataPath("spot.off").c_str(), printed);
  ASSERT_TRUE(mesh);
  // The initial view, and the eye moved inside the mesh, so that faces lie
  // behind it and beside it as well as in front.
  std::unique_ptr<R3Viewer> outside = CreateInitialViewer(*mesh, WIDTH, HEIGHT, nullptr);
  R3Point centre;
  std::unique_ptr<R3Viewer> inside = CreateInitialViewer(*mesh, WIDTH, HEIGHT, &centre);
  inside->camera.frame.origin = centre;
  // The tool picks with face culling off unless back faces are switched off;
  // from inside, culling leaves nothing to pick.
  struct Case {
    const char *what;
    const R3Viewer *viewer;
    bool culling;
  } cases[] = {{"outside", outside.get(), false}, {"outside, culling", outside.get(), true}, {"inside", inside.get(), false}};
  for (const Case &c : cases) {
    if (c.culling) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    int picked = 0;
    for (int y = 1; y < HEIGHT; y += 19) {
      for (int x = 1; x < WIDTH; x += 19) {
        R3MeshVertex *expected = PickBySelectingEveryFace(*mesh, *c.viewer, x, y);
        EXPECT_EQ(PickVertex(*mesh, *c.viewer, x, y, WIDTH, HEIGHT), expected) << c.what << " " << x << " " << y;
        picked += expected != nullptr;
      }
    }
    EXPECT_GT(picked, 50) << c.what;  // the mesh is under many of the pixels
  }
}

}  // namespace

namespace {

// A mesh of the fixture's faces, all one segment.
struct FlatMesh {
  std::unique_ptr<R3Mesh> mesh;
  SegmentLabels labels;
  explicit FlatMesh(const FixtureMesh &fixture)
  {
    std::vector<double> points;
    for (const FixturePoint &p : fixture.points) points.insert(points.end(), {p.x, p.y, p.z});
    std::vector<int64_t> corners;
    for (const std::vector<int> &f : fixture.faces) corners.insert(corners.end(), f.begin(), f.end());
    ConsoleReports printed;
    mesh = MeshFromArrays(points.data(), fixture.points.size(), corners.data(), fixture.faces.size(), printed);
    labels = MakeSegmentLabels(FaceAreas(*mesh), fixture.segments);
  }
};

// How far apart two frames are where they differ: the pixels that differ,
// and their mean largest channel difference.
struct Change {
  int pixels = 0;
  double mean = 0;
};
Change Compare(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
  Change change;
  long long sum = 0;
  for (size_t i = 0; i < a.size(); i += 3) {
    int d = 0;
    for (int k = 0; k < 3; k++) d = std::max(d, std::abs(a[i + k] - b[i + k]));
    if (d > 0) {
      change.pixels++;
      sum += d;
    }
  }
  if (change.pixels) change.mean = static_cast<double>(sum) / change.pixels;
  return change;
}

}  // namespace

// Over faces of every colour of the table, and of faces without segment
// colours, the edges and the vertex spheres stand out.
TEST(SegmentDrawing, EdgesAndVertexSpheresShowOnEveryColour)
{
  SetUpToolGL();
  glViewport(0, 0, WIDTH, HEIGHT);
  glReadBuffer(GL_BACK);
  FlatMesh grid(Strip(4, 4));
  std::unique_ptr<R3Viewer> viewer = CreateInitialViewer(*grid.mesh, WIDTH, HEIGHT, nullptr);
  SegmentFaceBuffer buffer;
  VertexSpheres spheres;
  const double radius = 0.02 * (grid.mesh->bbox.max - grid.mesh->bbox.min).Length();
  for (int entry = 0; entry <= 30; entry++) {
    const std::vector<int> colour = {entry};
    const std::vector<int> *colours = entry < 30 ? &colour : nullptr;
    const auto faces = [&] { buffer.Draw(*grid.mesh, grid.labels, colours); };
    const std::vector<unsigned char> plain = Frame(*viewer, faces);
    const std::vector<unsigned char> edged = Frame(*viewer, [&] {
      faces();
      EndFaces();
      buffer.DrawEdges(*grid.mesh, grid.labels, colours);
    });
    const std::vector<unsigned char> dotted = Frame(*viewer, [&] {
      faces();
      EndFaces();
      const GLfloat white[4] = {1, 1, 1, 1};
      glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
      spheres.Draw(*grid.mesh, radius, viewer->camera, HEIGHT);
    });
    const Change edges = Compare(plain, edged), dots = Compare(plain, dotted);
    EXPECT_GT(edges.pixels, 500) << "colour " << entry;
    EXPECT_GT(edges.mean, 60) << "colour " << entry;
    EXPECT_GT(dots.pixels, 200) << "colour " << entry;
    EXPECT_GT(dots.mean, 50) << "colour " << entry;
  }
}
