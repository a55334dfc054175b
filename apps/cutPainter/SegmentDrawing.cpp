#define GL_GLEXT_PROTOTYPES 1
#include "SegmentDrawing.h"

#include <GL/glext.h>

#include <algorithm>
#include <vector>

#include <mora/MeshRendering.h>
#include <mora/Parallel.h>
#include <mora/SegmentColours.h>

namespace mora {

namespace {

void SetSegmentMaterial(int i)
{
  const float *c = SEGMENT_COLOUR_TABLE[i % SEGMENT_COLOUR_COUNT];
  const GLfloat colour[4] = {c[0], c[1], c[2], 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
}

}  // namespace

void DrawSegmentFaces(R3Mesh &mesh, const SegmentLabels &segmentation, bool segmentColours)
{
  for (int i = 0; i < segmentation.NSegments(); i++) {
    if (segmentColours) SetSegmentMaterial(i);
    for (int k = segmentation.segmentStart[i]; k < segmentation.segmentStart[i + 1]; k++)
      RenderFace(mesh, mesh.faces.Kth(segmentation.segmentFaces[k]));
  }
}


namespace {

// The six floats of each corner of the faces from position begin to end of
// the buffer (the faces of the segments in order, which is the order of
// segmentFaces): the face's normal, then the corner's position, corners 1,
// 2, 0.
void FillFaceCorners(const R3Mesh &mesh, const SegmentLabels &segmentation, int begin, int end, GLfloat *data)
{
  for (int p = begin; p < end; p++) {
    const R3MeshFace *face = mesh.faces.Kth(segmentation.segmentFaces[p]);
    const R3Plane plane = FacePlane(face);
    const GLfloat normal[3] = {static_cast<GLfloat>(plane.a), static_cast<GLfloat>(plane.b),
                               static_cast<GLfloat>(plane.c)};
    GLfloat *out = data + static_cast<size_t>(p) * 18;
    for (int corner : {1, 2, 0}) {
      const R3MeshVertex *v = face->vertex[corner];
      const GLfloat values[6] = {normal[0], normal[1], normal[2], static_cast<GLfloat>(v->position.x),
                                 static_cast<GLfloat>(v->position.y), static_cast<GLfloat>(v->position.z)};
      std::copy(values, values + 6, out);
      out += 6;
    }
  }
}

}  // namespace

// The corners are written on all threads straight into the buffer's own
// memory (mapped), instead of into a copy that the driver then copies again:
// on a mesh of millions of faces the copy and its fresh pages were most of
// the first frame's wait. Each face's floats have their place, so the buffer
// holds the same bytes whatever the thread count.
void SegmentFaceBuffer::Build(const R3Mesh &mesh, const SegmentLabels &segmentation)
{
  const int nsegments = segmentation.NSegments();
  first.assign(nsegments, 0);
  count.assign(nsegments, 0);
  GLint corners = 0;
  for (int s = 0; s < nsegments; s++) {
    first[s] = corners;
    count[s] = static_cast<GLsizei>(segmentation.segmentStart[s + 1] - segmentation.segmentStart[s]) * 3;
    corners += count[s];
  }
  const int nfaces = corners / 3;
  const size_t bytes = static_cast<size_t>(corners) * 6 * sizeof(GLfloat);
  if (!buffer) glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
  const int chunk = 1 << 14;
  const int nchunks = (nfaces + chunk - 1) / chunk;
  auto fill = [&](GLfloat *data) {
    ParallelFor(nchunks, [&](int c) {
      FillFaceCorners(mesh, segmentation, c * chunk, std::min(nfaces, (c + 1) * chunk), data);
    });
  };
  GLfloat *mapped = bytes > 0 ? static_cast<GLfloat *>(glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY)) : nullptr;
  if (mapped) fill(mapped);
  // A buffer that cannot be mapped, or whose memory was lost while mapped,
  // is filled from a copy.
  if (!mapped || glUnmapBuffer(GL_ARRAY_BUFFER) != GL_TRUE) {
    std::vector<GLfloat> data(static_cast<size_t>(corners) * 6);
    fill(data.data());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data.data(), GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  valid = true;
}

void SegmentFaceBuffer::Draw(const R3Mesh &mesh, const SegmentLabels &segmentation, bool segmentColours)
{
  if (!valid) Build(mesh, segmentation);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glNormalPointer(GL_FLOAT, 6 * sizeof(GLfloat), nullptr);
  glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), reinterpret_cast<const void *>(3 * sizeof(GLfloat)));
  for (size_t s = 0; s < first.size(); s++) {
    if (segmentColours) SetSegmentMaterial(static_cast<int>(s));
    if (count[s] > 0) glDrawArrays(GL_TRIANGLES, first[s], count[s]);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SetUpToolGL()
{
  glClearColor(0.78431374f, 0.78431374f, 0.78431374f, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  glEnable(GL_NORMALIZE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  const GLfloat diffuse[4] = {0.5f, 0.5f, 0.5f, 1};
  const GLfloat position[4] = {0, 0, 1, 0};  // along +z in eye coordinates: the model-view is the identity
  glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

void StartFrame(const R3ViewCamera &camera, bool backFaces)
{
  LoadCamera(camera, false);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (backFaces) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);

  const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1}, diffuse[4] = {0.5f, 0.5f, 1, 1},
                specular[4] = {0.3f, 0.3f, 0.3f, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1);
}

void StartFaces()
{
  glEnable(GL_LIGHTING);
  const GLfloat grey[4] = {0.7f, 0.7f, 0.7f, 1};
  glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, grey);
}

}  // namespace mora
