// The tool's face buffer draws the very pixels of the faces' own drawing
// calls, in a real GL context on the tests' private Xvfb.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "GlutWindow.h"
#include "R3Viewer.h"
#include "SegmentDrawing.h"
#include "Segmentation.h"
#include "TestSupport.h"
#include "XvfbServer.h"

namespace {

constexpr int WIDTH = 400, HEIGHT = 300;

static auto *const display = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
static auto *const window = ::testing::AddGlobalTestEnvironment(new GlutWindow(WIDTH, HEIGHT));

template <typename Draw> std::vector<unsigned char> Frame(const R3Viewer &viewer, Draw draw)
{
  LoadCamera(viewer.camera, false);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  SetFrameMaterial();
  glEnable(GL_LIGHTING);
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
  std::unique_ptr<R3Mesh> mesh(LoadSegmentedMesh(DataPath("spot.off").c_str(), DataPath("spot_2.seg").c_str()));
  ASSERT_TRUE(mesh);
  std::unique_ptr<Segmentation> segmentation(BuildSegmentation(mesh.get()));
  ASSERT_TRUE(segmentation);
  std::unique_ptr<R3Viewer> viewer = CreateInitialViewer(*mesh, WIDTH, HEIGHT, nullptr);

  SegmentFaceBuffer buffer;
  for (bool colours : {true, false}) {
    const std::vector<unsigned char> calls = Frame(*viewer, [&] { DrawSegmentFaces(*segmentation, colours); });
    const std::vector<unsigned char> drawn = Frame(*viewer, [&] { buffer.Draw(*segmentation, colours); });
    EXPECT_TRUE(calls == drawn) << "segment colours " << colours;
    size_t white = 0;
    for (unsigned char c : drawn) white += c == 255;
    EXPECT_LT(white, drawn.size() * 9 / 10);  // the mesh is in the picture
  }

  // Faces that change segment show after Invalidate.
  Segment *first = segmentation->segments.Kth(0), *second = segmentation->segments.Kth(1);
  while (first->faces.NEntries() > 0) {
    R3MeshFace *face = first->faces.Kth(first->faces.NEntries() - 1);
    first->faces.RemoveKth(first->faces.NEntries() - 1);
    second->faces.Insert(face);
  }
  buffer.Invalidate();
  EXPECT_TRUE(Frame(*viewer, [&] { DrawSegmentFaces(*segmentation, true); }) ==
              Frame(*viewer, [&] { buffer.Draw(*segmentation, true); }));
}

}  // namespace
