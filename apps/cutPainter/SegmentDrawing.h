// How the cutting tool draws a segmentation: the faces of each segment in
// its colour, and the display lists that keep a frame cheap on big meshes.
#pragma once

#include <GL/gl.h>

#include "Segmentation.h"

// The colour of segment position i is entry i mod 30 (red, green, blue).
extern const GLfloat SEGMENT_COLOURS[30][3];

// The tool's fixed GL state, set once after the window opens: the grey
// clear colour, global ambient light, local viewer, one directional light
// along the view, depth test and face culling.
void SetUpToolGL();
// The material every frame starts from, for front and back.
void SetFrameMaterial();

// For each segment in order: with colours on, its colour as the front and
// back ambient and diffuse material; then its faces with RenderFace.
void DrawSegmentFaces(Segmentation &segmentation, bool segmentColours);

// A display list of what only changes with the segmentation or a switch: the
// faces in their colours, the edges, the vertex spheres. Compiled from the
// very calls an immediate frame makes, it draws the same pixels, but a frame
// of a mesh of millions of faces no longer pays for millions of calls.
struct CachedDrawing {
  GLuint list = 0;
  bool valid = false;  // cleared when what the list draws has changed

  // Compiles draw() into the list when it is not valid, then calls the list.
  template <typename Draw> void Call(Draw draw)
  {
    if (!list) list = glGenLists(1);
    if (!valid) {
      glNewList(list, GL_COMPILE);
      draw();
      glEndList();
      valid = true;
    }
    glCallList(list);
  }
};
