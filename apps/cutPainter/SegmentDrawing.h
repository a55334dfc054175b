// How the cutting tool draws a segmentation: the faces of each segment in
// its colour, their edges in a colour that shows on it, the vertex spheres,
// and the buffers that keep a frame cheap on big meshes.
#pragma once

#include <vector>

#include <GL/gl.h>

#include <mora/R3Viewer.h>
#include <mora/R3Mesh.h>
#include <mora/SegmentColours.h>
#include <mora/SegmentLabels.h>

namespace mora {

// The segment colours are the shared table SEGMENT_COLOUR_TABLE
// (SegmentColours.h); a segment's entry is chosen by its rule.
// The colour of the faces while segment colours are off: white, which no
// entry of the table is (so it never looks like a segment's grey).
extern const GLfloat NO_SEGMENT_COLOUR[3];
// The colour of the edges over faces of a colour (black or white, whichever
// differs more from the colour as the light shows it).
void EdgeColourOver(const GLfloat colour[3], GLfloat edge[3]);

// The tool's fixed GL state, set once after the window opens: the grey
// clear colour, global ambient light, local viewer, two-sided lighting (the
// back of a face is lit as its front, so a mesh whose faces point inwards is
// lit from the camera too), one directional light along the view, depth
// test and face culling.
void SetUpToolGL();
// How every frame starts: the camera loaded (projection reset), colour and
// depth cleared to white, face culling off while back faces are shown, and
// the material every frame starts from, for front and back.
void StartFrame(const R3ViewCamera &camera, bool backFaces);
// Before the faces: lighting on, the faces pushed back in depth a little
// (polygon offset), so that lines drawn on them are never hidden by them,
// and the colour of faces without segment colours as the front and back
// material, which segment colours then replace.
void StartFaces();
// After the faces: no more offset.
void EndFaces();

// For each segment in order: with colours (a table entry per segment
// position) its colour as the front and back ambient and diffuse material;
// then its faces with RenderFace.
void DrawSegmentFaces(R3Mesh &mesh, const SegmentLabels &segmentation, const std::vector<int> *colours);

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

  // Builds the buffer when it is not valid, then draws it, with colours as
  // DrawSegmentFaces.
  void Draw(const R3Mesh &mesh, const SegmentLabels &segmentation, const std::vector<int> *colours);
  // The edges of the faces as lines, unlit, segment by segment in the
  // colour that shows over the segment's colour (colours null: black, as
  // over the white background); after Draw.
  void DrawEdges(const R3Mesh &mesh, const SegmentLabels &segmentation, const std::vector<int> *colours);
  // The faces changed segment: the next Draw rebuilds.
  void Invalidate() { valid = false; }

private:
  void Build(const R3Mesh &mesh, const SegmentLabels &segmentation);

  GLuint buffer = 0;
  bool valid = false;
  std::vector<GLint> first;    // per segment: its first vertex in the buffer
  std::vector<GLsizei> count;  // per segment: its vertices (3 per face)
};

// A sphere at every vertex of a mesh, drawn from one sphere, lit as the
// fixed pipeline lights a sphere of the current material: the vertex
// positions are in one buffer (12 bytes a vertex), and while the spheres
// show a few pixels wide (as on a big mesh seen whole) each is one point
// whose pixels a shader shades as the sphere's (one draw of all points);
// larger, one sphere of triangles is drawn at every vertex by one instanced
// draw. Where the GL has no shaders or instancing, one display list of the
// sphere is called at every vertex.
class VertexSpheres {
public:
  VertexSpheres() = default;
  VertexSpheres(const VertexSpheres &) = delete;
  VertexSpheres &operator=(const VertexSpheres &) = delete;

  // Spheres of the radius at the mesh's vertices, seen through the camera
  // in a window of the height in pixels.
  void Draw(const R3Mesh &mesh, double radius, const R3ViewCamera &camera, int height);

private:
  bool Prepare(const R3Mesh &mesh);
  GLuint program = 0, pointProgram = 0, positions = 0;
  GLint centreAttribute = -1, radiusUniform = -1, pointRadiusUniform = -1, pointScaleUniform = -1;
  bool tried = false, shaders = false;
  int nvertices = 0;
  struct Shape {
    GLuint vertices = 0, indices = 0, list = 0;
    GLsizei nindices = 0;
  } shapes[3];
};

}  // namespace mora
