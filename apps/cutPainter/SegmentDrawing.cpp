#include "SegmentDrawing.h"

const GLfloat SEGMENT_COLOURS[30][3] = {
  {0.5f, 0.5f, 0.5f}, {0.7f, 0, 0},       {0, 0.7f, 0},       {0, 0, 0.7f},       {0.7f, 0, 0.7f},
  {0, 0.7f, 0.7f},    {1, 0.3f, 0.7f},    {1, 0.7f, 0.3f},    {0.7f, 1, 0.3f},    {0.3f, 1, 0.7f},
  {0.7f, 0.3f, 1},    {0.3f, 0.7f, 1},    {1, 0, 0},          {0, 1, 0},          {0, 0, 1},
  {1, 0, 1},          {0, 1, 1},          {1, 1, 0},          {0.5f, 0, 0},       {0, 0.5f, 0},
  {0, 0, 0.5f},       {0.5f, 0, 0.5f},    {0, 0.5f, 0.5f},    {0.5f, 0.5f, 0},    {1, 0.5f, 0.5f},
  {0.5f, 1, 0.5f},    {0.5f, 0.5f, 1},    {1, 0.5f, 1},       {0.5f, 1, 1},       {1, 1, 0.5f},
};

void DrawSegmentFaces(Segmentation &segmentation, bool segmentColours)
{
  R3Mesh &mesh = *segmentation.mesh;
  for (int i = 0; i < segmentation.segments.NEntries(); i++) {
    if (segmentColours) {
      const GLfloat *c = SEGMENT_COLOURS[i % 30];
      const GLfloat colour[4] = {c[0], c[1], c[2], 1};
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
    }
    Segment *segment = segmentation.segments.Kth(i);
    for (int k = 0; k < segment->faces.NEntries(); k++) mesh.RenderFace(segment->faces.Kth(k));
  }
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

void SetFrameMaterial()
{
  const GLfloat ambient[4] = {0.1f, 0.1f, 0.1f, 1}, diffuse[4] = {0.5f, 0.5f, 1, 1},
                specular[4] = {0.3f, 0.3f, 0.3f, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1);
}
