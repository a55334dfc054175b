// Checks the invariants every mesh operation keeps; returns the first broken
// one as text, or an empty string:
// 1. every record's id is its index in the mesh's array, and every record a
//    record of the mesh points at is itself in the mesh;
// 2. an edge is listed once in the edge list of each end point, and a vertex
//    lists only edges that touch it;
// 3. face.edge[i] joins face.vertex[i] and face.vertex[(i+1) mod 3];
// 4. a face sits on side 0 of its edge i when the edge runs from vertex[i],
//    on side 1 otherwise, and a face on a side of an edge has it among its
//    edges (the faces in MeshCheck::reversedFaces sit on the other side);
// 5. when MeshCheck::callerRecords is given, exactly the records not in it
//    carry OwnedFlag;
// 6. a cached edge length, face plane or face box whose flag is set matches
//    the corners. Vertex normals are not compared: a file may give its own.
#pragma once

#include <cmath>
#include <set>
#include <string>

#include <mora/R3Mesh.h>

namespace mora {

struct MeshCheck {
  // Faces turned by ReverseFace, which keep their sides on their edges.
  std::set<const R3MeshFace *> reversedFaces;
  // Records the caller passed in (or a reader took from a block); null: not
  // checked.
  const std::set<const void *> *callerRecords = nullptr;
};

namespace mesh_invariants {

template <class Record>
bool InMesh(const PtrArray<Record> &array, const Record *record)
{
  return record && record->id >= 0 && record->id < array.NEntries() && array.Kth(record->id) == record;
}

// The cached quantities are computed the same way every time, so they must
// match exactly (positions that are not numbers give caches that are not).
inline bool Same(double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); }

inline bool SamePoint(const R3Point &p, const R3Point &q) { return Same(p.x, q.x) && Same(p.y, q.y) && Same(p.z, q.z); }

inline std::string Name(const char *kind, int i) { return std::string(kind) + " " + std::to_string(i); }

// Null when the record's OwnedFlag is right, else what is wrong.
template <class Record>
const char *Ownership(const Record *record, const std::set<const void *> &callers)
{
  bool owned = record->flags & Record::OwnedFlag;
  bool passed = callers.count(record) > 0;
  if (owned && passed) return " was passed in but carries OwnedFlag";
  if (!owned && !passed) return " was made by the mesh but lacks OwnedFlag";
  return nullptr;
}

}  // namespace mesh_invariants

inline std::string BrokenMeshInvariant(const R3Mesh &mesh, const MeshCheck &check = MeshCheck())
{
  using namespace mesh_invariants;
  const bool any_reversed = !check.reversedFaces.empty();
  for (int i = 0; i < mesh.vertices.NEntries(); i++) {
    const R3MeshVertex *vertex = mesh.vertices[i];
    if (vertex->id != i) return Name("vertex", i) + " has a wrong id";
    for (int k = 0; k < vertex->edges.NEntries(); k++) {
      const R3MeshEdge *edge = vertex->edges[k];
      if (!InMesh(mesh.edges, edge)) return Name("vertex", i) + " lists an edge that is not in the mesh";
      if (edge->vertex[0] != vertex && edge->vertex[1] != vertex)
        return Name("vertex", i) + " lists edge " + std::to_string(edge->id) + ", which does not touch it";
    }
    if (check.callerRecords) {
      if (const char *wrong = Ownership(vertex, *check.callerRecords)) return Name("vertex", i) + wrong;
    }
  }
  for (int i = 0; i < mesh.edges.NEntries(); i++) {
    const R3MeshEdge *edge = mesh.edges[i];
    if (edge->id != i) return Name("edge", i) + " has a wrong id";
    if (edge->vertex[0] == edge->vertex[1]) return Name("edge", i) + " is a loop";
    for (const R3MeshVertex *end : edge->vertex) {
      if (!InMesh(mesh.vertices, end)) return Name("edge", i) + " has an end point that is not in the mesh";
      int listed = 0;
      for (int k = 0; k < end->edges.NEntries(); k++) listed += (end->edges[k] == edge);
      if (listed != 1) return Name("edge", i) + " is not listed once at an end point";
    }
    for (int side = 0; side < 2; side++) {
      const R3MeshFace *face = edge->face[side];
      if (!face) continue;
      if (!InMesh(mesh.faces, face)) return Name("edge", i) + " has a face that is not in the mesh";
      bool reversed = any_reversed && check.reversedFaces.count(face) > 0;
      bool found = false;
      for (int k = 0; k < 3; k++) {
        if (face->edge[k] != edge) continue;
        int expected = (edge->vertex[0] == face->vertex[k]) ? 0 : 1;
        if ((expected == side) != reversed) found = true;
      }
      if (!found) return Name("edge", i) + " has on side " + std::to_string(side) + " a face that does not run along it that way";
    }
    if ((edge->flags & R3MeshEdge::LengthValidFlag) &&
        !Same(edge->length, R3Distance(edge->vertex[0]->position, edge->vertex[1]->position)))
      return Name("edge", i) + " has a stale length marked valid";
    if (check.callerRecords) {
      if (const char *wrong = Ownership(edge, *check.callerRecords)) return Name("edge", i) + wrong;
    }
  }
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    const R3MeshFace *face = mesh.faces[i];
    if (face->id != i) return Name("face", i) + " has a wrong id";
    bool reversed = any_reversed && check.reversedFaces.count(face) > 0;
    for (int k = 0; k < 3; k++) {
      const R3MeshEdge *edge = face->edge[k];
      if (!InMesh(mesh.vertices, face->vertex[k])) return Name("face", i) + " has a corner that is not in the mesh";
      if (!InMesh(mesh.edges, edge)) return Name("face", i) + " has an edge that is not in the mesh";
      const R3MeshVertex *a = face->vertex[k], *b = face->vertex[(k + 1) % 3];
      if (!((edge->vertex[0] == a && edge->vertex[1] == b) || (edge->vertex[0] == b && edge->vertex[1] == a)))
        return Name("face", i) + " edge " + std::to_string(k) + " does not join its corners";
      int side = ((edge->vertex[0] == a) != reversed) ? 0 : 1;
      if (edge->face[side] != face) return Name("face", i) + " is not on the right side of edge " + std::to_string(k);
    }
    const R3Point &p0 = face->vertex[0]->position, &p1 = face->vertex[1]->position, &p2 = face->vertex[2]->position;
    if (face->flags & R3MeshFace::PlaneValidFlag) {
      // A reversed face carries the negated plane of its corners as they were.
      R3Plane plane = reversed ? R3Plane(p2, p1, p0) : R3Plane(p0, p1, p2);
      if (reversed) plane.Flip();
      if (!(Same(face->plane.a, plane.a) && Same(face->plane.b, plane.b) && Same(face->plane.c, plane.c) &&
            Same(face->plane.d, plane.d)))
        return Name("face", i) + " has a stale plane marked valid";
    }
    if (face->flags & R3MeshFace::BoxValidFlag) {
      R3Box box;
      for (const R3Point *p : {&p0, &p1, &p2}) box.GrowToPoint(*p);
      if (!SamePoint(face->bbox.min, box.min) || !SamePoint(face->bbox.max, box.max))
        return Name("face", i) + " has a stale box marked valid";
    }
    if (check.callerRecords) {
      if (const char *wrong = Ownership(face, *check.callerRecords)) return Name("face", i) + wrong;
    }
  }
  return "";
}

}  // namespace mora
