// Compact copies of what the flood fill of a cut reads: for every face the
// face beside each of its edges and the edge's id, its segment and its area,
// and the stamps of faces and edges. Walking these arrays instead of the
// face and edge records visits the same faces in the same order, and so
// finds the same pieces with the same area sums, several times faster on a
// mesh of millions of faces.
#pragma once

#include <vector>

#include <mora/R3Mesh.h>

namespace mora {

struct CutGraph {
  // Copies the mesh; call it again when faces change segments other than
  // through CutSegment and UndoCut (which keep the copy current).
  void Build(const R3Mesh &mesh);
  // Whether the copy was built from a mesh of this many faces and edges.
  bool Fits(const R3Mesh &mesh) const;

  // across[3 f + k]: the face across edge k of face f, by the rule of the
  // flood fill (the edge's face[0], or its face[1] when face[0] is f); -1
  // when there is none.
  std::vector<int> across;
  std::vector<int> edgeIds;  // edgeIds[3 f + k]: the id of edge k of face f
  // What the fill reads of a face it may step to, side by side.
  struct Face {
    double area;  // half the length of (p1 - p0) x (p2 - p0)
    int segment;  // the face's segment field
    int mark;
  };
  std::vector<Face> faces;
  std::vector<int> edgeMark;
};

}  // namespace mora
