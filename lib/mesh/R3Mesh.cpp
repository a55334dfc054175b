/*
 * Builds, edits and measures a triangle mesh of vertex, edge and face records that point to each
 * other. Records come from the mesh's pools, from a block made for a reader, or from the caller;
 * the pools' records are marked with OwnedFlag and go back to them when erased. A record's id is
 * its place in the mesh's array, and removal keeps this true by moving the last record. Faces rest
 * on edges and edges on vertices, so erasing a vertex takes its edges along, and erasing an edge
 * its faces. Lengths, planes and boxes are cached behind valid flags that MoveVertex clears.
 */
#include <mora/R3Mesh.h>

#include <cstring>
#include <new>
#include <vector>

#include <mora/BlockMemory.h>
#include <mora/Report.h>

namespace mora {

namespace {

// A reader's block of n records (at least one) of zeroed memory from the
// large-block allocator, whose pages are asked for ahead of the reader on a
// second thread: with new[] the reader itself would take every page fault.
template <class T>
T *NewBlock(size_t n)
{
  // A request for no records still makes one, so the mesh has a block to point to and a second
  // request is noticed. DeleteBlock applies the same rule.
  const size_t count = n > 0 ? n : 1;
  T *block = static_cast<T *>(AllocateBlock(count * sizeof(T)));
  for (size_t i = 0; i < count; i++) new (block + i) T();
  return block;
}

template <class T>
void DeleteBlock(T *block, size_t n)
{
  // n must be the number given to NewBlock: it sets how many destructors run and the size
  // FreeBlock is told.
  if (!block) return;
  const size_t count = n > 0 ? n : 1;
  for (size_t i = 0; i < count; i++) block[i].~T();
  FreeBlock(block, count * sizeof(T));
}

}  // namespace

R3Mesh::R3Mesh() = default;

R3Mesh::~R3Mesh()
{
  if (!linkedCallerRecords) {
    // Every record is the mesh's own and goes with it, so unlinking them one
    // by one would change nothing anyone can see: release them together.
    for (int i = 0; i < vertices.NEntries(); i++) {
      R3MeshVertex *vertex = vertices.Kth(i);
      // A vertex holds an edge list, so its destructor has to run. This loop covers the pool's
      // vertices; DeleteBlock runs those of the block, which must not run twice.
      if (vertex->flags & R3MeshVertex::OwnedFlag) vertex->~R3MeshVertex();
    }
    DeleteBlock(vertexBlock, vertexBlockSize);
    DeleteBlock(faceBlock, faceBlockSize);
    return;
  }
  while (faces.NEntries() > 0) EraseFace(faces.Kth(0));
  while (edges.NEntries() > 0) EraseEdge(edges.Kth(0));
  while (vertices.NEntries() > 0) EraseVertex(vertices.Kth(0));
  // The blocks go last, since their records were still linked while the loops above erased them.
  // Those loops also write to the caller's records, which must therefore outlive the mesh.
  DeleteBlock(vertexBlock, vertexBlockSize);
  DeleteBlock(faceBlock, faceBlockSize);
}

void R3Mesh::ReserveRecords(size_t nvertices, size_t nedges, size_t nfaces)
{
  vertexPool.Reserve(nvertices);
  edgePool.Reserve(nedges);
  facePool.Reserve(nfaces);
}

// A second block would leave the first one's records unaccounted for.
R3MeshVertex *R3Mesh::NewVertexBlock(size_t n)
{
  if (vertexBlock) ReportFatal("Mesh already has a vertex block");
  // The records are not part of the mesh yet: each joins it when it is passed to NewVertex as its
  // record.
  vertexBlock = NewBlock<R3MeshVertex>(n);
  vertexBlockSize = n;
  return vertexBlock;
}

R3MeshFace *R3Mesh::NewFaceBlock(size_t n)
{
  if (faceBlock) ReportFatal("Mesh already has a face block");
  faceBlock = NewBlock<R3MeshFace>(n);
  faceBlockSize = n;
  return faceBlock;
}

// Counts the face corners at each vertex and sizes its edge list by that. A vertex with a closed
// ring of 6 triangles has 6 corners and 6 edges; where the ring is open, 6 triangles have 7 edges,
// one more than counted. Ids outside the mesh are skipped, and the vertices must already be in it.
void R3Mesh::ReserveEdgeLists(const int *corner_ids, size_t n)
{
  const int nvertices = vertices.NEntries();
  std::vector<int> corners(static_cast<size_t>(nvertices), 0);
  for (size_t i = 0; i < n; i++)
    if (corner_ids[i] >= 0 && corner_ids[i] < nvertices) corners[static_cast<size_t>(corner_ids[i])]++;
  for (int i = 0; i < nvertices; i++)
    if (corners[static_cast<size_t>(i)] > 0) vertices.Kth(i)->edges.Resize(corners[static_cast<size_t>(i)]);
}

R3MeshVertex *R3Mesh::NewVertex(const R3Point &position, const R3Vector &normal, R3MeshVertex *record)
{
  R3MeshVertex *vertex = NewVertex(position, record);
  // Set after the other NewVertex has run, because its MoveVertex clears NormalValidFlag.
  vertex->normal = normal;
  vertex->flags |= R3MeshVertex::NormalValidFlag;
  return vertex;
}

R3MeshVertex *R3Mesh::NewVertex(const R3Point &position, R3MeshVertex *record)
{
  R3MeshVertex *vertex = record;
  if (!vertex) {
    vertex = vertexPool.New();
    vertex->flags = R3MeshVertex::OwnedFlag;
  } else if (!(vertex >= vertexBlock && vertex < vertexBlock + vertexBlockSize)) {
    // A record from neither the pool nor the block is the caller's and can be looked at after the
    // mesh is gone, so the destructor must unlink everything one by one.
    linkedCallerRecords = true;
  }
  // Used instead of a plain assignment because it also grows the mesh's box to the new position.
  MoveVertex(vertex, position);
  vertex->id = vertices.NEntries();
  vertices.Insert(vertex);
  return vertex;
}

// Adds an edge without looking for one that already joins a and b; NewFace from three vertices
// looks first. The direction from a to b decides which side a face takes on it. Both ends list the
// edge, which FindEdge and EraseVertex depend on.
R3MeshEdge *R3Mesh::NewEdge(R3MeshVertex *a, R3MeshVertex *b, R3MeshEdge *record)
{
  R3MeshEdge *edge = record;
  if (!edge) {
    edge = edgePool.New();
    edge->flags = R3MeshEdge::OwnedFlag;
  } else {
    linkedCallerRecords = true;
  }
  edge->vertex[0] = a;
  edge->vertex[1] = b;
  edge->id = edges.NEntries();
  a->edges.Insert(edge);
  b->edges.Insert(edge);
  edges.Insert(edge);
  return edge;
}

R3MeshFace *R3Mesh::NewFace(R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c,
                            R3MeshEdge *ab, R3MeshEdge *bc, R3MeshEdge *ca, R3MeshFace *record)
{
  // The side a face needs on an edge is face[0] when the edge runs from the
  // face's corner i to corner i+1, face[1] otherwise.
  R3MeshVertex *corners[3] = {a, b, c};
  R3MeshEdge *sides[3] = {ab, bc, ca};
  // All three sides are checked before anything changes, so a refused face leaves the records as
  // they were. On an edge from 5 to 7, the face 5, 7, 9 takes face[0] and its neighbour 7, 5, 2
  // takes face[1]. A third face on that edge, or a neighbour that runs along it in the same
  // direction as the first, gets null.
  for (int i = 0; i < 3; i++) {
    int side = (sides[i]->vertex[0] == corners[i]) ? 0 : 1;
    if (sides[i]->face[side]) return nullptr;
  }
  R3MeshFace *face = record;
  if (!face) {
    face = facePool.New();
    face->flags = R3MeshFace::OwnedFlag;
  } else if (!(face >= faceBlock && face < faceBlock + faceBlockSize)) {
    linkedCallerRecords = true;
  }
  BindFace(face, a, b, c, ab, bc, ca);
  face->id = faces.NEntries();
  faces.Insert(face);
  return face;
}

namespace {

// The vertex both edges touch, or null when they do not meet. If they join the same two vertices,
// it is e1's first.
R3MeshVertex *SharedVertex(const R3MeshEdge *e1, const R3MeshEdge *e2)
{
  if (e1->vertex[0] == e2->vertex[0] || e1->vertex[0] == e2->vertex[1]) return e1->vertex[0];
  if (e1->vertex[1] == e2->vertex[0] || e1->vertex[1] == e2->vertex[1]) return e1->vertex[1];
  return nullptr;
}

// The first edge of a's list that touches b, unless a and b are one vertex.
R3MeshEdge *FindEdge(R3MeshVertex *a, R3MeshVertex *b)
{
  if (a == b) return nullptr;
  int n = a->edges.NEntries();
  for (int i = 0; i < n; i++) {
    R3MeshEdge *edge = a->edges.Kth(i);
    // Either direction counts, so a face finds the edge its neighbour made the other way round.
    if (edge->vertex[0] == b || edge->vertex[1] == b) return edge;
  }
  return nullptr;
}

}  // namespace

R3MeshFace *R3Mesh::NewFace(R3MeshEdge *ab, R3MeshEdge *bc, R3MeshEdge *ca, R3MeshFace *record)
{
  // Corner a lies between the sides ca and ab, and so on around the face. The edges must form a
  // triangle: two that do not meet would give a null corner.
  R3MeshVertex *a = SharedVertex(ca, ab);
  R3MeshVertex *b = SharedVertex(ab, bc);
  R3MeshVertex *c = SharedVertex(bc, ca);
  return NewFace(a, b, c, ab, bc, ca, record);
}

R3MeshFace *R3Mesh::NewFace(R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c, R3MeshFace *record)
{
  // An edge made for one side is in the lists before the next side is looked up. The corners must
  // be three different vertices, as FindEdge finds nothing between a vertex and itself and a new
  // edge would be made there.
  R3MeshEdge *ab = FindEdge(a, b);
  if (!ab) ab = NewEdge(a, b);
  R3MeshEdge *bc = FindEdge(b, c);
  if (!bc) bc = NewEdge(b, c);
  R3MeshEdge *ca = FindEdge(c, a);
  if (!ca) ca = NewEdge(c, a);
  return NewFace(a, b, c, ab, bc, ca, record);
}

void R3Mesh::EraseVertex(R3MeshVertex *vertex)
{
  // A copy, because EraseEdge removes each edge from the vertex's own list while this loop walks
  // it.
  PtrArray<R3MeshEdge> attached = vertex->edges;
  for (int i = 0; i < attached.NEntries(); i++) EraseEdge(attached.Kth(i));
  DetachVertex(vertex);
}

void R3Mesh::EraseEdge(R3MeshEdge *edge)
{
  // The faces go first, while the edge is still whole. EraseFace empties the face's places on the
  // edge, so a face found on both sides is erased once.
  if (edge->face[0]) EraseFace(edge->face[0]);
  if (edge->face[1]) EraseFace(edge->face[1]);
  edge->vertex[0]->edges.Remove(edge);
  edge->vertex[1]->edges.Remove(edge);
  DetachEdge(edge);
}

void R3Mesh::EraseFace(R3MeshFace *face)
{
  for (int i = 0; i < 3; i++) {
    R3MeshEdge *edge = face->edge[i];
    if (!edge) continue;
    // Emptying the place lets NewFace put another face there later.
    if (edge->face[0] == face) edge->face[0] = nullptr;
    if (edge->face[1] == face) edge->face[1] = nullptr;
  }
  DetachFace(face);
}

void R3Mesh::FuseVertices(R3MeshVertex *, R3MeshVertex *)
{
  ReportFatal("Not implemented");
}

void R3Mesh::FuseCoincidentVertices()
{
  const int n = 32;
  std::vector<std::vector<R3MeshVertex *>> cells(n * n * n);
  auto cell_index = [n](double coordinate, double low, double high) {
    if (!(high > low)) return 0;
    // Clamped before the conversion: a position that is not a number, or an
    // infinite extent, has no cell of its own and must not reach the cast.
    double cell = (coordinate - low) * n / (high - low);
    if (!(cell > 0)) return 0;
    // With low 0 and high 1, a coordinate of 0.5 gives cell 16, and 1 gives 32, which is brought
    // back to the last cell, 31.
    return cell >= n - 1 ? n - 1 : static_cast<int>(cell);
  };
  for (int i = 0; i < vertices.NEntries(); i++) {
    R3MeshVertex *v = vertices.Kth(i);
    int ix = cell_index(v->position.x, bbox.min.x, bbox.max.x);
    int iy = cell_index(v->position.y, bbox.min.y, bbox.max.y);
    int iz = cell_index(v->position.z, bbox.min.z, bbox.max.z);
    // The cells lie in one array with z running fastest: cell (1, 2, 3) is entry (1 * 32 + 2) * 32
    // + 3 = 1091.
    cells[(ix * n + iy) * n + iz].push_back(v);
  }
  for (const auto &cell : cells) {
    for (size_t i = 0; i < cell.size(); i++) {
      for (size_t j = i + 1; j < cell.size(); j++) {
        R3Vector d = cell[i]->position - cell[j]->position;
        if (d.x >= -1e-6 && d.x <= 1e-6 && d.y >= -1e-6 && d.y <= 1e-6 && d.z >= -1e-6 && d.z <= 1e-6)
          FuseVertices(cell[i], cell[j]);
      }
    }
  }
}

bool R3Mesh::VerifyVertex(R3MeshVertex *) { return true; }
bool R3Mesh::VerifyEdge(R3MeshEdge *) { return true; }
bool R3Mesh::VerifyFace(R3MeshFace *) { return true; }
bool R3Mesh::VerifyMesh() { return true; }

namespace {

// Moves the last record into the freed index; the removed record gets id -1.
template <class Record>
void DetachRecord(PtrArray<Record> &array, Record *record)
{
  // Of 5 records, removing id 1 puts the record with id 4 in place 1 and gives it id 1. So ids and
  // order can change with each removal, and a loop that erases must not count on either. When the
  // record is itself the last one, it is written to its own place first; its id must be set to -1
  // at the end.
  int index = record->id;
  Record *last = array.Tail();
  array.Set(index, last);
  last->id = index;
  array.RemoveTail();
  record->id = -1;
}

}  // namespace

void R3Mesh::DetachVertex(R3MeshVertex *vertex)
{
  DetachRecord(vertices, vertex);
  // The pool takes back its own vertices only; those of the block or the caller stay allocated,
  // with id -1.
  if (vertex->flags & R3MeshVertex::OwnedFlag) vertexPool.Delete(vertex);
}

void R3Mesh::DetachEdge(R3MeshEdge *edge)
{
  DetachRecord(edges, edge);
  if (edge->flags & R3MeshEdge::OwnedFlag) edgePool.Delete(edge);
}

void R3Mesh::DetachFace(R3MeshFace *face)
{
  DetachRecord(faces, face);
  if (face->flags & R3MeshFace::OwnedFlag) facePool.Delete(face);
}

void R3Mesh::RefreshVertexNormal(R3MeshVertex *vertex)
{
  R3Vector sum(0, 0, 0);
  for (int i = 0; i < vertex->edges.NEntries(); i++) {
    R3MeshEdge *edge = vertex->edges.Kth(i);
    // The face in which this edge leaves the vertex: each face once.
    R3MeshFace *face = (edge->vertex[0] == vertex) ? edge->face[0] : edge->face[1];
    if (!face) continue;
    if (!(face->flags & R3MeshFace::PlaneValidFlag)) RefreshFacePlane(face);
    // Each normal is added as the plane gives it, with no weight for the face's area or its angle
    // at the vertex.
    sum += face->plane.Normal();
  }
  sum.Normalize();
  vertex->normal = sum;
  vertex->flags |= R3MeshVertex::NormalValidFlag;
}

void R3Mesh::RefreshEdgeLength(R3MeshEdge *edge)
{
  edge->length = R3Distance(edge->vertex[0]->position, edge->vertex[1]->position);
  edge->flags |= R3MeshEdge::LengthValidFlag;
}

void R3Mesh::RefreshFacePlane(R3MeshFace *face)
{
  face->plane = R3Plane(face->vertex[0]->position, face->vertex[1]->position, face->vertex[2]->position);
  face->flags |= R3MeshFace::PlaneValidFlag;
}

void R3Mesh::RefreshFaceBox(R3MeshFace *face)
{
  face->bbox = R3Box();
  for (int i = 0; i < 3; i++) face->bbox.GrowToPoint(face->vertex[i]->position);
  face->flags |= R3MeshFace::BoxValidFlag;
}

// Writes the links in both directions: the face's corners and edges, and the face's place on each
// edge. It overwrites a face already there, so NewFace tests the places before calling it. Edge i
// must join corners i and i + 1, as the side is chosen by corner i alone.
void R3Mesh::BindFace(R3MeshFace *face, R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c,
                      R3MeshEdge *ab, R3MeshEdge *bc, R3MeshEdge *ca)
{
  face->vertex[0] = a;
  face->vertex[1] = b;
  face->vertex[2] = c;
  face->edge[0] = ab;
  face->edge[1] = bc;
  face->edge[2] = ca;
  for (int i = 0; i < 3; i++) {
    R3MeshEdge *edge = face->edge[i];
    if (edge->vertex[0] == face->vertex[i]) edge->face[0] = face;
    else edge->face[1] = face;
  }
  face->flags &= ~(R3MeshFace::PlaneValidFlag | R3MeshFace::BoxValidFlag);
}

void R3Mesh::MoveVertex(R3MeshVertex *vertex, const R3Point &position)
{
  vertex->position = position;
  // What was computed from the old position is marked stale and is computed again when it is next
  // needed: this vertex's normal, the lengths of its edges, and the planes and boxes of the faces
  // on them.
  vertex->flags &= ~R3MeshVertex::NormalValidFlag;
  for (int i = 0; i < vertex->edges.NEntries(); i++) {
    R3MeshEdge *edge = vertex->edges.Kth(i);
    edge->flags &= ~R3MeshEdge::LengthValidFlag;
    for (R3MeshFace *face : edge->face)
      if (face) face->flags &= ~(R3MeshFace::PlaneValidFlag | R3MeshFace::BoxValidFlag);
  }
  // The mesh's box takes in the new position but does not shrink when the old one lay on its
  // border.
  bbox.GrowToPoint(position);
}

R3MeshEdge *R3Mesh::EdgeBetween(R3MeshVertex *a, R3MeshVertex *b) const
{
  return FindEdge(a, b);
}

// The other edge of the face at this corner, for walking from face to face around a vertex: at
// vertex[1], edge[0] gives edge[1] and the reverse. Null when the vertex is not a corner of the
// face, or the edge is not one of the two at that corner.
R3MeshEdge *R3Mesh::CornerEdge(R3MeshVertex *vertex, R3MeshEdge *edge, R3MeshFace *face) const
{
  // The two edges of each corner: vertex[0] has edge[0] and edge[2],
  // vertex[1] edge[0] and edge[1], vertex[2] edge[1] and edge[2].
  static const int pairs[3][2] = {{0, 2}, {0, 1}, {1, 2}};
  for (int i = 0; i < 3; i++) {
    if (face->vertex[i] != vertex) continue;
    R3MeshEdge *first = face->edge[pairs[i][0]];
    R3MeshEdge *second = face->edge[pairs[i][1]];
    if (edge == first) return second;
    if (edge == second) return first;
    return nullptr;
  }
  return nullptr;
}

R3Point R3Mesh::FaceCentroid(const R3MeshFace *face) const
{
  const R3Point &p0 = face->vertex[0]->position;
  const R3Point &p1 = face->vertex[1]->position;
  const R3Point &p2 = face->vertex[2]->position;
  return R3Point((p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3);
}

// The mean of the face centroids weighted by area, so that cutting a flat face into smaller ones
// does not move it. Areas 1 at x = 0 and 3 at x = 4 give x = 12 / 4 = 3.
R3Point R3Mesh::AreaCentroid() const
{
  R3Vector sum(0, 0, 0);
  double total = 0;
  for (int i = 0; i < faces.NEntries(); i++) {
    const R3MeshFace *face = faces.Kth(i);
    double area = FaceArea(face);
    sum += FaceCentroid(face).Vector() * area;
    total += area;
  }
  // A mesh without faces, or with faces of no area, gives the origin instead of a division by
  // zero.
  if (total == 0) return R3Point(0, 0, 0);
  sum /= total;
  return R3Point(sum.x, sum.y, sum.z);
}

// The average distance of the surface's faces from AreaCentroid, weighted by area. In the example
// there, the distances are 3 and 1, so the result is (1 * 3 + 3 * 1) / 4 = 1.5. It is 0 when there
// is no area.
double R3Mesh::MeanCentroidDistance() const
{
  R3Point centroid = AreaCentroid();
  double sum = 0, total = 0;
  for (int i = 0; i < faces.NEntries(); i++) {
    const R3MeshFace *face = faces.Kth(i);
    double area = FaceArea(face);
    sum += area * R3Distance(FaceCentroid(face), centroid);
    total += area;
  }
  return total == 0 ? 0 : sum / total;
}

// Uses the cached length if it is valid and otherwise computes it by the formula of
// RefreshEdgeLength, without storing it. Since nothing is written, the threads of MeshGraph can
// call it on one mesh; FacePlane and FaceBox work the same way.
double EdgeLength(const R3MeshEdge *edge)
{
  if (edge->flags & R3MeshEdge::LengthValidFlag) return edge->length;
  return R3Distance(edge->vertex[0]->position, edge->vertex[1]->position);
}

R3Plane FacePlane(const R3MeshFace *face)
{
  if (face->flags & R3MeshFace::PlaneValidFlag) return face->plane;
  return R3Plane(face->vertex[0]->position, face->vertex[1]->position, face->vertex[2]->position);
}

R3Box FaceBox(const R3MeshFace *face)
{
  if (face->flags & R3MeshFace::BoxValidFlag) return face->bbox;
  R3Box box;
  for (int i = 0; i < 3; i++) box.GrowToPoint(face->vertex[i]->position);
  return box;
}

double FaceArea(const R3MeshFace *face)
{
  const R3Point &p0 = face->vertex[0]->position;
  // The cross product of two sides is as long as their parallelogram's area, twice the triangle's:
  // a right angle between sides 3 and 4 gives 12 and an area of 6. Corners on one line give 0, up
  // to rounding.
  R3Vector n = (face->vertex[1]->position - p0).Cross(face->vertex[2]->position - p0);
  return 0.5 * n.Length();
}

}  // namespace mora
