// Checks the invariants every mesh operation keeps; returns the first broken
// one as text, or an empty string.
#pragma once

#include <string>

#include "R3Mesh.h"

inline std::string BrokenMeshInvariant(const R3Mesh &mesh)
{
  for (int i = 0; i < mesh.vertices.NEntries(); i++)
    if (mesh.vertices[i]->id != i) return "vertex " + std::to_string(i) + " has a wrong id";
  for (int i = 0; i < mesh.edges.NEntries(); i++) {
    const R3MeshEdge *edge = mesh.edges[i];
    if (edge->id != i) return "edge " + std::to_string(i) + " has a wrong id";
    for (const R3MeshVertex *end : edge->vertex) {
      int listed = 0;
      for (int k = 0; k < end->edges.NEntries(); k++) listed += (end->edges[k] == edge);
      if (listed != 1) return "edge " + std::to_string(i) + " is not listed once at an end point";
    }
  }
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    const R3MeshFace *face = mesh.faces[i];
    if (face->id != i) return "face " + std::to_string(i) + " has a wrong id";
    for (int k = 0; k < 3; k++) {
      const R3MeshEdge *edge = face->edge[k];
      const R3MeshVertex *a = face->vertex[k], *b = face->vertex[(k + 1) % 3];
      if (!((edge->vertex[0] == a && edge->vertex[1] == b) || (edge->vertex[0] == b && edge->vertex[1] == a)))
        return "face " + std::to_string(i) + " edge " + std::to_string(k) + " does not join its corners";
      const R3MeshFace *side = (edge->vertex[0] == a) ? edge->face[0] : edge->face[1];
      if (side != face) return "face " + std::to_string(i) + " is not on the right side of edge " + std::to_string(k);
    }
  }
  return "";
}
