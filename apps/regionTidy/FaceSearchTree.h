// Closest-point queries over the faces of a mesh: an axis-aligned binary
// partition of the mesh's box whose leaves hold up to 128 faces, and the
// transfer of a segmentation from one mesh to another by closest faces.
#pragma once

#include "PtrArray.h"
#include "R3Box.h"
#include "R3Mesh.h"

// One per face of the source mesh, shared by every node list that holds it.
struct FaceTreeEntry {
  R3MeshFace *face = nullptr;
  double area = 0;
  // Node lists that hold the entry; it is freed when the last lets it go.
  int referenceCount = 0;
  // The tree's query stamp of the last query that tested this face.
  int queryStamp = 0;
};

struct FaceTreeNode {
  FaceTreeNode *parent = nullptr;
  // Both null while the node is a leaf.
  FaceTreeNode *left = nullptr;
  FaceTreeNode *right = nullptr;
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
  R3MeshVertex *vertex = nullptr;  // kind vertex
  R3MeshEdge *edge = nullptr;      // kinds vertex and edge
  R3MeshFace *face = nullptr;      // a face carrying the point; null for kind none
  R3Point point;                   // the origin for kind none
  double distance = 0;             // the maximum distance for kind none
};

class FaceSearchTree {
public:
  // Builds the tree over all faces of the mesh (not owned).
  explicit FaceSearchTree(R3Mesh *mesh);
  ~FaceSearchTree();
  FaceSearchTree(const FaceSearchTree &) = delete;
  FaceSearchTree &operator=(const FaceSearchTree &) = delete;

  // The closest point of the mesh to p among the points at a distance d with
  // minDistance <= d < maxDistance. Among equally close faces the first one
  // met by the search wins.
  ClosestHit FindClosest(const R3Point &p, double minDistance, double maxDistance);

  int NodeCount() const { return nodeCount; }
  const FaceTreeNode *Root() const { return root; }

private:
  void InsertFace(FaceTreeEntry *entry, FaceTreeNode *node, const R3Box &box, int depth);
  void SearchNode(FaceTreeNode *node, const R3Box &box);
  void TestEntries(const PtrArray<FaceTreeEntry> &entries);
  void TestFace(R3MeshFace *face);
  void Release(PtrArray<FaceTreeEntry> &entries);

  R3Mesh *mesh;
  FaceTreeNode *root = nullptr;
  int nodeCount = 0;
  int queryStamp = 0;

  // The query in progress.
  R3Point queryPoint;
  double bestSquared = 0;
  double minSquared = 0;
  ClosestHit best;
};

// Whether the triangle of the face touches the box; refreshes the face's
// box and plane when they are not current.
bool FaceMeetsBox(R3Mesh *mesh, R3MeshFace *face, const R3Box &box);

// 0, 1 or 2 for the box's longest extent; equal extents go to the later axis.
int LongestAxis(const R3Box &box);

// Gives every target face the segment id of the source face closest to its
// centroid; a face 1,000,000 or more from every source face gets -1 (and is
// counted in a message on standard error). Returns 1.
int TransferSegmentation(R3Mesh *target, R3Mesh *source);
