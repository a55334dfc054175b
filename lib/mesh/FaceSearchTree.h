// Closest-point queries over the faces of a mesh: an axis-aligned binary
// partition of the mesh's box whose leaves hold up to 128 faces. The tree
// keeps every face's box and plane itself and never writes into the mesh;
// once built, it answers queries from any number of threads at once.
#pragma once

#include <memory>
#include <vector>

#include <mora/PtrArray.h>
#include <mora/R3Box.h>
#include <mora/R3Mesh.h>

namespace mora {

// One per face of the source mesh that meets its box, shared by every node
// list that holds it.
struct FaceTreeEntry {
  const R3MeshFace *face = nullptr;
  double area = 0;
  R3Box box;      // the face's box
  R3Plane plane;  // the face's plane
  // Position among the tree's entries, for a query's record of the faces
  // it has tested.
  int index = 0;
};

struct FaceTreeNode {
  FaceTreeNode *parent = nullptr;
  // Both null while the node is a leaf.
  std::unique_ptr<FaceTreeNode> left, right;
  double splitValue = 0;
  int splitAxis = 0;
  // Faces kept here for good: large for the node's box, or the node is deep.
  PtrArray<FaceTreeEntry> largeFaces;
  // The faces of a leaf; emptied when the leaf splits.
  PtrArray<FaceTreeEntry> leafFaces;
};

// Where the closest point lies.
struct ClosestHit {
  enum Kind { NONE = 0, VERTEX = 1, EDGE = 2, FACE = 3 };
  Kind kind = NONE;
  const R3MeshVertex *vertex = nullptr;  // kind vertex
  const R3MeshEdge *edge = nullptr;      // kinds vertex and edge
  const R3MeshFace *face = nullptr;      // a face carrying the point; null for kind none
  R3Point point;                   // the origin for kind none
  double distance = 0;             // the maximum distance for kind none
};

class FaceSearchTree {
public:
  // Builds the tree over all faces of the mesh (not owned, only read).
  explicit FaceSearchTree(const R3Mesh *mesh);
  ~FaceSearchTree();
  FaceSearchTree(const FaceSearchTree &) = delete;
  FaceSearchTree &operator=(const FaceSearchTree &) = delete;

  // The closest point of the mesh to p among the points at a distance d with
  // minDistance <= d < maxDistance. Among equally close faces the first one
  // met by the search wins. Safe to call from several threads at once.
  ClosestHit FindClosest(const R3Point &p, double minDistance, double maxDistance) const;

  int NodeCount() const { return nodeCount; }
  const FaceTreeNode *Root() const { return root.get(); }

private:
  struct Query;
  // meetsBox: the face is already known to touch the node's box.
  void InsertFace(FaceTreeEntry *entry, FaceTreeNode *node, const R3Box &box, int depth, bool meetsBox = false);

  const R3Mesh *mesh;
  std::unique_ptr<FaceTreeNode> root;
  // The node lists point into it: it is sized once.
  std::vector<FaceTreeEntry> entries;
  int nodeCount = 0;
  // Tells trees apart for the per-thread records of tested faces.
  unsigned long serial;
};

// Whether the triangle of the face touches the box, by the test the tree
// makes with its own copies; refreshes the face's box and plane when they
// are not current.
bool FaceMeetsBox(R3Mesh *mesh, R3MeshFace *face, const R3Box &box);

// 0, 1 or 2 for the box's longest extent; equal extents go to the later axis.
int LongestAxis(const R3Box &box);

}  // namespace mora
