// The in-memory triangle mesh: vertex, edge and face records linked to each
// other. Records are plain structures that tools read and write directly;
// value, mark and data are scratch fields the library never reads.
#pragma once

#include <mora/PtrArray.h>
#include <mora/R3Box.h>
#include <mora/R3Plane.h>
#include <mora/R3Point.h>
#include <mora/RecordPool.h>
#include <mora/Report.h>

namespace mora {

struct R3MeshEdge;
struct R3MeshFace;

struct R3MeshVertex {
  enum { OwnedFlag = 1, NormalValidFlag = 2 };
  PtrArray<R3MeshEdge> edges;
  R3Point position;
  R3Vector normal;
  int id = -1;
  unsigned int flags = 0;
  double value = 0;
  int mark = 0;
  void *data = nullptr;
};

struct R3MeshEdge {
  enum { OwnedFlag = 1, LengthValidFlag = 2 };
  R3MeshVertex *vertex[2] = {nullptr, nullptr};
  R3MeshFace *face[2] = {nullptr, nullptr};
  double length = 0;
  int id = -1;
  unsigned int flags = 0;
  double value = 0;
  int mark = 0;
  void *data = nullptr;
};

struct R3MeshFace {
  enum { OwnedFlag = 1, PlaneValidFlag = 2, BoxValidFlag = 4 };
  R3MeshVertex *vertex[3] = {nullptr, nullptr, nullptr};
  R3MeshEdge *edge[3] = {nullptr, nullptr, nullptr};
  R3Plane plane;
  R3Box bbox{R3Point(1, 1, 1), R3Point(-1, -1, -1)};
  int material = -1;
  int segment = 0;
  int id = -1;
  unsigned int flags = 0;
  double value = 0;
  int mark = 0;
  void *data = nullptr;
};

class R3Mesh {
public:
  R3Mesh();
  R3Mesh(const R3Mesh &) = delete;
  R3Mesh &operator=(const R3Mesh &) = delete;
  virtual ~R3Mesh();

  // Creation. A null record makes the mesh allocate (and own) a fresh one.
  virtual R3MeshVertex *NewVertex(const R3Point &position, const R3Vector &normal, R3MeshVertex *record = nullptr);
  virtual R3MeshVertex *NewVertex(const R3Point &position, R3MeshVertex *record = nullptr);
  virtual R3MeshEdge *NewEdge(R3MeshVertex *a, R3MeshVertex *b, R3MeshEdge *record = nullptr);
  // Null when an edge already holds a face on the side this face needs.
  virtual R3MeshFace *NewFace(R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c,
                              R3MeshEdge *ab, R3MeshEdge *bc, R3MeshEdge *ca, R3MeshFace *record = nullptr);
  virtual R3MeshFace *NewFace(R3MeshEdge *ab, R3MeshEdge *bc, R3MeshEdge *ca, R3MeshFace *record = nullptr);
  virtual R3MeshFace *NewFace(R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c, R3MeshFace *record = nullptr);

  // Removal.
  virtual void EraseVertex(R3MeshVertex *vertex);
  virtual void EraseEdge(R3MeshEdge *edge);
  virtual void EraseFace(R3MeshFace *face);
  virtual void FuseVertices(R3MeshVertex *v1, R3MeshVertex *v2);
  virtual void FuseCoincidentVertices();

  // Editing (R3MeshEditing.cpp). Faces made to replace a face copy its
  // material and segment. For an edge a-b, face[0] is the face in which it
  // runs from a to b.
  // ContractEdge merges vertex[1] into vertex[0], which it moves to the
  // point (the midpoint by default) and returns; it removes the edge, the
  // faces beside it and their edges at vertex[1]. Null, nothing changed, when
  // a vertex other than the two opposite corners is joined to both ends,
  // when another edge joins the ends, or when both faces have the same
  // opposite corner.
  virtual R3MeshVertex *ContractEdge(R3MeshEdge *edge);
  virtual R3MeshVertex *ContractEdge(R3MeshEdge *edge, const R3Point &point);
  // Contracts the edge vertex[0]-vertex[1] and then the merged vertex with
  // vertex[2], at the point (the centroid by default). Null, nothing changed,
  // when either contraction would be refused.
  virtual R3MeshVertex *ContractFace(R3MeshFace *face);
  virtual R3MeshVertex *ContractFace(R3MeshFace *face, const R3Point &point);
  // Divides the edge where it crosses the plane; null, nothing changed, when
  // it does not cross it, crosses within 1e-6 of an end, or lies in it.
  virtual R3MeshVertex *DivideEdge(R3MeshEdge *edge, const R3Plane &plane);
  // Divides the edge at the point (the midpoint by default) and each face
  // beside it in two; returns the new vertex m and stores the new edges a-m
  // and m-b where asked.
  virtual R3MeshVertex *DivideEdge(R3MeshEdge *edge, const R3Point &point, R3MeshEdge **out1 = nullptr,
                                   R3MeshEdge **out2 = nullptr);
  virtual R3MeshVertex *DivideEdge(R3MeshEdge *edge);
  // Turns the edge to join the corners opposite it; false, nothing changed,
  // on a border or when those corners are one vertex or already joined.
  virtual bool RotateEdge(R3MeshEdge *edge);
  // Exchanges the edge's end points and its two sides.
  virtual R3MeshEdge *ReverseEdge(R3MeshEdge *edge);
  // Reverses the corner order and the cached plane; the face keeps its sides
  // on its edges, so it runs against them until it is reversed back.
  virtual R3MeshFace *ReverseFace(R3MeshFace *face);
  // Divides the face into three around a new vertex at the point, which it
  // returns; stores the faces on its edges 0, 1 and 2 where asked.
  virtual R3MeshVertex *DivideFace(R3MeshFace *face, const R3Point &point, R3MeshFace **out1 = nullptr,
                                   R3MeshFace **out2 = nullptr, R3MeshFace **out3 = nullptr);
  // Divides the face into four at the midpoints of its edges, dividing the
  // faces across them in two; returns the middle face.
  virtual R3MeshFace *RefineFace(R3MeshFace *face);

  // Consistency hooks.
  virtual bool VerifyVertex(R3MeshVertex *vertex);
  virtual bool VerifyEdge(R3MeshEdge *edge);
  virtual bool VerifyFace(R3MeshFace *face);
  virtual bool VerifyMesh();

  // Removes a record from its array, moving the last one into its place.
  virtual void DetachVertex(R3MeshVertex *vertex);
  virtual void DetachEdge(R3MeshEdge *edge);
  virtual void DetachFace(R3MeshFace *face);

  // Cached quantities.
  virtual void RefreshVertexNormal(R3MeshVertex *vertex);
  virtual void RefreshEdgeLength(R3MeshEdge *edge);
  virtual void RefreshFacePlane(R3MeshFace *face);
  virtual void RefreshFaceBox(R3MeshFace *face);
  virtual void BindFace(R3MeshFace *face, R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c,
                        R3MeshEdge *ab, R3MeshEdge *bc, R3MeshEdge *ca);

  void MoveVertex(R3MeshVertex *vertex, const R3Point &position);
  R3MeshEdge *EdgeBetween(R3MeshVertex *a, R3MeshVertex *b) const;
  R3MeshEdge *CornerEdge(R3MeshVertex *vertex, R3MeshEdge *edge, R3MeshFace *face) const;
  R3Point FaceCentroid(const R3MeshFace *face) const;
  R3Point AreaCentroid() const;
  double MeanCentroidDistance() const;

  // Reads a mesh file into this (empty) mesh; the face count, 0 on failure,
  // with why in the reports.
  int LoadFile(const char *path, ReportSink &reports);

  // Tells the record pools how many records a reader is about to create.
  void ReserveRecords(size_t nvertices, size_t nedges, size_t nfaces);
  // Allocates vertexBlock / faceBlock for a reader: n initialised records
  // that the mesh links like a caller's and deletes with itself.
  R3MeshVertex *NewVertexBlock(size_t n);
  R3MeshFace *NewFaceBlock(size_t n);
  // Gives each vertex's edge list room for as many edges as it has corners
  // among the given vertex ids, which spares a reader the repeated growing of
  // millions of small lists; the mesh it builds comes out the same.
  void ReserveEdgeLists(const int *corner_ids, size_t n);

  PtrArray<R3MeshVertex> vertices;
  PtrArray<R3MeshEdge> edges;
  PtrArray<R3MeshFace> faces;
  R3MeshVertex *vertexBlock = nullptr;
  R3MeshFace *faceBlock = nullptr;
  char name[128] = {0};
  R3Box bbox;

private:
  // Whether a record that neither the mesh's pools nor its blocks hold was
  // ever linked in.
  bool linkedCallerRecords = false;
  size_t vertexBlockSize = 0, faceBlockSize = 0;
  RecordPool<R3MeshVertex> vertexPool;
  RecordPool<R3MeshEdge> edgePool;
  RecordPool<R3MeshFace> facePool;
};

// Half the length of (p1 - p0) x (p2 - p0).
double FaceArea(const R3MeshFace *face);
// The cached length, plane and box where they are current, otherwise what
// RefreshEdgeLength, RefreshFacePlane and RefreshFaceBox would cache: the same numbers
// either way, read without changing the mesh.
double EdgeLength(const R3MeshEdge *edge);
R3Plane FacePlane(const R3MeshFace *face);
R3Box FaceBox(const R3MeshFace *face);

}  // namespace mora
