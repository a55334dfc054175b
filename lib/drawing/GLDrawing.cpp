// Shapes and transformations drawn with immediate-mode OpenGL and GLU
// quadrics.
#include <mora/GLDrawing.h>

#include <cmath>
#include <dlfcn.h>
#include <link.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <mora/GeometryConstants.h>
#include <mora/GeometryDrawing.h>
#include <mora/R2Arc.h>
#include <mora/R2Box.h>
#include <mora/R2Circle.h>
#include <mora/R3Box.h>
#include <mora/R3Circle.h>
#include <mora/R3Cylinder.h>
#include <mora/R3Matrix.h>
#include <mora/R3Shape.h>
#include <mora/R3Sphere.h>
#include <mora/R3Triangle.h>
#include <mora/Report.h>
#include <mora/UnitCircle.h>

namespace mora {

namespace {

// Flag bits shared by the draw calls and by triangle.flags. The case labels in DrawTriangle are
// sums of them: 0x132 is SURFACE, FACE_NORMAL, GENERATED_TEXCOORDS and VERTEX_NORMALS.
constexpr unsigned int OUTLINE = 0x001;
constexpr unsigned int SURFACE = 0x002;
constexpr unsigned int FACE_NORMAL = 0x010;
constexpr unsigned int GENERATED_TEXCOORDS = 0x020;
constexpr unsigned int VERTEX_NORMALS = 0x100;
constexpr unsigned int VERTEX_TEXCOORDS = 0x200;

// One quadric shared by every sphere and cylinder: its normal setting stays
// as the last surface drawing left it when a later one asks for neither.
GLUquadricObj *SharedQuadric()
{
  // Made on the first call and reused from then on, so draw style, texture and orientation carry
  // over from one shape to the next unless they are set again.
  static GLUquadricObj *quadric = nullptr;
  if (!quadric) {
    quadric = gluNewQuadric();
    if (!quadric) ReportFatal("Unable to allocate quadric for drawing");
  }
  return quadric;
}

// Vertex normals win when both normal flags are given. Texture and fill style are set on every
// call because an outline drawn earlier may have left them otherwise.
void SetQuadricSurfaceStyle(GLUquadricObj *quadric, unsigned int flags)
{
  if (flags & VERTEX_NORMALS) gluQuadricNormals(quadric, static_cast<GLenum>(GLU_SMOOTH));
  else if (flags & FACE_NORMAL) gluQuadricNormals(quadric, static_cast<GLenum>(GLU_FLAT));
  gluQuadricTexture(quadric, (flags & VERTEX_TEXCOORDS) ? GL_TRUE : GL_FALSE);
  gluQuadricDrawStyle(quadric, static_cast<GLenum>(GLU_FILL));
}

// Multiplies on the right of the current GL matrix, so the new transformation reaches the vertices
// before those already there.
void MultiplyGL(const R3Matrix &matrix)
{
  double values[16];
  matrix.CopyColumnMajor(values);
  glMultMatrixd(values);
}

// Turns +z onto the given direction about the current origin.
void AlignGLZTo(const R3Vector &direction)
{
  R3Matrix rotation;
  rotation.AlignZTo(direction);
  MultiplyGL(rotation);
}

// Emits a point in the plane z = 0, so the caller must already have moved the origin to the centre
// and turned +z onto the circle's normal.
void CircleVertex(const R2Point &unit, double radius) { glVertex3d(radius * unit.x, radius * unit.y, 0.0); }

// The texture coordinates generated from a triangle position: the two
// components other than the plane normal's largest (earlier axis on ties).
void GeneratedTexCoord(const R3Plane &plane, const R3Point &position)
{
  const double n[3] = {plane.a < 0 ? -plane.a : plane.a, plane.b < 0 ? -plane.b : plane.b,
                       plane.c < 0 ? -plane.c : plane.c};
  // Strict comparisons keep the earlier axis on a tie. For the normal (0.2, -0.9, 0.4) the sizes
  // are 0.2, 0.9 and 0.4, so k is 1 and the coordinates are (z, x) of the position.
  int k = 0;
  if (n[1] > n[k]) k = 1;
  if (n[2] > n[k]) k = 2;
  glTexCoord2d(position[(k + 1) % 3], position[(k + 2) % 3]);
}

// Holds no data of its own: what lasts between calls is GL's state and the shared quadric. The
// methods need a current GL context, and those that move the origin put the matrix back before
// returning.
class GLGeometryDrawing : public GeometryDrawing {
public:
  void DrawSphere(const R3Sphere &sphere, unsigned int flags) override
  {
    GLUquadricObj *quadric = SharedQuadric();
    glPushMatrix();
    glTranslated(sphere.center.x, sphere.center.y, sphere.center.z);
    if (flags & SURFACE) {
      SetQuadricSurfaceStyle(quadric, flags);
      gluSphere(quadric, sphere.radius, 8, 8);
    }
    if (flags & OUTLINE) {
      // This stays in the shared quadric, so a later surface that asks for neither kind of normal
      // is drawn without any.
      gluQuadricNormals(quadric, static_cast<GLenum>(GLU_NONE));
      gluQuadricTexture(quadric, GL_FALSE);
      gluQuadricDrawStyle(quadric, static_cast<GLenum>(GLU_SILHOUETTE));
      gluSphere(quadric, sphere.radius, 8, 8);
    }
    glPopMatrix();
  }

  void DrawCylinder(const R3Cylinder &cylinder, unsigned int flags) override
  {
    GLUquadricObj *quadric = SharedQuadric();
    const double baseRadius = cylinder.base.radius;
    const double topRadius = cylinder.top.radius;
    const double height = cylinder.axis.length;
    glPushMatrix();
    glTranslated(cylinder.axis.start.x, cylinder.axis.start.y, cylinder.axis.start.z);
    // gluCylinder builds along +z from the origin, so the origin goes to the axis start first and
    // +z is then turned onto the axis.
    AlignGLZTo(cylinder.axis.direction);
    if (flags & SURFACE) {
      SetQuadricSurfaceStyle(quadric, flags);
      gluCylinder(quadric, baseRadius, topRadius, height, 16, 1);
      // A GLU disk faces +z, which at the base points into the cylinder. GLU_INSIDE turns it round
      // to face outwards, and the setting must be put back at once because the quadric is shared.
      gluQuadricOrientation(quadric, static_cast<GLenum>(GLU_INSIDE));
      gluDisk(quadric, 0.0, baseRadius, 16, 1);
      gluQuadricOrientation(quadric, static_cast<GLenum>(GLU_OUTSIDE));
      glTranslated(0.0, 0.0, height);
      gluDisk(quadric, 0.0, baseRadius, 16, 1);
      // Returns to the base, from which the outline below is measured.
      glTranslated(0.0, 0.0, -height);
    }
    if (flags & OUTLINE) {
      gluQuadricDrawStyle(quadric, static_cast<GLenum>(GLU_SILHOUETTE));
      gluCylinder(quadric, baseRadius, topRadius, height, 16, 1);
    }
    glPopMatrix();
  }

  void DrawCircle(const R3Circle &circle, unsigned int flags) override
  {
    glPushMatrix();
    glTranslated(circle.center.x, circle.center.y, circle.center.z);
    AlignGLZTo(circle.plane.Normal());
    if (flags & SURFACE) {
      // The normal is in the turned frame, where +z is the circle's own normal; the current matrix
      // takes it to the right direction.
      if (flags & FACE_NORMAL) glNormal3d(0.0, 0.0, 1.0);
      glBegin(GL_POLYGON);
      for (int k = 0; k < UNIT_CIRCLE_POINTS; k++) {
        if (flags & VERTEX_TEXCOORDS) glTexCoord2d(UnitCircleTexCoord(k).x, UnitCircleTexCoord(k).y);
        CircleVertex(UnitCirclePoint(k), circle.radius);
      }
      glEnd();
    }
    if (flags & OUTLINE) {
      glBegin(GL_LINE_LOOP);
      for (int k = 0; k < UNIT_CIRCLE_POINTS; k++) CircleVertex(UnitCirclePoint(k), circle.radius);
      glEnd();
    }
    glPopMatrix();
  }

  void DrawBox(const R3Box &box, unsigned int flags) override
  {
    const R3Point &lo = box.min;
    const R3Point &hi = box.max;
    // Corners 0 to 3 go round the low x side and 4 to 7 repeat them at high x, so corner k + 4
    // lies across from corner k. The index tables below depend on this order.
    const R3Point corner[8] = {{lo.x, lo.y, lo.z}, {lo.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {lo.x, hi.y, lo.z},
                               {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {hi.x, hi.y, lo.z}};
    if (flags & SURFACE) {
      // Sides run -x, +x, -y, +y, -z, +z, matching the rows of normals. Each lists its corners
      // counterclockwise seen from outside: 3, 0, 1 goes down y and then up z, which gives -x.
      static const int sides[6][4] = {{3, 0, 1, 2}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                      {7, 3, 2, 6}, {3, 7, 4, 0}, {1, 5, 6, 2}};
      static const double normals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
      static const double texCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      glBegin(GL_QUADS);
      for (int side = 0; side < 6; side++) {
        if (flags & FACE_NORMAL) glNormal3dv(normals[side]);
        for (int k = 0; k < 4; k++) {
          if (flags & VERTEX_TEXCOORDS) glTexCoord2dv(texCoords[k]);
          const R3Point &p = corner[sides[side][k]];
          glVertex3d(p.x, p.y, p.z);
        }
      }
      glEnd();
    }
    if (flags & OUTLINE) {
      // One strip covers all twelve edges. They cannot be traced without repeats, so three of its
      // fifteen segments, 4-5, 1-2 and 6-7, are drawn twice.
      static const int strip[16] = {0, 1, 2, 3, 0, 4, 5, 6, 7, 4, 5, 1, 2, 6, 7, 3};
      glBegin(GL_LINE_STRIP);
      for (int k : strip) glVertex3d(corner[k].x, corner[k].y, corner[k].z);
      glEnd();
    }
  }

  void DrawTriangle(const R3Triangle &triangle, unsigned int flags) override
  {
    // A feature counts only when the caller asks for it and the triangle has it.
    const unsigned int effective = flags & triangle.flags;
    const R3Plane &plane = triangle.plane;
    switch (effective) {
    case 0x012: case 0x032: case 0x112: case 0x132: case 0x232: case 0x332: {
      // The six usual combinations: one polygon and nothing else.
      const bool vertexNormals = effective & VERTEX_NORMALS;
      const bool vertexTexCoords = effective & VERTEX_TEXCOORDS;
      // The triangle's own texture coordinates take precedence; only 0x032 and 0x132 generate them
      // here.
      const bool generated = (effective & GENERATED_TEXCOORDS) && !vertexTexCoords;
      glBegin(GL_POLYGON);
      // GL keeps the current normal until it is changed, so one call serves every vertex.
      if (!vertexNormals) glNormal3d(plane.a, plane.b, plane.c);
      for (const R3TriangleVertex *v : triangle.vertex) {
        if (vertexNormals) glNormal3d(v->normal.x, v->normal.y, v->normal.z);
        if (vertexTexCoords) glTexCoord2d(v->texCoord.x, v->texCoord.y);
        else if (generated) GeneratedTexCoord(plane, v->position);
        glVertex3d(v->position.x, v->position.y, v->position.z);
      }
      glEnd();
      return;
    }
    default:
      break;
    }
    if (effective & SURFACE) {
      // When the vertices bring their own normals the plane's is not sent, as each vertex would
      // replace it.
      const bool vertexNormalsAsked = (flags & VERTEX_NORMALS) && (triangle.flags & VERTEX_NORMALS);
      glBegin(GL_POLYGON);
      if ((effective & FACE_NORMAL) && !vertexNormalsAsked) glNormal3d(plane.a, plane.b, plane.c);
      for (const R3TriangleVertex *v : triangle.vertex) {
        if (effective & VERTEX_NORMALS) glNormal3d(v->normal.x, v->normal.y, v->normal.z);
        // Decided by the caller's flags alone: a triangle without its own coordinates gets
        // generated ones here, whether or not GENERATED_TEXCOORDS is set.
        if (flags & VERTEX_TEXCOORDS) {
          if (effective & VERTEX_TEXCOORDS) glTexCoord2d(v->texCoord.x, v->texCoord.y);
          else GeneratedTexCoord(plane, v->position);
        }
        glVertex3d(v->position.x, v->position.y, v->position.z);
      }
      glEnd();
    }
    if (effective & OUTLINE) {
      glBegin(GL_LINE_LOOP);
      for (const R3TriangleVertex *v : triangle.vertex) glVertex3d(v->position.x, v->position.y, v->position.z);
      glEnd();
    }
  }

  void DrawBox(const R2Box &box, unsigned int flags) override
  {
    // Only emits vertices, so it must run between glBegin and glEnd. The same order round the box
    // suits both the quad and the closed loop.
    const auto corners = [&box] {
      glVertex2d(box.min.x, box.min.y);
      glVertex2d(box.max.x, box.min.y);
      glVertex2d(box.max.x, box.max.y);
      glVertex2d(box.min.x, box.max.y);
    };
    if (flags & SURFACE) {
      glBegin(GL_QUADS);
      corners();
      glEnd();
    }
    if (flags & OUTLINE) {
      glBegin(GL_LINE_LOOP);
      corners();
      glEnd();
    }
  }

  void DrawCircle(const R2Circle &circle, unsigned int flags) override
  {
    // Centre and radius are applied to each point here, so unlike the R3 circle this leaves the GL
    // matrix alone.
    const auto points = [&circle] {
      for (int k = 0; k < UNIT_CIRCLE_POINTS; k++) {
        const R2Point &u = UnitCirclePoint(k);
        glVertex2d(circle.center.x + circle.radius * u.x, circle.center.y + circle.radius * u.y);
      }
    };
    if (flags & SURFACE) {
      glBegin(GL_POLYGON);
      points();
      glEnd();
    }
    if (flags & OUTLINE) {
      glBegin(GL_LINE_LOOP);
      points();
      glEnd();
    }
  }

  // An arc is always a line, so the flags are ignored. Both ends are computed exactly, and table
  // points fill in between them.
  void DrawArc(const R2Arc &arc, unsigned int) override
  {
    const R2Circle &c = arc.circle;
    const auto at = [&c](double angle) {
      glVertex2d(c.center.x + c.radius * std::cos(angle), c.center.y + c.radius * std::sin(angle));
    };
    glBegin(GL_LINE_STRIP);
    at(arc.startAngle);
    // The table's points whose angles lie strictly inside the arc, in order
    // from the start (the arc may run past 2 pi).
    const double step = 2.0 * R3_PI / UNIT_CIRCLE_POINTS;
    // Two turns cover angles from 0 up to 4 pi. An arc from 1.5 pi to 2.5 pi takes its points up
    // to 2 pi from the first turn and the rest from the second.
    for (int turn = 0; turn < 2; turn++) {
      for (int k = 0; k < UNIT_CIRCLE_POINTS; k++) {
        const double angle = turn * 2.0 * R3_PI + k * step;
        // Strict on both sides, so a table point that falls on an end is not emitted twice.
        if (angle > arc.startAngle && angle < arc.stopAngle) {
          const R2Point &u = UnitCirclePoint(k);
          glVertex2d(c.center.x + c.radius * u.x, c.center.y + c.radius * u.y);
        }
      }
    }
    at(arc.stopAngle);
    glEnd();
  }

  // Replaces the current GL matrix, where MultiplyMatrix adds to it. GL reads the sixteen values
  // column by column.
  void LoadMatrix(const R3Matrix &matrix) override
  {
    double values[16];
    matrix.CopyColumnMajor(values);
    glLoadMatrixd(values);
  }
  void MultiplyMatrix(const R3Matrix &matrix) override { MultiplyGL(matrix); }
  void PushMatrix() override { glPushMatrix(); }
  void PopMatrix() override { glPopMatrix(); }
  // Tells GL which winding counts as the front, which face culling and two-sided lighting go by.
  void SetFrontFace(bool clockwise) override { glFrontFace(clockwise ? GL_CW : GL_CCW); }
};

}  // namespace

void InstallGLDrawing()
{
  // Static, because its address is handed over and must stay valid after this function returns.
  // Calling again installs the same object.
  static GLGeometryDrawing geometry;
  InstallGeometryDrawing(&geometry);
}

namespace {

// Called once for each loaded object. RTLD_NOLOAD loads nothing new, and RTLD_NODELETE marks a
// library already present so that a later dlclose does not unmap it. An empty name, as the main
// program has, is skipped.
int PinLibrary(dl_phdr_info *info, size_t, void *)
{
  if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  // Any other value would end the walk before the remaining libraries.
  return 0;
}

}  // namespace

// Reaches only what is loaded at the time of the call; libraries opened afterwards need another
// call.
void PinLoadedLibraries() { dl_iterate_phdr(PinLibrary, nullptr); }

}  // namespace mora
