// The tool's face buffer draws the very pixels of the faces' own drawing
// calls, and its picking finds the vertices of selecting every face, in a
// real GL context on the tests' private Xvfb.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <mora/MeshRendering.h>
#include <mora/R3Viewer.h>
#include <mora/Segmentation.h>

#include "ConsoleReports.h"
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
  for (bool colours : {true, false}) {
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
  EXPECT_TRUE(Frame(*viewer, [&] { DrawSegmentFaces(*mesh, moved, true); }) ==
              Frame(*viewer, [&] { buffer.Draw(*mesh, moved, true); }));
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
