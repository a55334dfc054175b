#include "PickVertex.h"

#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>

#include "VertexPick.h"

#include <mora/MeshRendering.h>

namespace mora {

namespace {

constexpr int SELECTION_BUFFER_SIZE = 1024;

struct ClipPoint {
  double x, y, z, w;
};

// The current projection times model-view matrix, column-major as GL keeps it.
void ClipMatrix(double out[16])
{
  double projection[16], model[16];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  for (int c = 0; c < 4; c++)
    for (int r = 0; r < 4; r++) {
      double sum = 0;
      for (int k = 0; k < 4; k++) sum += projection[k * 4 + r] * model[c * 4 + k];
      out[c * 4 + r] = sum;
    }
}

// Outcodes of a clip-space point against the pick region widened to three
// pixels each way: bit set when the point lies beyond that side.
unsigned int Outcode(const ClipPoint &p)
{
  const double reach = 3 * p.w;
  return (p.x > reach ? 1u : 0u) | (p.x < -reach ? 2u : 0u) | (p.y > reach ? 4u : 0u) | (p.y < -reach ? 8u : 0u);
}

}  // namespace

void StartPickSelection(unsigned int *buffer, int bufferSize, const R3Viewer &viewer, int x, int y, int width,
                        int height, int viewport[4])
{
  glSelectBuffer(bufferSize, buffer);
  glRenderMode(GL_SELECT);
  glInitNames();
  glPushName(0);
  glViewport(0, 0, width, height);
  glGetIntegerv(GL_VIEWPORT, viewport);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPickMatrix(x, y, 1, 1, viewport);
  LoadCamera(viewer.camera, true);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

R3MeshVertex *PickVertex(R3Mesh &mesh, const R3Viewer &viewer, int x, int y, int width, int height,
                         R3MeshFace **pickedFace)
{
  if (pickedFace) *pickedFace = nullptr;
  if (!PickPointInsideWindow(x, y, width, height)) return nullptr;

  GLuint buffer[SELECTION_BUFFER_SIZE];
  GLint viewport[4];
  StartPickSelection(buffer, SELECTION_BUFFER_SIZE, viewer, x, y, width, height, viewport);

  // Drawing every face in selection mode costs a frame's worth of work on a
  // big mesh, while only the faces near the pick pixel can hit. A face all of
  // whose corners lie beyond the same side of the pick region widened to
  // three pixels (tested in clip space with the same matrices, so points
  // behind the eye are handled too) cannot touch the pixel: it is left out,
  // and the hits, their order and their depths are those of drawing all.
  double m[16];
  ClipMatrix(m);
  const int nvertices = mesh.vertices.NEntries();
  std::vector<unsigned int> outcodes(static_cast<size_t>(nvertices));
  for (int i = 0; i < nvertices; i++) {
    const R3Point &p = mesh.vertices.Kth(i)->position;
    const ClipPoint c{m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                      m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]};
    outcodes[static_cast<size_t>(i)] = Outcode(c);
  }
  const auto outcode = [&](const R3MeshVertex *v) {
    return v->id >= 0 && v->id < nvertices && mesh.vertices.Kth(v->id) == v ? outcodes[static_cast<size_t>(v->id)]
                                                                             : 0u;
  };
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    R3MeshFace *face = mesh.faces.Kth(i);
    if (outcode(face->vertex[0]) & outcode(face->vertex[1]) & outcode(face->vertex[2])) continue;
    glLoadName(static_cast<GLuint>(i + 1));
    RenderFace(mesh, face);
  }
  glFlush();
  const GLint nhits = glRenderMode(GL_RENDER);
  if (nhits <= 0) return nullptr;

  R3MeshFace *face = PickedFace(mesh, ChooseSelectionHit(buffer, SELECTION_BUFFER_SIZE, nhits));
  if (!face) return nullptr;
  if (pickedFace) *pickedFace = face;

  return CornerNearestOnScreen(face, viewer, viewport, x, y);
}

R3MeshVertex *CornerNearestOnScreen(R3MeshFace *face, const R3Viewer &viewer, const int viewport[4], int x, int y)
{
  // The corners' window positions through the camera without the pick matrix.
  LoadCamera(viewer.camera, false);
  double model[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  R2Point corners[3];
  for (int k = 0; k < 3; k++) {
    const R3Point &p = face->vertex[k]->position;
    double wx, wy, wz;
    gluProject(p.x, p.y, p.z, model, projection, viewport, &wx, &wy, &wz);
    corners[k] = R2Point(wx, wy);
  }
  return NearestCorner(face, corners, x, y);
}

}  // namespace mora
