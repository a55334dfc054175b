/*
 * Answers closest-point queries by halving the mesh's box and storing faces in the nodes whose
 * boxes they touch. The constructor copies face boxes, planes and areas into entries and sends
 * them down through InsertFace; node boxes are not stored but cut anew from the mesh's box on each
 * descent. FindClosest runs a Query that descends the same way, nearer half first, while
 * bestSquared shrinks and rules out farther nodes and faces. A face may sit in several nodes, so
 * per-thread stamps, tied to the tree by its serial, keep a query from testing it twice.
 */
#include <mora/FaceSearchTree.h>

#include <atomic>
#include <cmath>
#include <vector>

#include <mora/R3Triangle.h>

namespace mora {

namespace {

const int LEAF_CAPACITY = 128;
// Measured against the squared box diagonal: in a box of diagonal 10 a face of area 10 or more
// stays at the node instead of being spread over many descendants.
const double LARGE_FACE_RATIO = 0.1;
// Ends the splitting where more than 128 faces crowd one spot, such as a shared vertex, which no
// halving can separate.
const int DEPTH_LIMIT = 64;

// Starts at 1 because a thread that has searched nothing holds 0; atomic so that trees built on
// different threads get different numbers.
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

// Whether the face, of the given box and plane, touches the box.
bool MeetsBox(const R3MeshFace *face, const R3Box &faceBox, const R3Plane &plane, const R3Box &box)
{
  if (box.EnclosesBox(faceBox)) return true;
  if (box.IntersectBox(faceBox) == 0) return false;
  if (box.IntersectPlane(plane) == 0) return false;
  // A corner in the closed box survives every clip, so the clipped
  // triangle keeps at least that point: the same answer without clipping.
  for (const R3MeshVertex *corner : face->vertex) {
    const R3Point &p = corner->position;
    if (p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
        p.z <= box.max.z)
      return true;
  }
  // Each of the box's six sides can add at most one corner to the clipped polygon: 3 + 6 = 9.
  R3Point clipped[9];
  return ClipTriangleToBox(face->vertex[0]->position, face->vertex[1]->position, face->vertex[2]->position, box,
                           clipped) > 0;
}

}  // namespace

bool FaceMeetsBox(R3Mesh *mesh, R3MeshFace *face, const R3Box &box)
{
  if (!(face->flags & R3MeshFace::BoxValidFlag)) mesh->RefreshFaceBox(face);
  if (!(face->flags & R3MeshFace::PlaneValidFlag)) mesh->RefreshFacePlane(face);
  return MeetsBox(face, face->bbox, face->plane, box);
}

int LongestAxis(const R3Box &box)
{
  double dx = box.XLength(), dy = box.YLength(), dz = box.ZLength();
  if (dx > dy) return dx > dz ? 0 : 2;
  return dy > dz ? 1 : 2;
}

// Queries still read corner positions and the bounding box from the mesh, so it must outlive the
// tree and keep its shape; otherwise the copied planes and node lists no longer match it.
FaceSearchTree::FaceSearchTree(const R3Mesh *mesh) : mesh(mesh), serial(next_serial++)
{
  root = std::make_unique<FaceTreeNode>();
  nodeCount = 1;
  entries.reserve(mesh->faces.NEntries());
  for (int i = 0; i < mesh->faces.NEntries(); i++) {
    const R3MeshFace *face = mesh->faces.Kth(i);
    FaceTreeEntry entry;
    entry.face = face;
    entry.box = FaceBox(face);
    entry.plane = FacePlane(face);
    if (!MeetsBox(face, entry.box, entry.plane, mesh->bbox)) continue;
    entry.index = static_cast<int>(entries.size());
    entry.area = FaceArea(face);
    entries.push_back(entry);
    // A face of a box without extent is stored nowhere.
    InsertFace(&entries.back(), root.get(), mesh->bbox, 0, true);
  }
}

FaceSearchTree::~FaceSearchTree() = default;

void FaceSearchTree::InsertFace(FaceTreeEntry *entry, FaceTreeNode *node, const R3Box &box, int depth, bool meetsBox)
{
  if (!meetsBox && !MeetsBox(entry->face, entry->box, entry->plane, box)) return;

  if (node->left) {
    const int axis = node->splitAxis;
    const double value = node->splitValue;
    // A face that straddles the plane goes to both children.
    if (value >= entry->box.min[axis]) InsertFace(entry, node->left.get(), LeftBox(box, axis, value), depth + 1);
    if (value <= entry->box.max[axis]) InsertFace(entry, node->right.get(), RightBox(box, axis, value), depth + 1);
    return;
  }

  const double diagonal = BoxDiagonal(box);
  if (diagonal == 0) return;

  if (entry->area / (diagonal * diagonal) >= LARGE_FACE_RATIO || depth >= DEPTH_LIMIT) {
    node->largeFaces.Insert(entry);
  } else if (node->leafFaces.NEntries() >= LEAF_CAPACITY) {
    // The 129th face splits the leaf. With left set, the calls below on this same node go on to
    // the children, so leafFaces does not change while it is walked. They pass depth + 1 and the
    // children get one more: a split costs the faces it moves two steps of DEPTH_LIMIT.
    node->left = std::make_unique<FaceTreeNode>();
    node->right = std::make_unique<FaceTreeNode>();
    node->left->parent = node;
    node->right->parent = node;
    node->splitAxis = LongestAxis(box);
    node->splitValue = (box.min[node->splitAxis] + box.max[node->splitAxis]) * 0.5;
    nodeCount += 2;
    // The faces going down from a leaf that splits all touch its box: the
    // test that let them in is not made again.
    InsertFace(entry, node, box, depth + 1, true);
    for (int i = 0; i < node->leafFaces.NEntries(); i++) InsertFace(node->leafFaces.Kth(i), node, box, depth + 1, true);
    node->leafFaces.Empty();
  } else {
    node->leafFaces.Insert(entry);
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
    // The serial is compared, not the address, which a later tree could reuse. At the highest
    // stamp the counter starts over, and zeroing the array keeps old marks from matching again;
    // the first stamp after a reset is 1, so 0 means not yet tested.
    if (thread_tree != tree.serial || thread_stamps.size() != tree.entries.size() || thread_stamp == ~0u) {
      thread_stamps.assign(tree.entries.size(), 0);
      thread_tree = tree.serial;
      thread_stamp = 0;
    }
    stamps = thread_stamps.data();
    stamp = ++thread_stamp;
  }
  void SearchNode(const FaceTreeNode *node, const R3Box &box);
  void TestEntries(const PtrArray<FaceTreeEntry> &entries);
  void TestFace(const FaceTreeEntry &entry);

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
  query.SearchNode(root.get(), mesh->bbox);
  ClosestHit best = query.best;

  best.distance = std::sqrt(query.bestSquared);
  switch (best.kind) {
  case ClosestHit::VERTEX: {
    // The face that gave the hit is replaced by one from the vertex's first edge, so for a given
    // vertex the reported face depends on the mesh's edge order and not on the search.
    const R3MeshEdge *edge = best.vertex->edges.IsEmpty() ? nullptr : best.vertex->edges.Kth(0);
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
  // A face passed over here may come closer outside this box, but then it is also stored in a node
  // holding that nearer part.
  if (SquaredDistanceToBox(queryPoint, box) >= bestSquared) return;

  TestEntries(node->largeFaces);

  if (node->left) {
    const int axis = node->splitAxis;
    // The far half lies wholly beyond the plane, so delta bounds its distance from below: with the
    // query at x = 3 and the plane at 5 the left child goes first, and the right one is entered
    // only if bestSquared is then still above 4.
    const double delta = queryPoint[axis] - node->splitValue;
    if (delta <= 0) {
      SearchNode(node->left.get(), LeftBox(box, axis, node->splitValue));
      if (delta * delta < bestSquared) SearchNode(node->right.get(), RightBox(box, axis, node->splitValue));
    } else {
      SearchNode(node->right.get(), RightBox(box, axis, node->splitValue));
      if (delta * delta < bestSquared) SearchNode(node->left.get(), LeftBox(box, axis, node->splitValue));
    }
  } else {
    TestEntries(node->leafFaces);
  }
}

void FaceSearchTree::Query::TestEntries(const PtrArray<FaceTreeEntry> &entries)
{
  const int n = entries.NEntries();
  for (int i = 0; i < n; i++) {
    const FaceTreeEntry *entry = entries.Kth(i);
    if (stamps[entry->index] == stamp) continue;
    stamps[entry->index] = stamp;
    TestFace(*entry);
  }
}

void FaceSearchTree::Query::TestFace(const FaceTreeEntry &entry)
{
  const R3MeshFace *face = entry.face;
  const R3Vector normal = entry.plane.Normal();
  const double a = entry.plane.SignedDistance(queryPoint);
  // A face with area is never nearer than its plane, so this rejects it before the dearer work.
  // Past this line a * a < bestSquared holds, and the inside case below stores it without
  // comparing again.
  if (a * a >= bestSquared) return;

  if (SquaredDistanceToBox(queryPoint, entry.box) >= bestSquared) return;

  const R3Point projected = queryPoint - normal * a;
  R3Vector direction[3];
  double length[3], side[3];
  // side[k] is the signed distance of the projection from edge k, positive towards the inside. For
  // corners (0,0,0), (4,0,0), (0,4,0), normal (0,0,1) and the query (1,1,2), the projection is
  // (1,1,0) and the sides are 1, 1.41 and 1: a face hit at distance 2.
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
    // The closest point lies on an edge that has the projection on its outer side, so the others
    // are passed over. In the same triangle the query (2,-3,0) tries edge 0 alone: t = 2 is within
    // its length 4, which gives the edge point (2,0,0) and q = 9.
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
