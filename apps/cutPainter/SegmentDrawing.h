// How the cutting tool draws a segmentation: the faces of each segment in
// its colour, and the display lists that keep a frame cheap on big meshes.
#pragma once

#include <vector>

#include <GL/gl.h>

#include <mora/R3Viewer.h>
#include <mora/R3Mesh.h>
#include <mora/SegmentLabels.h>

namespace mora {

// The colour of segment position i is entry i mod SEGMENT_COLOUR_COUNT of
// the library's SEGMENT_COLOUR_TABLE.

// The tool's fixed GL state, set once after the window opens: the grey
// clear colour, global ambient light, local viewer, one directional light
// along the view, depth test and face culling.
void SetUpToolGL();
// How every frame starts: the camera loaded (projection reset), colour and
// depth cleared to white, face culling off while back faces are shown, and
// the material every frame starts from, for front and back.
void StartFrame(const R3ViewCamera &camera, bool backFaces);
// Before the faces: lighting on and a grey front material, which segment
// colours then replace.
void StartFaces();

// For each segment in order: with colours on, its colour as the front and
// back ambient and diffuse material; then its faces with RenderFace.
void DrawSegmentFaces(R3Mesh &mesh, const SegmentLabels &segmentation, bool segmentColours);

// The faces of every segment, in the order DrawSegmentFaces draws them, in
// one vertex buffer of float normals and positions, drawn with one
// glDrawArrays per segment. The values are the ones GL makes of RenderFace's
// calls (the face's plane normal once, then the three corners, as floats),
// and each face is the triangle of corners 1, 2, 0, which is how GL draws a
// polygon of three corners; so the pixels are those of DrawSegmentFaces
// (its tests and the benchmark compare them). But building the buffer costs a fraction of compiling the
// calls into a display list, which on a mesh of millions of faces would keep
// the first frame waiting for seconds, and a frame costs what drawing from a
// vertex buffer costs.
class SegmentFaceBuffer {
public:
  SegmentFaceBuffer() = default;
  SegmentFaceBuffer(const SegmentFaceBuffer &) = delete;
  SegmentFaceBuffer &operator=(const SegmentFaceBuffer &) = delete;

  // Builds the buffer when it is not valid, then draws it.
  void Draw(const R3Mesh &mesh, const SegmentLabels &segmentation, bool segmentColours);
  // The faces changed segment: the next Draw rebuilds.
  void Invalidate() { valid = false; }

private:
  void Build(const R3Mesh &mesh, const SegmentLabels &segmentation);

  GLuint buffer = 0;
  bool valid = false;
  std::vector<GLint> first;    // per segment: its first vertex in the buffer
  std::vector<GLsizei> count;  // per segment: its vertices (3 per face)
};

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

}  // namespace mora
