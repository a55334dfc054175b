#include <mora/FaceSearchTree.h>

#include <atomic>
#include <cmath>
#include <vector>

#include <mora/R3Triangle.h>

namespace mora {

namespace {

const int LEAF_CAPACITY = 128;
const double LARGE_FACE_RATIO = 0.1;
const int DEPTH_LIMIT = 64;

std::atomic<unsigned long> next_serial(1);

inline double Square(double x) { return x * x; }

// Sum over the axes of the squared amount by which p lies outside the box.
inline double SquaredDistanceToBox(const R3Point &p, const R3Box &box)
{
  double sum = 0;
  for (int axis = 0; axis < 3; axis++) {
    double v = p[axis];
    if (v < box.min[axis]) sum += Square(box.min[axis] - v);
    else if (v > box.max[axis]) sum += Square(v - box.max[axis]);
  }
  return sum;
}

inline R3Box LeftBox(const R3Box &box, int axis, double value)
{
  R3Box child = box;
  child.max[axis] = value;
  return child;
}

inline R3Box RightBox(const R3Box &box, int axis, double value)
{
  R3Box child = box;
  child.min[axis] = value;
  return child;
}

inline double BoxDiagonal(const R3Box &box) { return (box.max - box.min).Length(); }

void RefreshBox(R3Mesh *mesh, R3MeshFace *face)
{
  if (!(face->flags & R3MeshFace::BoxValidFlag)) mesh->RefreshFaceBox(face);
}

void RefreshPlane(R3Mesh *mesh, R3MeshFace *face)
{
  if (!(face->flags & R3MeshFace::PlaneValidFlag)) mesh->RefreshFacePlane(face);
}

void DeleteNodes(FaceTreeNode *node)
{
  if (!node) return;
  DeleteNodes(node->left);
  DeleteNodes(node->right);
  delete node;
}

}  // namespace

bool FaceMeetsBox(R3Mesh *mesh, R3MeshFace *face, const R3Box &box)
{
  RefreshBox(mesh, face);
  if (box.EnclosesBox(face->bbox)) return true;
  if (box.IntersectBox(face->bbox) == 0) return false;
  RefreshPlane(mesh, face);
  if (box.IntersectPlane(face->plane) == 0) return false;
  // A corner in the closed box survives every clip, so the clipped
  // triangle keeps at least that point: the same answer without clipping.
  for (const R3MeshVertex *corner : face->vertex) {
    const R3Point &p = corner->position;
    if (p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
        p.z <= box.max.z)
      return true;
  }
  R3Point clipped[9];
  return ClipTriangleToBox(face->vertex[0]->position, face->vertex[1]->position, face->vertex[2]->position, box,
                           clipped) > 0;
}

int LongestAxis(const R3Box &box)
{
  double dx = box.XLength(), dy = box.YLength(), dz = box.ZLength();
  if (dx > dy) return dx > dz ? 0 : 2;
  return dy > dz ? 1 : 2;
}

FaceSearchTree::FaceSearchTree(R3Mesh *mesh) : mesh(mesh), serial(next_serial++)
{
  root = new FaceTreeNode();
  nodeCount = 1;
  for (int i = 0; i < mesh->faces.NEntries(); i++) {
    R3MeshFace *face = mesh->faces.Kth(i);
    // Queries read the boxes and planes of the faces and never refresh them.
    RefreshBox(mesh, face);
    RefreshPlane(mesh, face);
    if (!FaceMeetsBox(mesh, face, mesh->bbox)) continue;
    FaceTreeEntry *entry = new FaceTreeEntry();
    entry->index = entryCount++;
    entry->face = face;
    entry->area = FaceArea(face);
    InsertFace(entry, root, mesh->bbox, 0, true);
    // A face of a box without extent is stored nowhere.
    if (entry->referenceCount == 0) delete entry;
  }
}

FaceSearchTree::~FaceSearchTree()
{
  // Release the lists of every node, then the nodes.
  PtrArray<FaceTreeNode> stack;
  if (root) stack.Insert(root);
  while (!stack.IsEmpty()) {
    FaceTreeNode *node = stack.Tail();
    stack.RemoveKth(stack.NEntries() - 1);
    Release(node->largeFaces);
    Release(node->leafFaces);
    if (node->left) stack.Insert(node->left);
    if (node->right) stack.Insert(node->right);
  }
  DeleteNodes(root);
}

void FaceSearchTree::Release(PtrArray<FaceTreeEntry> &entries)
{
  for (int i = 0; i < entries.NEntries(); i++) {
    FaceTreeEntry *entry = entries.Kth(i);
    if (--entry->referenceCount == 0) delete entry;
  }
  while (!entries.IsEmpty()) entries.RemoveKth(entries.NEntries() - 1);
}

void FaceSearchTree::InsertFace(FaceTreeEntry *entry, FaceTreeNode *node, const R3Box &box, int depth, bool meetsBox)
{
  R3MeshFace *face = entry->face;
  if (!meetsBox && !FaceMeetsBox(mesh, face, box)) return;

  if (node->left) {
    RefreshBox(mesh, face);
    const int axis = node->splitAxis;
    const double value = node->splitValue;
    // A face that straddles the plane goes to both children.
    if (value >= face->bbox.min[axis]) InsertFace(entry, node->left, LeftBox(box, axis, value), depth + 1);
    if (value <= face->bbox.max[axis]) InsertFace(entry, node->right, RightBox(box, axis, value), depth + 1);
    return;
  }

  const double diagonal = BoxDiagonal(box);
  if (diagonal == 0) return;

  if (entry->area / (diagonal * diagonal) >= LARGE_FACE_RATIO || depth >= DEPTH_LIMIT) {
    node->largeFaces.Insert(entry);
    entry->referenceCount++;
  } else if (node->leafFaces.NEntries() >= LEAF_CAPACITY) {
    node->left = new FaceTreeNode();
    node->right = new FaceTreeNode();
    node->left->parent = node;
    node->right->parent = node;
    node->splitAxis = LongestAxis(box);
    node->splitValue = (box.min[node->splitAxis] + box.max[node->splitAxis]) * 0.5;
    nodeCount += 2;
    // The faces going down from a leaf that splits all touch its box: the
    // test that let them in is not made again.
    InsertFace(entry, node, box, depth + 1, true);
    for (int i = 0; i < node->leafFaces.NEntries(); i++) InsertFace(node->leafFaces.Kth(i), node, box, depth + 1, true);
    Release(node->leafFaces);
  } else {
    node->leafFaces.Insert(entry);
    entry->referenceCount++;
  }
}

// The query in progress, on the calling thread. Each thread keeps one
// stamp per entry of the tree it last searched: an entry met again through
// another node in the same query is not tested twice.
struct FaceSearchTree::Query {
  Query(const FaceSearchTree &tree, const R3Point &p, double minDistance, double maxDistance)
      : queryPoint(p), bestSquared(maxDistance * maxDistance), minSquared(minDistance * minDistance)
  {
    thread_local std::vector<unsigned> thread_stamps;
    thread_local unsigned long thread_tree = 0;
    thread_local unsigned thread_stamp = 0;
    if (thread_tree != tree.serial || thread_stamps.size() != static_cast<size_t>(tree.entryCount) ||
        thread_stamp == ~0u) {
      thread_stamps.assign(tree.entryCount, 0);
      thread_tree = tree.serial;
      thread_stamp = 0;
    }
    stamps = thread_stamps.data();
    stamp = ++thread_stamp;
  }
  void SearchNode(const FaceTreeNode *node, const R3Box &box);
  void TestEntries(const PtrArray<FaceTreeEntry> &entries);
  void TestFace(R3MeshFace *face);

  R3Point queryPoint;
  double bestSquared;
  double minSquared;
  ClosestHit best;
  unsigned *stamps;
  unsigned stamp;
};

ClosestHit FaceSearchTree::FindClosest(const R3Point &p, double minDistance, double maxDistance) const
{
  if (!root) return ClosestHit();
  Query query(*this, p, minDistance, maxDistance);
  query.SearchNode(root, mesh->bbox);
  ClosestHit best = query.best;

  best.distance = std::sqrt(query.bestSquared);
  switch (best.kind) {
  case ClosestHit::VERTEX: {
    R3MeshEdge *edge = best.vertex->edges.IsEmpty() ? nullptr : best.vertex->edges.Kth(0);
    best.edge = edge;
    best.face = edge ? (edge->face[1] ? edge->face[1] : edge->face[0]) : nullptr;
    break;
  }
  case ClosestHit::EDGE:
    best.vertex = nullptr;
    best.face = best.edge->face[1] ? best.edge->face[1] : best.edge->face[0];
    break;
  case ClosestHit::FACE:
    best.vertex = nullptr;
    best.edge = nullptr;
    break;
  case ClosestHit::NONE:
    break;
  }
  return best;
}

void FaceSearchTree::Query::SearchNode(const FaceTreeNode *node, const R3Box &box)
{
  if (SquaredDistanceToBox(queryPoint, box) >= bestSquared) return;

  TestEntries(node->largeFaces);

  if (node->left) {
    const int axis = node->splitAxis;
    const double delta = queryPoint[axis] - node->splitValue;
    if (delta <= 0) {
      SearchNode(node->left, LeftBox(box, axis, node->splitValue));
      if (delta * delta < bestSquared) SearchNode(node->right, RightBox(box, axis, node->splitValue));
    } else {
      SearchNode(node->right, RightBox(box, axis, node->splitValue));
      if (delta * delta < bestSquared) SearchNode(node->left, LeftBox(box, axis, node->splitValue));
    }
  } else {
    TestEntries(node->leafFaces);
  }
}

void FaceSearchTree::Query::TestEntries(const PtrArray<FaceTreeEntry> &entries)
{
  const int n = entries.NEntries();
  for (int i = 0; i < n; i++) {
    FaceTreeEntry *entry = entries.Kth(i);
    if (stamps[entry->index] == stamp) continue;
    stamps[entry->index] = stamp;
    TestFace(entry->face);
  }
}

void FaceSearchTree::Query::TestFace(R3MeshFace *face)
{
  const R3Vector normal = face->plane.Normal();
  const double a = face->plane.SignedDistance(queryPoint);
  if (a * a >= bestSquared) return;

  if (SquaredDistanceToBox(queryPoint, face->bbox) >= bestSquared) return;

  const R3Point projected = queryPoint - normal * a;
  R3Vector direction[3];
  double length[3], side[3];
  for (int k = 0; k < 3; k++) {
    const R3Point &start = face->vertex[k]->position;
    direction[k] = face->vertex[(k + 1) % 3]->position - start;
    length[k] = direction[k].Length();
    direction[k].Normalize();
    side[k] = normal.Cross(direction[k]).Dot(projected - start);
  }

  // A face without area (collinear or coincident corners) has a zero normal
  // and no inside: every point would pass the inside test at distance 0, so
  // its closest point is sought on all its edges and corners instead.
  const bool flat = normal.x == 0 && normal.y == 0 && normal.z == 0;
  if (!flat && side[0] >= 0 && side[1] >= 0 && side[2] >= 0) {
    if (minSquared <= a * a) {
      best.kind = ClosestHit::FACE;
      best.face = face;
      best.point = projected;
      bestSquared = a * a;
    }
    return;
  }

  for (int k = 0; k < 3; k++) {
    if (!flat && (side[k] >= 0 || length[k] <= 0)) continue;
    const R3Point &start = face->vertex[k]->position;
    const double t = direction[k].Dot(projected - start);
    ClosestHit candidate;
    if (t <= 0) {
      candidate.kind = ClosestHit::VERTEX;
      candidate.vertex = face->vertex[k];
      candidate.point = start;
    } else if (t >= length[k]) {
      candidate.kind = ClosestHit::VERTEX;
      candidate.vertex = face->vertex[(k + 1) % 3];
      candidate.point = candidate.vertex->position;
    } else {
      candidate.kind = ClosestHit::EDGE;
      candidate.edge = face->edge[k];
      candidate.point = start + direction[k] * t;
    }
    const double q = (candidate.point - queryPoint).Dot(candidate.point - queryPoint);
    if (minSquared <= q && q < bestSquared) {
      best.kind = candidate.kind;
      best.vertex = candidate.vertex;
      best.edge = candidate.edge;
      best.face = face;
      best.point = candidate.point;
      bestSquared = q;
    }
  }
}

}  // namespace mora
