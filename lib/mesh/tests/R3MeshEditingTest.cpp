// The editing operations on small closed and open meshes: exact counts,
// where the new records sit and what they copy, and refusals that leave the
// whole mesh as it was. The independent checker runs after every operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

#include <mora/R3Mesh.h>

#include "MeshInvariants.h"
#include "MeshSnapshot.h"

using namespace mora;

namespace {

struct Shape {
  std::vector<R3Point> points;
  std::vector<std::array<int, 3>> triangles;
};

// Closed, every edge's two end points share exactly the two opposite corners.
const Shape octahedron = {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                          {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}}};
const Shape tetrahedron = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}};
// Closed; the end points of an equator edge share a third neighbour.
const Shape bipyramid = {{{1, 0, 0}, {-0.5, 0.8, 0}, {-0.5, -0.8, 0}, {0, 0, 1}, {0, 0, -1}},
                         {{0, 1, 3}, {1, 2, 3}, {2, 0, 3}, {1, 0, 4}, {2, 1, 4}, {0, 2, 4}}};
// Two faces on the same three edges, back to back.
const Shape pillow = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {1, 0, 2}}};
// Open: two faces sharing the diagonal 0-2.
const Shape square = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}};

// Builds the shape; every face gets material 10 + i and segment 20 + i, so
// that the faces made in its place show whose attributes they copied.
std::vector<R3MeshVertex *> Build(R3Mesh &mesh, const Shape &shape)
{
  std::vector<R3MeshVertex *> v;
  for (const R3Point &p : shape.points) v.push_back(mesh.NewVertex(p));
  for (size_t i = 0; i < shape.triangles.size(); i++) {
    const auto &t = shape.triangles[i];
    R3MeshFace *face = mesh.NewFace(v[t[0]], v[t[1]], v[t[2]]);
    EXPECT_TRUE(face);
    face->material = 10 + static_cast<int>(i);
    face->segment = 20 + static_cast<int>(i);
  }
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  return v;
}

std::array<int, 3> Counts(const R3Mesh &mesh)
{
  return {mesh.vertices.NEntries(), mesh.edges.NEntries(), mesh.faces.NEntries()};
}

std::array<int, 3> Plus(std::array<int, 3> counts, int v, int e, int f)
{
  return {counts[0] + v, counts[1] + e, counts[2] + f};
}

bool SamePoint(const R3Point &p, const R3Point &q) { return p.x == q.x && p.y == q.y && p.z == q.z; }

// Every edge has a face on both sides.
bool Closed(const R3Mesh &mesh)
{
  for (int i = 0; i < mesh.edges.NEntries(); i++)
    if (!mesh.edges[i]->face[0] || !mesh.edges[i]->face[1]) return false;
  return true;
}

// The faces as corner triples turned to start at their smallest pointer:
// equal for the same triangles whatever the records.
std::set<std::array<const R3MeshVertex *, 3>> Triangles(const R3Mesh &mesh)
{
  std::set<std::array<const R3MeshVertex *, 3>> set;
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    const R3MeshFace *f = mesh.faces[i];
    int k = static_cast<int>(std::min_element(f->vertex, f->vertex + 3) - f->vertex);
    set.insert({f->vertex[k], f->vertex[(k + 1) % 3], f->vertex[(k + 2) % 3]});
  }
  return set;
}

// How many faces carry each segment.
std::map<int, int> SegmentSizes(const R3Mesh &mesh)
{
  std::map<int, int> sizes;
  for (int i = 0; i < mesh.faces.NEntries(); i++) sizes[mesh.faces[i]->segment]++;
  return sizes;
}

bool HasCorner(const R3MeshFace *face, const R3MeshVertex *vertex)
{
  return face->vertex[0] == vertex || face->vertex[1] == vertex || face->vertex[2] == vertex;
}

}  // namespace

TEST(ContractEdge, InteriorEdgeOfAClosedMeshTakesOneVertexThreeEdgesTwoFaces)
{
  R3Mesh mesh;
  auto v = Build(mesh, octahedron);
  auto before = Counts(mesh);
  R3MeshEdge *edge = mesh.EdgeBetween(v[0], v[2]);
  R3MeshVertex *kept = mesh.ContractEdge(edge);
  EXPECT_EQ(kept, v[0]);
  EXPECT_TRUE(SamePoint(kept->position, R3Point(0.5, 0.5, 0)));
  EXPECT_EQ(Counts(mesh), Plus(before, -1, -3, -2));
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  EXPECT_TRUE(Closed(mesh));
  EXPECT_EQ(kept->edges.NEntries(), 4);  // both links, less the edges to the corners from the removed end

  R3MeshEdge *next = mesh.EdgeBetween(kept, v[4]);
  R3MeshVertex *first = next->vertex[0];
  EXPECT_EQ(mesh.ContractEdge(next, R3Point(0, 0, 2)), first);
  EXPECT_TRUE(SamePoint(first->position, R3Point(0, 0, 2)));
  EXPECT_EQ(Counts(mesh), Plus(before, -2, -6, -4));
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
}

TEST(ContractEdge, RefusalsLeaveTheWholeMeshAsItWas)
{
  struct Case {
    const char *what;
    const Shape &shape;
    int a, b;
    bool extraEdge;  // add a second edge between a and b first
  };
  const Case cases[] = {
      {"end points share a third neighbour", bipyramid, 0, 1, false},
      {"both faces have the same opposite corner", pillow, 0, 1, false},
      {"another edge joins the end points", square, 0, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    R3Mesh mesh;
    auto v = Build(mesh, c.shape);
    R3MeshEdge *edge = mesh.EdgeBetween(v[c.a], v[c.b]);
    if (c.extraEdge) mesh.NewEdge(v[c.b], v[c.a]);
    MeshSnapshot before(mesh);
    EXPECT_EQ(mesh.ContractEdge(edge), nullptr);
    EXPECT_EQ(before.Difference(MeshSnapshot(mesh)), "");
  }
}

TEST(ContractEdge, NextToTheBorderTheMissingFacesAreSkipped)
{
  // A border edge has one face; the diagonal of the square has two, but no
  // faces across their other edges.
  struct Case {
    const char *what;
    int a, b;
    std::array<int, 3> change;
    int borderEdges;  // edges left with no face at all
  } cases[] = {
      {"border edge", 0, 1, {-1, -2, -1}, 0},
      {"interior edge with no faces across", 0, 2, {-1, -3, -2}, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    R3Mesh mesh;
    auto v = Build(mesh, square);
    auto before = Counts(mesh);
    R3MeshEdge *edge = mesh.EdgeBetween(v[c.a], v[c.b]);
    R3MeshVertex *first = edge->vertex[0];
    ASSERT_EQ(mesh.ContractEdge(edge), first);
    EXPECT_EQ(Counts(mesh), Plus(before, c.change[0], c.change[1], c.change[2]));
    EXPECT_EQ(BrokenMeshInvariant(mesh), "");
    int bare = 0;
    for (int i = 0; i < mesh.edges.NEntries(); i++) bare += !mesh.edges[i]->face[0] && !mesh.edges[i]->face[1];
    EXPECT_EQ(bare, c.borderEdges);
  }
}

TEST(ContractEdge, ATetrahedronFoldsToTwoFacesThatRefuseFurtherContraction)
{
  R3Mesh mesh;
  auto v = Build(mesh, tetrahedron);
  ASSERT_TRUE(mesh.ContractEdge(mesh.EdgeBetween(v[0], v[1])));
  EXPECT_EQ(Counts(mesh), (std::array<int, 3>{3, 3, 2}));
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  EXPECT_TRUE(Closed(mesh));
  MeshSnapshot before(mesh);
  for (int i = 0; i < 3; i++) EXPECT_EQ(mesh.ContractEdge(mesh.edges[i]), nullptr);
  EXPECT_EQ(before.Difference(MeshSnapshot(mesh)), "");
}

TEST(ContractFace, TakesTheFaceAndItsThreeNeighboursToOneVertex)
{
  R3Mesh mesh;
  auto v = Build(mesh, octahedron);
  R3MeshFace *face = mesh.faces[0];  // (+x, +y, +z)
  R3Point centroid = mesh.FaceCentroid(face);
  R3MeshVertex *kept = mesh.ContractFace(face);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(SamePoint(kept->position, centroid));
  EXPECT_EQ(Counts(mesh), (std::array<int, 3>{4, 6, 4}));
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  EXPECT_TRUE(Closed(mesh));
}

TEST(ContractFace, AtAPoint)
{
  R3Mesh mesh;
  Build(mesh, octahedron);
  R3MeshVertex *kept = mesh.ContractFace(mesh.faces[5], R3Point(3, 3, 3));
  ASSERT_TRUE(kept);
  EXPECT_TRUE(SamePoint(kept->position, R3Point(3, 3, 3)));
}

TEST(ContractFace, RefusedAsAWholeWhenEitherContractionWouldBe)
{
  // bipyramid: the first edge's end points share a third neighbour.
  // tetrahedron: the first contraction would be allowed, but leaves two faces
  // on the same three edges whose edges cannot be contracted.
  for (const Shape *shape : {&bipyramid, &tetrahedron}) {
    R3Mesh mesh;
    Build(mesh, *shape);
    MeshSnapshot before(mesh);
    for (int i = 0; i < mesh.faces.NEntries(); i++) EXPECT_EQ(mesh.ContractFace(mesh.faces[i]), nullptr);
    EXPECT_EQ(before.Difference(MeshSnapshot(mesh)), "");
  }
}

TEST(DivideEdge, InteriorAndBorderEdgesGetTheirCountsAndCopiedAttributes)
{
  struct Case {
    const char *what;
    const Shape &shape;
    int a, b;
    std::array<int, 3> change;
  } cases[] = {
      {"interior edge of a closed mesh", octahedron, 0, 2, {1, 3, 2}},
      {"border edge", square, 0, 1, {1, 2, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    R3Mesh mesh;
    auto v = Build(mesh, c.shape);
    auto before = Counts(mesh);
    auto sizes = SegmentSizes(mesh);
    R3MeshEdge *edge = mesh.EdgeBetween(v[c.a], v[c.b]);
    ASSERT_EQ(edge->vertex[0], v[c.a]);
    for (R3MeshFace *face : edge->face) {
      if (face) sizes[face->segment]++;
    }
    R3MeshEdge *g = nullptr, *h = nullptr;
    R3MeshVertex *m = mesh.DivideEdge(edge, R3Point(0.25, 0.5, 0.125), &g, &h);
    ASSERT_TRUE(m && g && h);
    EXPECT_TRUE(SamePoint(m->position, R3Point(0.25, 0.5, 0.125)));
    EXPECT_EQ(g->vertex[0], v[c.a]);
    EXPECT_EQ(g->vertex[1], m);
    EXPECT_EQ(h->vertex[0], m);
    EXPECT_EQ(h->vertex[1], v[c.b]);
    EXPECT_EQ(Counts(mesh), Plus(before, c.change[0], c.change[1], c.change[2]));
    EXPECT_EQ(SegmentSizes(mesh), sizes);
    EXPECT_EQ(BrokenMeshInvariant(mesh), "");
    for (int i = 0; i < mesh.faces.NEntries(); i++) {
      const R3MeshFace *f = mesh.faces[i];
      if (HasCorner(f, m)) {
        EXPECT_EQ(f->material + 10, f->segment);
      }
    }
  }
}

TEST(DivideEdge, AtTheMidpoint)
{
  R3Mesh mesh;
  auto v = Build(mesh, octahedron);
  R3MeshVertex *m = mesh.DivideEdge(mesh.EdgeBetween(v[0], v[4]));
  EXPECT_TRUE(SamePoint(m->position, R3Point(0.5, 0, 0.5)));
  EXPECT_TRUE(Closed(mesh));
}

TEST(DivideEdge, WithAPlaneDividesOnlyAStrictCrossing)
{
  // The edge from (0,0,0) to (1,0,0) of the square, against planes x = d.
  struct Case {
    const char *what;
    R3Plane plane;
    bool divides;
    double x;
  } cases[] = {
      {"crossing in the middle", R3Plane(1, 0, 0, -0.25), true, 0.25},
      {"no crossing", R3Plane(1, 0, 0, -2), false, 0},
      {"crossing within 1e-6 of the start", R3Plane(1, 0, 0, -5e-7), false, 0},
      {"crossing within 1e-6 of the end", R3Plane(1, 0, 0, -(1 - 5e-7)), false, 0},
      {"crossing 2e-6 from the end", R3Plane(1, 0, 0, -(1 - 2e-6)), true, 1 - 2e-6},
      {"plane containing the edge", R3Plane(0, 0, 1, 0), false, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    R3Mesh mesh;
    auto v = Build(mesh, square);
    MeshSnapshot before(mesh);
    R3MeshVertex *m = mesh.DivideEdge(mesh.EdgeBetween(v[0], v[1]), c.plane);
    if (!c.divides) {
      EXPECT_EQ(m, nullptr);
      EXPECT_EQ(before.Difference(MeshSnapshot(mesh)), "");
      continue;
    }
    ASSERT_TRUE(m);
    EXPECT_NEAR(m->position.x, c.x, 1e-12);
    EXPECT_EQ(mesh.vertices.NEntries(), 5);
    EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  }
}

TEST(DivideEdge, WithAPlaneMeasuresTheEdgeAsItIsNotItsStaleLength)
{
  // The cached length (1) is stale after the move to x = 2; the crossing at
  // distance 1 is in the middle of the edge as it now is.
  R3Mesh mesh;
  auto v = Build(mesh, square);
  R3MeshEdge *edge = mesh.EdgeBetween(v[0], v[1]);
  mesh.RefreshEdgeLength(edge);
  mesh.MoveVertex(v[1], R3Point(2, 0, 0));
  EXPECT_EQ(edge->length, 1);
  R3MeshVertex *m = mesh.DivideEdge(edge, R3Plane(1, 0, 0, -1));
  ASSERT_TRUE(m);
  EXPECT_EQ(m->position.x, 1);
}

TEST(RotateEdge, TwiceGivesBackTheSameTriangles)
{
  R3Mesh mesh;
  auto v = Build(mesh, octahedron);
  auto triangles = Triangles(mesh);
  R3MeshEdge *edge = mesh.EdgeBetween(v[0], v[2]);
  R3MeshFace *left = edge->face[0], *right = edge->face[1];
  ASSERT_TRUE(mesh.RotateEdge(edge));
  EXPECT_EQ(edge->vertex[0], v[4]);  // the opposite corners +z and -z
  EXPECT_EQ(edge->vertex[1], v[5]);
  EXPECT_EQ(edge->face[0], left);
  EXPECT_EQ(edge->face[1], right);
  EXPECT_EQ(edge->flags & R3MeshEdge::LengthValidFlag, 0u);
  EXPECT_TRUE(left->flags & R3MeshFace::PlaneValidFlag);
  EXPECT_TRUE(right->flags & R3MeshFace::BoxValidFlag);
  EXPECT_EQ(Counts(mesh), (std::array<int, 3>{6, 12, 8}));
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  EXPECT_NE(Triangles(mesh), triangles);
  ASSERT_TRUE(mesh.RotateEdge(edge));
  EXPECT_EQ(Triangles(mesh), triangles);
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  // The two records have traded triangles (and their attributes with them),
  // and the edge now runs the other way.
  EXPECT_EQ(edge->vertex[0], v[2]);
  EXPECT_EQ(edge->vertex[1], v[0]);
  EXPECT_TRUE(HasCorner(right, v[4]));  // the triangle (+x, +y, +z) of face 0
  EXPECT_EQ(right->segment, 24);
}

TEST(RotateEdge, RefusalsLeaveTheWholeMeshAsItWas)
{
  struct Case {
    const char *what;
    const Shape &shape;
    int a, b;
  } cases[] = {
      {"border edge", square, 0, 1},
      {"opposite corners already joined", tetrahedron, 0, 1},
      {"one opposite corner on both sides", pillow, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    R3Mesh mesh;
    auto v = Build(mesh, c.shape);
    MeshSnapshot before(mesh);
    EXPECT_FALSE(mesh.RotateEdge(mesh.EdgeBetween(v[c.a], v[c.b])));
    EXPECT_EQ(before.Difference(MeshSnapshot(mesh)), "");
  }
}

TEST(ReverseEdge, ExchangesEndsAndSidesKeepingTheRules)
{
  R3Mesh mesh;
  auto v = Build(mesh, square);
  R3MeshEdge *edge = mesh.EdgeBetween(v[0], v[2]);
  R3MeshFace *left = edge->face[0], *right = edge->face[1];
  R3MeshVertex *start = edge->vertex[0], *end = edge->vertex[1];
  EXPECT_EQ(mesh.ReverseEdge(edge), edge);
  EXPECT_EQ(edge->vertex[0], end);
  EXPECT_EQ(edge->vertex[1], start);
  EXPECT_EQ(edge->face[0], right);
  EXPECT_EQ(edge->face[1], left);
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
}

TEST(ReverseFace, RunsAgainstItsEdgesUntilReversedBack)
{
  R3Mesh mesh;
  auto v = Build(mesh, octahedron);
  R3MeshFace *face = mesh.faces[3];
  mesh.RefreshFacePlane(face);
  MeshSnapshot before(mesh);
  R3Vector normal = face->plane.Normal();
  EXPECT_EQ(mesh.ReverseFace(face), face);
  EXPECT_EQ(face->plane.Normal().x, -normal.x);
  EXPECT_NE(BrokenMeshInvariant(mesh), "");
  MeshCheck reversed;
  reversed.reversedFaces.insert(face);
  EXPECT_EQ(BrokenMeshInvariant(mesh, reversed), "");
  mesh.ReverseFace(face);
  EXPECT_EQ(before.Difference(MeshSnapshot(mesh)), "");
}

TEST(DivideFace, MakesThreeFacesAroundTheNewVertex)
{
  R3Mesh mesh;
  auto v = Build(mesh, octahedron);
  R3MeshFace *face = mesh.faces[0];
  R3MeshEdge *sides[3] = {face->edge[0], face->edge[1], face->edge[2]};
  R3MeshFace *made[3] = {nullptr, nullptr, nullptr};
  R3MeshVertex *m = mesh.DivideFace(face, R3Point(0.3, 0.3, 0.3), &made[0], &made[1], &made[2]);
  EXPECT_TRUE(SamePoint(m->position, R3Point(0.3, 0.3, 0.3)));
  EXPECT_EQ(Counts(mesh), (std::array<int, 3>{7, 15, 10}));
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  EXPECT_TRUE(Closed(mesh));
  for (int i = 0; i < 3; i++) {
    ASSERT_TRUE(made[i]);
    EXPECT_EQ(made[i]->vertex[0], m);
    EXPECT_EQ(made[i]->edge[1], sides[i]);
    EXPECT_EQ(made[i]->material, 10);
    EXPECT_EQ(made[i]->segment, 20);
  }
}

TEST(RefineFace, TurnsTheFaceIntoFourAndEachNeighbourIntoTwo)
{
  R3Mesh mesh;
  auto v = Build(mesh, octahedron);
  R3MeshFace *face = mesh.faces[0];
  std::map<int, int> sizes = SegmentSizes(mesh);
  sizes[face->segment] = 4;
  for (R3MeshEdge *edge : face->edge) sizes[(edge->face[0] == face ? edge->face[1] : edge->face[0])->segment] = 2;
  R3MeshFace *middle = mesh.RefineFace(face);
  ASSERT_TRUE(middle);
  EXPECT_EQ(middle->material, 10);
  EXPECT_EQ(middle->segment, 20);
  EXPECT_EQ(Counts(mesh), (std::array<int, 3>{9, 21, 14}));
  EXPECT_EQ(SegmentSizes(mesh), sizes);
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  EXPECT_TRUE(Closed(mesh));
  for (R3MeshVertex *corner : middle->vertex) EXPECT_EQ(corner->id >= 6, true);  // all three midpoints
  EXPECT_TRUE(SamePoint(middle->vertex[0]->position, R3Point(0.5, 0.5, 0)));
}

TEST(RefineFace, OnABorderFace)
{
  R3Mesh mesh;
  Build(mesh, square);
  mesh.RefineFace(mesh.faces[0]);
  // Three midpoints; the shared diagonal divides the other face in two.
  EXPECT_EQ(Counts(mesh), (std::array<int, 3>{7, 12, 6}));
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
}

TEST(Editing, RecordsACallerPassedInLeaveTheMeshUnfreed)
{
  // Caller vertices and faces; contracting frees none of them, and the
  // records the edits make are the mesh's own.
  std::vector<R3MeshVertex> vertexRecords(4);
  std::vector<R3MeshFace> faceRecords(2);
  std::set<const void *> callers;
  for (auto &r : vertexRecords) callers.insert(&r);
  for (auto &r : faceRecords) callers.insert(&r);
  MeshCheck check;
  check.callerRecords = &callers;
  {
    R3Mesh mesh;
    R3MeshVertex *v[4];
    for (int i = 0; i < 4; i++) v[i] = mesh.NewVertex(square.points[static_cast<size_t>(i)], &vertexRecords[static_cast<size_t>(i)]);
    ASSERT_TRUE(mesh.NewFace(v[0], v[1], v[2], &faceRecords[0]));
    ASSERT_TRUE(mesh.NewFace(v[0], v[2], v[3], &faceRecords[1]));
    faceRecords[0].segment = 7;
    EXPECT_EQ(BrokenMeshInvariant(mesh, check), "");
    ASSERT_EQ(mesh.ContractEdge(mesh.EdgeBetween(v[0], v[1])), v[0]);
    EXPECT_EQ(vertexRecords[1].id, -1);
    EXPECT_EQ(faceRecords[0].id, -1);
    EXPECT_EQ(faceRecords[0].segment, 7);  // still the caller's record, untouched
    EXPECT_EQ(BrokenMeshInvariant(mesh, check), "");
    R3MeshVertex *m = mesh.DivideFace(&faceRecords[1], R3Point(0.2, 0.6, 0));
    EXPECT_EQ(callers.count(m), 0u);
    EXPECT_EQ(faceRecords[1].id, -1);
    EXPECT_EQ(mesh.faces.NEntries(), 3);
    EXPECT_EQ(BrokenMeshInvariant(mesh, check), "");
  }
}
