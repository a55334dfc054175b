// The in-memory triangle mesh: vertex, edge and face records linked to each
// other. Records are plain structures that tools read and write directly;
// value, mark and data are scratch fields the library never reads.
#pragma once

#include "PtrArray.h"
#include "R3Box.h"
#include "R3Plane.h"
#include "R3Point.h"
#include "RecordPool.h"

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

  // Drawing, through the installed MeshDrawing (fatal without one). Render
  // is RenderFaces; the loops go through the arrays in index order. The
  // index variants draw each record in a flat colour made from its index
  // (index + 1 as a 24-bit red-green-blue value) with lighting off, and
  // leave lighting on. RenderVertex draws a sphere of 0.001 times the
  // largest extent of the mesh's bbox; RenderFace refreshes the face's plane
  // first when PlaneValidFlag is clear and sends its normal once.
  virtual void Render();
  virtual void RenderVertices();
  virtual void RenderEdges();
  virtual void RenderFaces();
  virtual void RenderVertexIndices();
  virtual void RenderEdgeIndices();
  virtual void RenderFaceIndices();
  virtual void RenderVertex(R3MeshVertex *vertex);
  virtual void RenderEdge(R3MeshEdge *edge);
  virtual void RenderFace(R3MeshFace *face);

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

  // Reads a mesh file into this (empty) mesh; the face count, 0 on failure.
  int LoadFile(const char *path);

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
  R3MeshEdge *edgeBlock = nullptr;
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
