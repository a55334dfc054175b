/*
 * Copies the mesh's face neighbours, edge ids, areas and segments into flat arrays.
 */
#include "CutGraph.h"

namespace mora {

void CutGraph::Build(const R3Mesh &mesh)
{
  const int nfaces = mesh.faces.NEntries();
  across.resize(3 * static_cast<size_t>(nfaces));
  edgeIds.resize(3 * static_cast<size_t>(nfaces));
  faces.resize(static_cast<size_t>(nfaces));
  // assign, unlike resize, also clears the stamps left by an earlier build.
  edgeMark.assign(static_cast<size_t>(mesh.edges.NEntries()), 0);
  for (int f = 0; f < nfaces; f++) {
    const R3MeshFace *face = mesh.faces.Kth(f);
    for (int k = 0; k < 3; k++) {
      const R3MeshEdge *edge = face->edge[k];
      const R3MeshFace *h = (edge->face[0] == face) ? edge->face[1] : edge->face[0];
      // Faces take three slots each, so edge 2 of face 4 is at 14.
      across[3 * static_cast<size_t>(f) + k] = h ? h->id : -1;
      edgeIds[3 * static_cast<size_t>(f) + k] = edge->id;
    }
    faces[static_cast<size_t>(f)] = Face{FaceArea(face), face->segment, 0};
  }
}

bool CutGraph::Fits(const R3Mesh &mesh) const
{
  // Compares counts only; changed segments go unnoticed.
  return faces.size() == static_cast<size_t>(mesh.faces.NEntries()) &&
         edgeMark.size() == static_cast<size_t>(mesh.edges.NEntries());
}

}  // namespace mora
