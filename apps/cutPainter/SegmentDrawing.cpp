#define GL_GLEXT_PROTOTYPES 1
#include "SegmentDrawing.h"

#include <GL/glext.h>

const GLfloat SEGMENT_COLOURS[30][3] = {
  {0.5f, 0.5f, 0.5f}, {0.7f, 0, 0},       {0, 0.7f, 0},       {0, 0, 0.7f},       {0.7f, 0, 0.7f},
  {0, 0.7f, 0.7f},    {1, 0.3f, 0.7f},    {1, 0.7f, 0.3f},    {0.7f, 1, 0.3f},    {0.3f, 1, 0.7f},
  {0.7f, 0.3f, 1},    {0.3f, 0.7f, 1},    {1, 0, 0},          {0, 1, 0},          {0, 0, 1},
  {1, 0, 1},          {0, 1, 1},          {1, 1, 0},          {0.5f, 0, 0},       {0, 0.5f, 0},
  {0, 0, 0.5f},       {0.5f, 0, 0.5f},    {0, 0.5f, 0.5f},    {0.5f, 0.5f, 0},    {1, 0.5f, 0.5f},
  {0.5f, 1, 0.5f},    {0.5f, 0.5f, 1},    {1, 0.5f, 1},       {0.5f, 1, 1},       {1, 1, 0.5f},
};

namespace {

void SetSegmentMaterial(int i)
{
  const GLfloat *c = SEGMENT_COLOURS[i % 30];
  const GLfloat colour[4] = {c[0], c[1], c[2], 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
}

}  // namespace

void DrawSegmentFaces(Segmentation &segmentation, bool segmentColours)
{
  R3Mesh &mesh = *segmentation.mesh;
  for (int i = 0; i < segmentation.segments.NEntries(); i++) {
    if (segmentColours) SetSegmentMaterial(i);
    Segment *segment = segmentation.segments.Kth(i);
    for (int k = 0; k < segment->faces.NEntries(); k++) mesh.RenderFace(segment->faces.Kth(k));
  }
}


void SegmentFaceBuffer::Build(Segmentation &segmentation)
{
  R3Mesh &mesh = *segmentation.mesh;
  std::vector<GLfloat> data;
  data.reserve(static_cast<size_t>(mesh.faces.NEntries()) * 18);
  first.clear();
  count.clear();
  for (int s = 0; s < segmentation.segments.NEntries(); s++) {
    Segment *segment = segmentation.segments.Kth(s);
    first.push_back(static_cast<GLint>(data.size() / 6));
    for (int k = 0; k < segment->faces.NEntries(); k++) {
      R3MeshFace *face = segment->faces.Kth(k);
      if (!(face->flags & R3MeshFace::PlaneValidFlag)) mesh.RefreshFacePlane(face);
      const GLfloat normal[3] = {static_cast<GLfloat>(face->plane.a), static_cast<GLfloat>(face->plane.b),
                                 static_cast<GLfloat>(face->plane.c)};
      for (int corner : {1, 2, 0}) {
        const R3MeshVertex *v = face->vertex[corner];
        data.insert(data.end(), {normal[0], normal[1], normal[2], static_cast<GLfloat>(v->position.x),
                                 static_cast<GLfloat>(v->position.y), static_cast<GLfloat>(v->position.z)});
      }
    }
    count.push_back(static_cast<GLsizei>(data.size() / 6) - first.back());
  }
  if (!buffer) glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(GLfloat)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  valid = true;
}

void SegmentFaceBuffer::Draw(Segmentation &segmentation, bool segmentColours)
{
  if (!valid) Build(segmentation);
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
