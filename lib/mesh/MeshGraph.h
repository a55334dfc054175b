// The flat index arrays that the algorithms over a mesh walk instead of its
// vertex, edge and face records: face areas, the edges with their faces and
// vertices, every vertex's edges with their lengths, and every face's
// neighbours across its edges. Reading them in order instead of chasing
// record pointers visits the same elements in the same order several times
// faster on a mesh of millions of faces, and keeps the mesh itself unread
// and unchanged while the algorithms run.
//
// A graph is built once from a mesh that does not change afterwards, and is
// only read from then on, so any number of threads may share it. It holds
// the parts it was asked for; each algorithm says which parts it reads.
#pragma once

#include <vector>

#include <mora/R3Mesh.h>

namespace mora {

class MeshGraph {
public:
  enum Part : unsigned {
    FACE_AREAS = 1,              // faceArea
    EDGES = 2,                   // edges
    VERTEX_EDGES = 4,            // first, neighbour, length
    FACE_NEIGHBOURS = 8,         // across, faceEdge
    MEAN_CENTROID_DISTANCE = 16,  // meanCentroidDistance
    ALL_PARTS = 31,
  };

  // Reads the mesh (vertices, edges and faces by their ids, which are their
  // places in the mesh's arrays) and nothing else of it: the edge lengths
  // are those R3Mesh::RefreshEdgeLength gives. The parts are made on all
  // threads (ThreadCount); they are the same for every thread count.
  explicit MeshGraph(const R3Mesh &mesh, unsigned parts = ALL_PARTS);

  int NVertices() const { return nvertices; }
  int NEdges() const { return nedges; }
  int NFaces() const { return nfaces; }
  bool Has(unsigned wanted) const { return (parts & wanted) == wanted; }

  // FACE_AREAS: half the length of (p1 - p0) x (p2 - p0) of every face.
  std::vector<double> faceArea;
  // MEAN_CENTROID_DISTANCE: the mesh's size, R3Mesh::MeanCentroidDistance.
  double meanCentroidDistance = 0;

  // EDGES: every edge in edge order, its faces (face[0] the one in which it
  // runs from vertex[0] to vertex[1]; -1 where there is none) and vertices.
  struct Edge {
    int face[2];
    int vertex[2];
    // Faces on both sides: only such an edge can lie between two segments.
    bool Inner() const { return face[0] >= 0 && face[1] >= 0; }
  };
  std::vector<Edge> edges;

  // VERTEX_EDGES: the edges of vertex v, in the order of its edge list, are
  // the entries first[v] .. first[v + 1] - 1: the vertex at the edge's other
  // end and the edge's length.
  std::vector<int> first, neighbour;
  std::vector<double> length;

  // FACE_NEIGHBOURS: entry 3 f + k for edge k of face f: the face across it
  // (the edge's face[0], or its face[1] when face[0] is f; -1 when there is
  // none) and the edge's id.
  std::vector<int> across, faceEdge;

private:
  unsigned parts;
  int nvertices, nedges, nfaces;
};

}  // namespace mora
