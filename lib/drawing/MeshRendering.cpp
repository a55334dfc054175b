/*
 * Sends a mesh to GL in immediate mode, one element at a time. The loops over vertices, edges and
 * faces pass each element to the matching single-element function, and the index variants only set
 * a colour before that same call, so the picking pass covers the same shapes as the visible one. A
 * current GL context is needed throughout.
 */
#include <mora/MeshRendering.h>

#include <algorithm>

#include <GL/gl.h>

#include <mora/R3Sphere.h>

namespace mora {

namespace {

// Draw flags of the vertex spheres: filled, with normals and texture coordinates.
constexpr unsigned int VERTEX_SPHERE_DRAW_FLAGS = 0x332;

void SetIndexColor(int index)
{
  // The added 1 keeps black free for a background cleared to black. Index 0 gives (0, 0, 1) and
  // index 65535 gives (1, 0, 0); indices must stay below 16777215, where the three bytes wrap to
  // black.
  const unsigned int value = static_cast<unsigned int>(index) + 1;
  glColor3ub(static_cast<GLubyte>(value >> 16), static_cast<GLubyte>(value >> 8), static_cast<GLubyte>(value));
}

}  // namespace

void Render(R3Mesh &mesh) { RenderFaces(mesh); }

void RenderVertices(const R3Mesh &mesh)
{
  for (int i = 0; i < mesh.vertices.NEntries(); i++) RenderVertex(mesh, mesh.vertices.Kth(i));
}

void RenderEdges(const R3Mesh &mesh)
{
  for (int i = 0; i < mesh.edges.NEntries(); i++) RenderEdge(mesh.edges.Kth(i));
}

void RenderFaces(R3Mesh &mesh)
{
  for (int i = 0; i < mesh.faces.NEntries(); i++) RenderFace(mesh, mesh.faces.Kth(i));
}

void RenderVertexIndices(const R3Mesh &mesh)
{
  // Lighting would shade the colour and lose the index in it. It is on after the loop, whatever
  // its state was before.
  glDisable(GL_LIGHTING);
  for (int i = 0; i < mesh.vertices.NEntries(); i++) {
    SetIndexColor(i);
    RenderVertex(mesh, mesh.vertices.Kth(i));
  }
  glEnable(GL_LIGHTING);
}

void RenderEdgeIndices(const R3Mesh &mesh)
{
  glDisable(GL_LIGHTING);
  for (int i = 0; i < mesh.edges.NEntries(); i++) {
    SetIndexColor(i);
    RenderEdge(mesh.edges.Kth(i));
  }
  glEnable(GL_LIGHTING);
}

void RenderFaceIndices(R3Mesh &mesh)
{
  glDisable(GL_LIGHTING);
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    SetIndexColor(i);
    RenderFace(mesh, mesh.faces.Kth(i));
  }
  glEnable(GL_LIGHTING);
}

void RenderVertex(const R3Mesh &mesh, const R3MeshVertex *vertex)
{
  // A bbox whose largest side is 2 gives spheres of radius 0.002.
  const R3Vector extent = mesh.bbox.max - mesh.bbox.min;
  const double radius = 0.001 * std::max(extent.x, std::max(extent.y, extent.z));
  R3Sphere(vertex->position, radius).Render(VERTEX_SPHERE_DRAW_FLAGS);
}

void RenderEdge(const R3MeshEdge *edge)
{
  const R3Point &a = edge->vertex[0]->position, &b = edge->vertex[1]->position;
  glBegin(GL_LINE_STRIP);
  glVertex3d(a.x, a.y, a.z);
  glVertex3d(b.x, b.y, b.z);
  glEnd();
}

void RenderFace(R3Mesh &mesh, R3MeshFace *face)
{
  // The normal is read only after this refresh, which is why the mesh is not const here.
  if (!(face->flags & R3MeshFace::PlaneValidFlag)) mesh.RefreshFacePlane(face);
  const R3Vector normal = face->plane.Normal();
  glBegin(GL_POLYGON);
  glNormal3d(normal.x, normal.y, normal.z);
  for (const R3MeshVertex *corner : face->vertex) glVertex3d(corner->position.x, corner->position.y, corner->position.z);
  glEnd();
}

}  // namespace mora
