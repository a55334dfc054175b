// Drawing in a real GL context (Mesa under a private Xvfb): pixels read back
// where the same matrices project a known face, edge or shape.
#include <cmath>

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <mora/GLDrawing.h>
#include <mora/MeshRendering.h>
#include <mora/R3Mesh.h>
#include <mora/R3Sphere.h>
#include <mora/R3Viewer.h>

#include "GlutWindow.h"
#include "XvfbServer.h"

using namespace mora;

namespace {

constexpr int SIZE = 200;

static auto *const display = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);
static auto *const window = ::testing::AddGlobalTestEnvironment(new GlutWindow(SIZE, SIZE));

struct Pixel {
  int r, g, b;
};

// A double-buffered window with a depth buffer, lit as the cutting tool
// lights its scene: global ambient 0.2, one directional light of diffuse 0.5
// along the view, no specular part in the materials.
class GLRender : public ::testing::Test {
protected:
  void SetUp() override
  {
    glViewport(0, 0, SIZE, SIZE);
    glReadBuffer(GL_BACK);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat ambient[] = {0.2f, 0.2f, 0.2f, 1};
    const GLfloat diffuse[] = {0.5f, 0.5f, 0.5f, 1};
    const GLfloat position[] = {0, 0, 1, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    const GLfloat none[] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);

    viewer = std::make_unique<R3Viewer>(
      R3ViewCamera(R3Point(0, 0, 10), R3Vector(0, 0, -1), R3Vector(0, 1, 0), 0.4, 0.4, 0.1, 100),
      PixelViewport{0, 0, SIZE, SIZE});
    LoadCamera(viewer->camera, false);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // The window pixel that the current matrices project p into.
  void Project(const R3Point &p, int *x, int *y)
  {
    GLdouble model[16], projection[16], wx, wy, wz;
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, view);
    gluProject(p.x, p.y, p.z, model, projection, view, &wx, &wy, &wz);
    *x = static_cast<int>(std::floor(wx));
    *y = static_cast<int>(std::floor(wy));
  }

  Pixel Read(int x, int y)
  {
    glFinish();
    unsigned char rgb[3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    return {rgb[0], rgb[1], rgb[2]};
  }

  Pixel ReadAt(const R3Point &p)
  {
    int x, y;
    Project(p, &x, &y);
    return Read(x, y);
  }

  std::unique_ptr<R3Viewer> viewer;
};

void SetMaterial(float r, float g, float b)
{
  const GLfloat colour[] = {r, g, b, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
}

// The square [-1, 1]^2 at z = 0 facing the eye, as two faces: (-1,-1)
// (1,-1) (1,1) below the diagonal and (-1,-1) (1,1) (-1,1) above it.
struct Square {
  R3Mesh mesh;
  R3MeshFace *lower, *upper;
  Square()
  {
    R3MeshVertex *a = mesh.NewVertex(R3Point(-1, -1, 0));
    R3MeshVertex *b = mesh.NewVertex(R3Point(1, -1, 0));
    R3MeshVertex *c = mesh.NewVertex(R3Point(1, 1, 0));
    R3MeshVertex *d = mesh.NewVertex(R3Point(-1, 1, 0));
    lower = mesh.NewFace(a, b, c);
    upper = mesh.NewFace(a, c, d);
  }
};

TEST_F(GLRender, FacesShowTheirSegmentColourFlatLitOnWhite)
{
  Square square;
  SetMaterial(0.7f, 0, 0);
  RenderFace(square.mesh, square.lower);
  SetMaterial(0, 0.7f, 0);
  RenderFace(square.mesh, square.upper);
  // 0.2 ambient + 0.5 diffuse of a face that looks at the light: 0.7 of the
  // colour, the same all over the face.
  const int lit = static_cast<int>(std::lround(0.7 * 0.7 * 255));
  for (const R3Point &p : {R3Point(0.5, -0.5, 0), R3Point(0.9, -0.8, 0)}) {
    const Pixel px = ReadAt(p);
    EXPECT_NEAR(px.r, lit, 1);
    EXPECT_EQ(px.g, 0);
    EXPECT_EQ(px.b, 0);
  }
  const Pixel up = ReadAt(R3Point(-0.5, 0.5, 0));
  EXPECT_EQ(up.r, 0);
  EXPECT_NEAR(up.g, lit, 1);
  const Pixel background = ReadAt(R3Point(3, 3, 0));
  EXPECT_EQ(background.r, 255);
  EXPECT_EQ(background.g, 255);
  EXPECT_EQ(background.b, 255);
}

TEST_F(GLRender, EdgesDrawInRed)
{
  Square square;
  glDisable(GL_LIGHTING);
  glColor3f(1, 0, 0);
  RenderEdges(square.mesh);
  // The pixels the middle of the bottom edge and of the diagonal project into.
  for (const R3Point &p : {R3Point(0, -1, 0), R3Point(0.5, 0.5, 0)}) {
    const Pixel px = ReadAt(p);
    EXPECT_EQ(px.r, 255);
    EXPECT_EQ(px.g, 0);
    EXPECT_EQ(px.b, 0);
  }
  EXPECT_EQ(ReadAt(R3Point(0.5, -0.5, 0)).g, 255);  // no face drawn: white
}

TEST_F(GLRender, SpheresAndVertexSpheres)
{
  SetMaterial(0, 0, 1);
  R3Sphere(R3Point(2, 0, 0), 0.5).Render(0x332);
  const Pixel centre = ReadAt(R3Point(2, 0, 0.5));
  EXPECT_EQ(centre.r, 0);
  EXPECT_EQ(centre.g, 0);
  EXPECT_GT(centre.b, 100);
  EXPECT_LT(centre.b, 255);
  const Pixel beside = ReadAt(R3Point(2.7, 0, 0));
  EXPECT_EQ(beside.b, 255);

  // A vertex sphere is 0.001 of the mesh's largest extent: a mesh 2000
  // units wide draws spheres of radius 2 at its vertices.
  R3Mesh mesh;
  mesh.NewVertex(R3Point(-1000, 0, -500));
  mesh.NewVertex(R3Point(1000, 0, -500));
  R3MeshVertex *v = mesh.NewVertex(R3Point(0, 0, 0));
  EXPECT_DOUBLE_EQ(mesh.bbox.max.x - mesh.bbox.min.x, 2000);
  RenderVertex(mesh, v);
  const Pixel vertex = ReadAt(R3Point(0, 0, 2));
  EXPECT_EQ(vertex.r, 0);
  EXPECT_GT(vertex.b, 100);
  EXPECT_EQ(ReadAt(R3Point(0, 2.5, 0)).b, 255);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLRender, DrawingAFaceRefreshesItsPlaneCacheOnce)
{
  Square square;
  square.lower->flags &= ~static_cast<unsigned int>(R3MeshFace::PlaneValidFlag);
  square.lower->plane = R3Plane(1, 0, 0, 5);
  RenderFace(square.mesh, square.lower);
  EXPECT_TRUE(square.lower->flags & R3MeshFace::PlaneValidFlag);
  EXPECT_DOUBLE_EQ(square.lower->plane.c, 1);
  EXPECT_DOUBLE_EQ(square.lower->plane.d, 0);
  // A valid cache is used as it is.
  square.lower->plane = R3Plane(0, 1, 0, 0);
  RenderFace(square.mesh, square.lower);
  EXPECT_DOUBLE_EQ(square.lower->plane.b, 1);
}

TEST_F(GLRender, IndexColoursLeaveLightingOn)
{
  Square square;
  glDisable(GL_LIGHTING);
  RenderFaceIndices(square.mesh);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  // Face 1 is drawn in index colour 2: (0, 0, 2).
  const Pixel p = ReadAt(R3Point(-0.5, 0.5, 0));
  EXPECT_EQ(p.r, 0);
  EXPECT_EQ(p.g, 0);
  EXPECT_EQ(p.b, 2);
}

}  // namespace
