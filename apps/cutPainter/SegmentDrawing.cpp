// Draws the segments' faces and edges, and the mesh's vertices as spheres, with OpenGL; a current
// context is needed throughout. Faces go out one by one or from a vertex buffer that
// SegmentFaceBuffer fills while it is not valid and then draws as one range per segment.
// VertexSpheres prepares its shapes and shaders once and draws points, instances or display lists,
// depending on the size on screen and what the context offers. SetUpToolGL fixes the light,
// StartFrame loads camera and material, and StartFaces and EndFaces enclose the filled faces. The
// macro makes glext.h declare its functions, so it must precede the includes.
#define GL_GLEXT_PROTOTYPES 1
#include "SegmentDrawing.h"

#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include <mora/MeshRendering.h>
#include <mora/Parallel.h>
#include <mora/SegmentColours.h>

namespace mora {


const GLfloat NO_SEGMENT_COLOUR[3] = {1, 1, 1};

// Gives black or white, whichever stands out from the lit face. White lights to 0.76 in each
// channel, a luminance of 0.76, so its edges are black; pure red reaches about 0.33 and gets white
// ones.
void EdgeColourOver(const GLfloat colour[3], GLfloat edge[3])
{
  // The colour as the light shows a face turned 45 degrees from the view:
  // ambient, diffuse and the broad highlight of the material.
  GLfloat lit[3];
  for (int k = 0; k < 3; k++) lit[k] = 0.55f * colour[k] + 0.21f;
  const GLfloat luminance = 0.2126f * lit[0] + 0.7152f * lit[1] + 0.0722f * lit[2];
  const GLfloat value = luminance >= 0.5f ? 0 : 1;
  for (int k = 0; k < 3; k++) edge[k] = value;
}

namespace {

// Replaces the ambient and diffuse values that StartFrame set and leaves its specular and
// shininess in force.
void SetMaterial(const GLfloat c[3])
{
  const GLfloat colour[4] = {c[0], c[1], c[2], 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
}

// The entry wraps around the table, so an entry equal to the table's size gets the first colour.
// The unsigned cast keeps the index inside the table for a negative entry as well.
const GLfloat *SegmentColour(const std::vector<int> &colours, size_t s)
{
  return SEGMENT_COLOUR_TABLE[static_cast<unsigned>(colours[s]) % SEGMENT_COLOUR_COUNT];
}

}  // namespace

// Without colours the material current at the call stays in use for every segment.
void DrawSegmentFaces(R3Mesh &mesh, const SegmentLabels &segmentation, const std::vector<int> *colours)
{
  for (int i = 0; i < segmentation.NSegments(); i++) {
    if (colours) SetMaterial(SegmentColour(*colours, static_cast<size_t>(i)));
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
    // All three corners get the face's own normal, which makes the shading flat.
    const GLfloat normal[3] = {static_cast<GLfloat>(plane.a), static_cast<GLfloat>(plane.b),
                               static_cast<GLfloat>(plane.c)};
    // A face takes 18 floats, three corners of six, so position 2 starts at float 36. Calls for
    // separate ranges of positions therefore never write to the same place.
    GLfloat *out = data + static_cast<size_t>(p) * 18;
    // Starting at corner 1 only rotates the order; the winding is that of 0, 1, 2, so face culling
    // treats the face alike.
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
  // Lays the segments end to end, counted in corners: segments of 2 and 3 faces give first 0 and
  // 6, count 6 and 9, and 15 corners in all.
  for (int s = 0; s < nsegments; s++) {
    first[s] = corners;
    count[s] = static_cast<GLsizei>(segmentation.segmentStart[s + 1] - segmentation.segmentStart[s]) * 3;
    corners += count[s];
  }
  const int nfaces = corners / 3;
  const size_t bytes = static_cast<size_t>(corners) * 6 * sizeof(GLfloat);
  // The buffer's name is made once; a rebuild gives the same name new storage.
  if (!buffer) glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // The null pointer reserves the storage without filling it; the mapping below writes the
  // contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
  const int chunk = 1 << 14;
  // Rounded up so that the last, partly filled chunk counts: 20000 faces in chunks of 16384 make
  // 2, the second ending at 20000.
  const int nchunks = (nfaces + chunk - 1) / chunk;
  auto fill = [&](GLfloat *data) {
    ParallelFor(nchunks, [&](int c) {
      FillFaceCorners(mesh, segmentation, c * chunk, std::min(nfaces, (c + 1) * chunk), data);
    });
  };
  // A buffer of no bytes cannot be mapped; without faces the code takes the copying branch, with
  // nothing to copy.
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

// Mesh and labels are read only when the buffer is rebuilt, the colours on each call. New colours
// thus show at once, while a new grouping of the faces shows only after valid has been cleared.
void SegmentFaceBuffer::Draw(const R3Mesh &mesh, const SegmentLabels &segmentation, const std::vector<int> *colours)
{
  if (!valid) Build(mesh, segmentation);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  // With a buffer bound the pointers are byte offsets: each corner takes 24 bytes, the normal at 0
  // and the position at 12.
  glNormalPointer(GL_FLOAT, 6 * sizeof(GLfloat), nullptr);
  glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), reinterpret_cast<const void *>(3 * sizeof(GLfloat)));
  // One draw call per segment, since the material can only change between calls.
  for (size_t s = 0; s < first.size(); s++) {
    if (colours) SetMaterial(SegmentColour(*colours, s));
    if (count[s] > 0) glDrawArrays(GL_TRIANGLES, first[s], count[s]);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Draws the same ranges as Draw but as outlines, with no normals because lighting is off. The
// polygon mode is set back to filled at the end, but lighting stays off until something such as
// StartFaces enables it.
void SegmentFaceBuffer::DrawEdges(const R3Mesh &mesh, const SegmentLabels &segmentation, const std::vector<int> *colours)
{
  if (!valid) Build(mesh, segmentation);
  glDisable(GL_LIGHTING);
  glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 6 * sizeof(GLfloat), reinterpret_cast<const void *>(3 * sizeof(GLfloat)));
  // Black is used for all edges when no colours are given.
  GLfloat edge[3] = {0, 0, 0};
  for (size_t s = 0; s < first.size(); s++) {
    if (colours) EdgeColourOver(SegmentColour(*colours, s), edge);
    glColor3fv(edge);
    if (count[s] > 0) glDrawArrays(GL_TRIANGLES, first[s], count[s]);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// GL transforms a light's position by the model-view matrix current when it is set and keeps it in
// eye coordinates. Setting it under the identity, before a camera is loaded, makes the light
// follow the viewer.
void SetUpToolGL()
{
  glClearColor(0.78431374f, 0.78431374f, 0.78431374f, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  // Back faces are lit with their normals reversed, which matters once StartFrame turns culling
  // off.
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  // Normals are brought back to unit length after the transformation; the scaled display lists of
  // VertexSpheres::Draw depend on it.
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

// Sets the state a frame starts from: the camera, a white background in place of SetUpToolGL's
// grey, culling according to backFaces, and the base material.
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
  SetMaterial(NO_SEGMENT_COLOUR);
  // Pushes filled faces slightly back in depth, so that lines lying exactly on them, such as those
  // of DrawEdges, are not hidden in patches. The offset applies to filled polygons only.
  glPolygonOffset(1, 1);
  glEnable(GL_POLYGON_OFFSET_FILL);
}

void EndFaces() { glDisable(GL_POLYGON_OFFSET_FILL); }

namespace {

// A unit sphere as an octahedron whose triangles are split in four
// `level` times, the corners pushed onto the sphere: its corners (each also
// its normal) and triangles.
void UnitSphere(int level, std::vector<GLfloat> &corners, std::vector<GLushort> &triangles)
{
  // Each level has four times the triangles of the one before: levels 0, 1 and 2 have 8, 32 and
  // 128 triangles on 6, 18 and 66 corners, so the corner numbers fit in a GLushort.
  std::vector<std::array<double, 3>> points = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<std::array<int, 3>> faces = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                           {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
  for (int l = 0; l < level; l++) {
    std::map<std::pair<int, int>, int> middle;
    const auto between = [&](int a, int b) {
      // The smaller corner comes first in the key, so the two triangles sharing an edge find the
      // same middle corner instead of each adding one.
      const std::pair<int, int> key(std::min(a, b), std::max(a, b));
      const auto found = middle.find(key);
      if (found != middle.end()) return found->second;
      std::array<double, 3> m;
      // The sum need not be halved, since only its direction survives the scaling: (1, 0, 0) and
      // (0, 1, 0) give (1, 1, 0), then about (0.71, 0.71, 0).
      for (int k = 0; k < 3; k++) m[k] = points[a][k] + points[b][k];
      const double length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
      for (double &x : m) x /= length;
      points.push_back(m);
      return middle[key] = static_cast<int>(points.size()) - 1;
    };
    std::vector<std::array<int, 3>> finer;
    for (const std::array<int, 3> &f : faces) {
      const int ab = between(f[0], f[1]), bc = between(f[1], f[2]), ca = between(f[2], f[0]);
      // All four parts keep the winding of the triangle they replace, so the outside stays the
      // front for culling.
      finer.push_back({f[0], ab, ca});
      finer.push_back({ab, f[1], bc});
      finer.push_back({ca, bc, f[2]});
      finer.push_back({ab, bc, ca});
    }
    faces = finer;
  }
  corners.clear();
  for (const std::array<double, 3> &p : points)
    for (double x : p) corners.push_back(static_cast<GLfloat>(x));
  triangles.clear();
  for (const std::array<int, 3> &f : faces)
    for (int i : f) triangles.push_back(static_cast<GLushort>(i));
}

// The sphere's corner lit as the fixed pipeline lights it (light 0 along
// its direction, a local viewer, the front material), for spheres of the
// uniform radius centred at the per-instance attribute.
const char *SPHERE_VERTEX_SHADER = R"(#version 120
attribute vec3 centre;
uniform float radius;
void main()
{
  vec4 eye = gl_ModelViewMatrix * vec4(centre + radius * gl_Vertex.xyz, 1.0);
  vec3 n = normalize(gl_NormalMatrix * gl_Normal);
  vec3 l = normalize(gl_LightSource[0].position.xyz);
  vec3 v = normalize(-eye.xyz);
  float d = max(dot(n, l), 0.0);
  float s = d > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), gl_FrontMaterial.shininess) : 0.0;
  vec4 colour = gl_FrontLightModelProduct.sceneColor + gl_FrontLightProduct[0].ambient +
                d * gl_FrontLightProduct[0].diffuse + s * gl_FrontLightProduct[0].specular;
  gl_FrontColor = vec4(clamp(colour.rgb, 0.0, 1.0), 1.0);
  gl_Position = gl_ProjectionMatrix * eye;
}
)";
// The light was worked out at the corners, so the colour interpolated between them is simply
// passed on.
const char *SPHERE_FRAGMENT_SHADER = R"(#version 120
void main() { gl_FragColor = gl_Color; }
)";

// A sphere of the uniform radius (scale: pixels per unit at distance 1) as
// one point: its size is the sphere's on screen, and each of its pixels
// inside the circle is shaded with the sphere's normal there, lit as above.
const char *POINT_VERTEX_SHADER = R"(#version 120
uniform float radius;
uniform float scale;
void main()
{
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  gl_PointSize = max(2.0, 2.0 * radius * scale / max(-eye.z, 1e-6));
  gl_Position = gl_ProjectionMatrix * eye;
}
)";
// c runs from -1 to 1 across the point: its middle gives the normal (0, 0, 1), facing the viewer,
// while a corner has r2 = 2 and is discarded. gl_PointCoord counts downwards, hence the minus on
// c.y. The direction to the viewer is taken as +z for every pixel.
const char *POINT_FRAGMENT_SHADER = R"(#version 120
void main()
{
  vec2 c = gl_PointCoord * 2.0 - 1.0;
  float r2 = dot(c, c);
  if (r2 > 1.0) discard;
  vec3 n = vec3(c.x, -c.y, sqrt(1.0 - r2));
  vec3 l = normalize(gl_LightSource[0].position.xyz);
  float d = max(dot(n, l), 0.0);
  float s = d > 0.0 ? pow(max(dot(n, normalize(l + vec3(0.0, 0.0, 1.0))), 0.0), gl_FrontMaterial.shininess) : 0.0;
  vec4 colour = gl_FrontLightModelProduct.sceneColor + gl_FrontLightProduct[0].ambient +
                d * gl_FrontLightProduct[0].diffuse + s * gl_FrontLightProduct[0].specular;
  gl_FragColor = vec4(clamp(colour.rgb, 0.0, 1.0), 1.0);
}
)";

// Returns 0 when the source does not compile, after deleting the shader, so the caller has nothing
// to free.
GLuint CompiledShader(GLenum kind, const char *source)
{
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint compiled = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The linked program of the two shaders; 0 when they do not compile or link.
GLuint LinkedProgram(const char *vertexSource, const char *fragmentSource, const char *attribute)
{
  const GLuint vertex = CompiledShader(GL_VERTEX_SHADER, vertexSource);
  const GLuint fragment = CompiledShader(GL_FRAGMENT_SHADER, fragmentSource);
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  // Generic attribute 0 would stand for the corner itself.
  if (attribute) glBindAttribLocation(program, 1, attribute);
  glLinkProgram(program);
  // A shader attached to a program is only marked by this call and goes with the program, so both
  // can be given up whether or not the link succeeded.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Whether the context's version is at least major.minor.
bool VersionAtLeast(int major, int minor)
{
  // The string is null without a context, and one that does not start with two numbers fails the
  // scan; both count as too old. For 3.3, a context of 4.1 passes by its major number and 3.2
  // fails by its minor one.
  const char *text = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  int a = 0, b = 0;
  if (!text || std::sscanf(text, "%d.%d", &a, &b) != 2) return false;
  return a > major || (a == major && b >= minor);
}

}  // namespace

// Runs once; later calls return the first result, even a failure. True means the shader paths can
// be used, false that Draw must use the display lists, which are made before the first check that
// can fail. The vertex positions are copied only here, so the shader paths go on showing the
// vertices as they were at the first draw.
bool VertexSpheres::Prepare(const R3Mesh &mesh)
{
  if (tried) return shaders;
  tried = true;
  nvertices = mesh.vertices.NEntries();
  for (int level = 0; level < 3; level++) {
    std::vector<GLfloat> corners;
    std::vector<GLushort> triangles;
    UnitSphere(level, corners, triangles);
    Shape &shape = shapes[level];
    shape.nindices = static_cast<GLsizei>(triangles.size());
    glGenBuffers(1, &shape.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, shape.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(GLfloat)), corners.data(),
                 GL_STATIC_DRAW);
    glGenBuffers(1, &shape.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shape.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(GLushort)),
                 triangles.data(), GL_STATIC_DRAW);
    // The same sphere as a display list, for GLs without instancing.
    shape.list = glGenLists(1);
    glNewList(shape.list, GL_COMPILE);
    glBegin(GL_TRIANGLES);
    for (GLushort i : triangles) {
      // On a unit sphere about the origin a corner's position is also its normal, so the same
      // three floats serve for both.
      glNormal3fv(&corners[3 * i]);
      glVertex3fv(&corners[3 * i]);
    }
    glEnd();
    glEndList();
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

  // glVertexAttribDivisor, which the instanced path needs, is part of core OpenGL from 3.3 on.
  if (!VersionAtLeast(3, 3)) return shaders = false;
  program = LinkedProgram(SPHERE_VERTEX_SHADER, SPHERE_FRAGMENT_SHADER, "centre");
  pointProgram = LinkedProgram(POINT_VERTEX_SHADER, POINT_FRAGMENT_SHADER, nullptr);
  if (!program || !pointProgram) return shaders = false;
  centreAttribute = glGetAttribLocation(program, "centre");
  radiusUniform = glGetUniformLocation(program, "radius");
  pointRadiusUniform = glGetUniformLocation(pointProgram, "radius");
  pointScaleUniform = glGetUniformLocation(pointProgram, "scale");
  // A location of -1 means that the linked program has no such input, and drawing with it could
  // not place or size the spheres.
  if (centreAttribute < 0 || radiusUniform < 0 || pointRadiusUniform < 0 || pointScaleUniform < 0)
    return shaders = false;

  std::vector<GLfloat> centres(static_cast<size_t>(nvertices) * 3);
  for (int i = 0; i < nvertices; i++) {
    const R3Point &p = mesh.vertices.Kth(i)->position;
    centres[3 * i] = static_cast<GLfloat>(p.x);
    centres[3 * i + 1] = static_cast<GLfloat>(p.y);
    centres[3 * i + 2] = static_cast<GLfloat>(p.z);
  }
  glGenBuffers(1, &positions);
  glBindBuffer(GL_ARRAY_BUFFER, positions);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(centres.size() * sizeof(GLfloat)), centres.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  return shaders = true;
}

// Picks the way to draw from the size one sphere would have at the mesh's centre, so all spheres
// of a frame are drawn alike: points below 8 pixels of radius, instanced triangles from there on,
// or display lists at any size when there are no shaders.
void VertexSpheres::Draw(const R3Mesh &mesh, double radius, const R3ViewCamera &camera, int height)
{
  Prepare(mesh);
  // The sphere's radius in pixels at the distance of the mesh's centre.
  const R3Point centre((mesh.bbox.min.x + mesh.bbox.max.x) / 2, (mesh.bbox.min.y + mesh.bbox.max.y) / 2,
                       (mesh.bbox.min.z + mesh.bbox.max.z) / 2);
  // The lower bound avoids a division by zero when the camera sits at the centre; the size then
  // comes out huge and the finest shape is taken.
  const double distance = std::max(R3Distance(camera.frame.origin, centre), 1e-30);
  // Here yfov acts as the angle from the view axis to the window's upper edge. With height 600 and
  // a tangent of 0.5 the scale is 600, so a radius of 0.01 at distance 2 covers 3 pixels.
  const double scale = height / 2.0 / std::tan(camera.yfov);
  const double pixels = radius * scale / distance;
  // The coarsest shape serves only the display lists, because with shaders anything below 8 pixels
  // is drawn as points.
  const Shape &shape = shapes[pixels < 4 ? 0 : pixels < 16 ? 1 : 2];
  if (shaders && pixels < 8) {
    glUseProgram(pointProgram);
    glUniform1f(pointRadiusUniform, static_cast<GLfloat>(radius));
    glUniform1f(pointScaleUniform, static_cast<GLfloat>(scale));
    // Lets the vertex shader's gl_PointSize take effect; the point sprite mode below supplies
    // gl_PointCoord to the fragment shader.
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glEnable(GL_POINT_SPRITE);
    glBindBuffer(GL_ARRAY_BUFFER, positions);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_POINTS, 0, nvertices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_POINT_SPRITE);
    glDisable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glUseProgram(0);
    return;
  }
  glBindBuffer(GL_ARRAY_BUFFER, shape.vertices);
  if (!shaders) {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int i = 0; i < mesh.vertices.NEntries(); i++) {
      const R3Point &p = mesh.vertices.Kth(i)->position;
      // The unit sphere is moved and scaled for one vertex at a time, and the matrix is restored
      // so that the transformations do not add up.
      glPushMatrix();
      glTranslated(p.x, p.y, p.z);
      glScaled(radius, radius, radius);
      glCallList(shape.list);
      glPopMatrix();
    }
    return;
  }
  glUseProgram(program);
  glUniform1f(radiusUniform, static_cast<GLfloat>(radius));
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  // Both pointers refer to the buffer bound at this moment, the shape's corners, which are read as
  // positions and as normals. They must be set before positions is bound for the centres.
  glVertexPointer(3, GL_FLOAT, 0, nullptr);
  glNormalPointer(GL_FLOAT, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, positions);
  glEnableVertexAttribArray(static_cast<GLuint>(centreAttribute));
  glVertexAttribPointer(static_cast<GLuint>(centreAttribute), 3, GL_FLOAT, GL_FALSE, 0, nullptr);
  // The centre advances once per sphere instead of once per corner, so all corners of an instance
  // share it.
  glVertexAttribDivisor(static_cast<GLuint>(centreAttribute), 1);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, shape.indices);
  glDrawElementsInstanced(GL_TRIANGLES, shape.nindices, GL_UNSIGNED_SHORT, nullptr, nvertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  // The divisor belongs to the attribute's state, not to the program; left at 1 it would affect
  // later draws that use the same attribute.
  glVertexAttribDivisor(static_cast<GLuint>(centreAttribute), 0);
  glDisableVertexAttribArray(static_cast<GLuint>(centreAttribute));
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
}

}  // namespace mora
