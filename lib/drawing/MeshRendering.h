// Drawing a mesh with immediate-mode GL: its faces, edges and vertices, and
// each of them in a flat colour made from its index (index + 1 as a 24-bit
// red-green-blue value, lighting off, then on again), for picking by colour.
// The loops go through the mesh's arrays in index order.
#pragma once

#include <mora/R3Mesh.h>

namespace mora {

// RenderFaces.
void Render(R3Mesh &mesh);
void RenderVertices(const R3Mesh &mesh);
void RenderEdges(const R3Mesh &mesh);
void RenderFaces(R3Mesh &mesh);
void RenderVertexIndices(const R3Mesh &mesh);
void RenderEdgeIndices(const R3Mesh &mesh);
void RenderFaceIndices(R3Mesh &mesh);
// A sphere of 0.001 times the largest extent of the mesh's bbox.
void RenderVertex(const R3Mesh &mesh, const R3MeshVertex *vertex);
void RenderEdge(const R3MeshEdge *edge);
// A polygon with the face's plane normal, sent once, and its three corners;
// refreshes the face's plane first when PlaneValidFlag is clear.
void RenderFace(R3Mesh &mesh, R3MeshFace *face);

}  // namespace mora
