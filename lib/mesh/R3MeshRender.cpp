// The mesh's drawing operations. They hold no GL: every primitive goes to the
// installed MeshDrawing, and vertex spheres to the shapes' own drawing.
#include <algorithm>

#include <mora/MeshDrawing.h>
#include <mora/R3Mesh.h>
#include <mora/R3Sphere.h>

namespace mora {

namespace {

// Draw flags of the vertex spheres: filled, with normals and texture coordinates.
constexpr unsigned int VERTEX_SPHERE_DRAW_FLAGS = 0x332;

// Packs index + 1 into red, green and blue, high byte first, so index 0 gives (0, 0, 1) and index
// 255 gives (0, 1, 0). Black stands for no record as long as the index stays below 16777215; from
// there on the bytes wrap and colours repeat.
void SetIndexColor(MeshDrawing &drawing, int index)
{
  const unsigned int value = static_cast<unsigned int>(index) + 1;
  drawing.SetColor(static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
                   static_cast<unsigned char>(value));
}

}  // namespace

void R3Mesh::Render() { RenderFaces(); }

void R3Mesh::RenderVertices()
{
  for (int i = 0; i < vertices.NEntries(); i++) RenderVertex(vertices.Kth(i));
}

void R3Mesh::RenderEdges()
{
  for (int i = 0; i < edges.NEntries(); i++) RenderEdge(edges.Kth(i));
}

void R3Mesh::RenderFaces()
{
  for (int i = 0; i < faces.NEntries(); i++) RenderFace(faces.Kth(i));
}

// The colour encodes the position in the array, not the vertex's id. Detaching a vertex moves the
// last one into its place, so colours drawn earlier no longer match after a removal.
void R3Mesh::RenderVertexIndices()
{
  MeshDrawing &drawing = RequireMeshDrawing();
  // Shading would alter the colours and with them the encoded index.
  drawing.SetLighting(false);
  for (int i = 0; i < vertices.NEntries(); i++) {
    SetIndexColor(drawing, i);
    RenderVertex(vertices.Kth(i));
  }
  drawing.SetLighting(true);
}

void R3Mesh::RenderEdgeIndices()
{
  MeshDrawing &drawing = RequireMeshDrawing();
  drawing.SetLighting(false);
  for (int i = 0; i < edges.NEntries(); i++) {
    SetIndexColor(drawing, i);
    RenderEdge(edges.Kth(i));
  }
  drawing.SetLighting(true);
}

void R3Mesh::RenderFaceIndices()
{
  MeshDrawing &drawing = RequireMeshDrawing();
  drawing.SetLighting(false);
  for (int i = 0; i < faces.NEntries(); i++) {
    SetIndexColor(drawing, i);
    RenderFace(faces.Kth(i));
  }
  // Lighting ends up on whatever its state was before the call.
  drawing.SetLighting(true);
}

void R3Mesh::RenderVertex(R3MeshVertex *vertex)
{
  const R3Vector extent = bbox.max - bbox.min;
  // The radius follows the longest side of the mesh's box: sides of 2, 5 and 1 give 0.005.
  const double radius = 0.001 * std::max(extent.x, std::max(extent.y, extent.z));
  R3Sphere(vertex->position, radius).Render(VERTEX_SPHERE_DRAW_FLAGS);
}

void R3Mesh::RenderEdge(R3MeshEdge *edge)
{
  RequireMeshDrawing().DrawEdge(edge->vertex[0]->position, edge->vertex[1]->position);
}

void R3Mesh::RenderFace(R3MeshFace *face)
{
  MeshDrawing &drawing = RequireMeshDrawing();
  // Drawing can thus write to the face, renewing a stale plane before its normal is used.
  if (!(face->flags & R3MeshFace::PlaneValidFlag)) RefreshFacePlane(face);
  drawing.DrawFace(face->plane.Normal(), face->vertex[0]->position, face->vertex[1]->position,
                   face->vertex[2]->position);
}

}  // namespace mora
