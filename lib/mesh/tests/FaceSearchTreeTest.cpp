#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include <mora/FaceSearchTree.h>
#include <mora/R3Triangle.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// Distance from p to the triangle a, b, c, by the closest point over the
// triangle's regions (independent of the tree's own arithmetic).
double PointTriangleDistance(const R3Point &p, const R3Point &a, const R3Point &b, const R3Point &c)
{
  R3Vector ab = b - a, ac = c - a, ap = p - a;
  double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
  if (d1 <= 0 && d2 <= 0) return R3Distance(p, a);
  R3Vector bp = p - b;
  double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
  if (d3 >= 0 && d4 <= d3) return R3Distance(p, b);
  double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return R3Distance(p, a + ab * (d1 / (d1 - d3)));
  R3Vector cp = p - c;
  double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
  if (d6 >= 0 && d5 <= d6) return R3Distance(p, c);
  double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return R3Distance(p, a + ac * (d2 / (d2 - d6)));
  double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return R3Distance(p, b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
  double denom = 1 / (va + vb + vc);
  return R3Distance(p, a + ab * (vb * denom) + ac * (vc * denom));
}

// A strip of n triangles of area 0.5 along the x axis.
void AddStrip(R3Mesh &mesh, int n)
{
  std::vector<R3MeshVertex *> bottom, top;
  for (int i = 0; i <= n / 2 + 1; i++) {
    bottom.push_back(mesh.NewVertex(R3Point(i, 0, 0)));
    top.push_back(mesh.NewVertex(R3Point(i, 1, 0)));
  }
  for (int f = 0; f < n; f++) {
    int i = f / 2;
    if (f % 2 == 0) mesh.NewFace(bottom[i], bottom[i + 1], top[i]);
    else mesh.NewFace(bottom[i + 1], top[i + 1], top[i]);
  }
}

}  // namespace

TEST(FaceSearchTree, LongestAxisGivesTiesToTheLaterAxis)
{
  const struct {
    double dx, dy, dz;
    int axis;
  } cases[] = {
      {3, 2, 1, 0}, {1, 3, 2, 1}, {1, 2, 3, 2}, {2, 2, 1, 1}, {2, 1, 2, 2},
      {1, 2, 2, 2}, {2, 2, 2, 2}, {3, 1, 3, 2}, {0, 0, 0, 2},
  };
  for (const auto &c : cases)
    EXPECT_EQ(LongestAxis(R3Box(R3Point(1, 1, 1), R3Point(1 + c.dx, 1 + c.dy, 1 + c.dz))), c.axis)
        << c.dx << " " << c.dy << " " << c.dz;
}

TEST(FaceSearchTree, FaceMeetsBoxByContainmentOverlapPlaneAndClipping)
{
  const R3Box unit(R3Point(0, 0, 0), R3Point(1, 1, 1));
  const struct {
    R3Point p0, p1, p2;
    bool meets;
    const char *what;
  } cases[] = {
      {{0.1, 0.1, 0.1}, {0.9, 0.1, 0.1}, {0.1, 0.9, 0.9}, true, "inside"},
      {{1 + 5e-7, 0.2, 0.2}, {1 + 5e-7, 0.8, 0.2}, {1 + 5e-7, 0.2, 0.8}, true, "within the tolerance outside a side"},
      {{1, 0.2, 0.2}, {1, 0.8, 0.2}, {1, 0.2, 0.8}, true, "on a side"},
      {{3, 3, 3}, {4, 3, 3}, {3, 4, 3}, false, "apart"},
      {{3.5, 0, 0}, {0, 3.5, 0}, {0, 0, 3.5}, false, "boxes overlap, plane passes the corner"},
      {{2.5, 0, 0.5}, {2.5, 2.5, 0.5}, {0, 2.5, 0.5}, false, "plane cuts the box, triangle passes it"},
      {{2, 0, 0.5}, {2, 2, 0.5}, {0, 2, 0.5}, true, "triangle touches an edge of the box at one point"},
      {{-1, -1, 0.5}, {3, -1, 0.5}, {-1, 3, 0.5}, true, "triangle larger than the box"},
  };
  for (const auto &c : cases) {
    R3Mesh mesh;
    R3MeshFace *face = mesh.NewFace(mesh.NewVertex(c.p0), mesh.NewVertex(c.p1), mesh.NewVertex(c.p2));
    ASSERT_TRUE(face);
    EXPECT_EQ(FaceMeetsBox(&mesh, face, unit), c.meets) << c.what;
    EXPECT_TRUE(face->flags & R3MeshFace::BoxValidFlag);
  }
}

TEST(FaceSearchTree, FaceMeetsBoxAgreesWithClippingTheTriangle)
{
  // Random triangles about a box, their corners often on its sides, edges
  // and corners (coordinates from a small grid), against the box tests and
  // the clip of the whole triangle.
  const R3Box box(R3Point(0, 0, 0), R3Point(1, 1, 1));
  std::mt19937 random(15);
  std::uniform_int_distribution<int> grid(-2, 6);
  int meeting = 0;
  for (int trial = 0; trial < 20000; trial++) {
    R3Point p[3];
    for (R3Point &point : p) point = R3Point(grid(random) * 0.25, grid(random) * 0.25, grid(random) * 0.25);
    R3Mesh mesh;
    R3MeshFace *face = mesh.NewFace(mesh.NewVertex(p[0]), mesh.NewVertex(p[1]), mesh.NewVertex(p[2]));
    if (!face) continue;
    mesh.RefreshFaceBox(face);
    mesh.RefreshFacePlane(face);
    R3Point clipped[9];
    const bool expected = box.EnclosesBox(face->bbox) ||
                          (box.IntersectBox(face->bbox) && box.IntersectPlane(face->plane) &&
                           ClipTriangleToBox(p[0], p[1], p[2], box, clipped) > 0);
    ASSERT_EQ(FaceMeetsBox(&mesh, face, box), expected) << p[0].x << " " << p[0].y << " " << p[0].z;
    meeting += expected;
  }
  EXPECT_GT(meeting, 1000);
}

TEST(FaceSearchTree, LeavesSplitAfter128FacesAndLargeFacesStayHigh)
{
  const struct {
    int nfaces, nodes;
  } cases[] = {{1, 1}, {128, 1}, {129, 3}};
  for (const auto &c : cases) {
    R3Mesh mesh;
    AddStrip(mesh, c.nfaces);
    FaceSearchTree tree(&mesh);
    EXPECT_EQ(tree.NodeCount(), c.nodes) << c.nfaces;
    // The strip is longest along x.
    if (c.nodes > 1) {
      EXPECT_EQ(tree.Root()->splitAxis, 0);
      EXPECT_DOUBLE_EQ(tree.Root()->splitValue, (mesh.bbox.min.x + mesh.bbox.max.x) / 2);
      EXPECT_EQ(tree.Root()->leafFaces.NEntries(), 0);
    }
  }

  // A triangle covering the whole strip is large for the root's box.
  R3Mesh mesh;
  R3MeshFace *large = mesh.NewFace(mesh.NewVertex(R3Point(0, 0, -1)), mesh.NewVertex(R3Point(151, 0, -1)),
                                   mesh.NewVertex(R3Point(0, 1, 50)));
  ASSERT_TRUE(large);
  AddStrip(mesh, 300);
  FaceSearchTree tree(&mesh);
  ASSERT_EQ(tree.Root()->largeFaces.NEntries(), 1);
  EXPECT_EQ(tree.Root()->largeFaces.Kth(0)->face, large);
  EXPECT_GT(tree.NodeCount(), 3);
}

TEST(FaceSearchTree, ClosestPointsMatchABruteForceSearchOnARealMesh)
{
  auto mesh = std::make_unique<R3Mesh>();
  ASSERT_TRUE(mesh->LoadFile(DataPath("hand.off").c_str(), printed));
  ASSERT_TRUE(mesh);
  FaceSearchTree tree(mesh.get());
  EXPECT_GT(tree.NodeCount(), 1);

  std::mt19937 random(7);
  const R3Box &box = mesh->bbox;
  std::uniform_real_distribution<double> u(-0.2, 1.2);
  for (int q = 0; q < 300; q++) {
    R3Point p(box.min.x + u(random) * box.XLength(), box.min.y + u(random) * box.YLength(),
              box.min.z + u(random) * box.ZLength());
    double brute = 1e300;
    for (int f = 0; f < mesh->faces.NEntries(); f++) {
      const R3MeshFace *face = mesh->faces.Kth(f);
      brute = std::min(brute, PointTriangleDistance(p, face->vertex[0]->position, face->vertex[1]->position,
                                                    face->vertex[2]->position));
    }
    ClosestHit hit = tree.FindClosest(p, 0, 1000000);
    ASSERT_NE(hit.kind, ClosestHit::NONE);
    ASSERT_TRUE(hit.face);
    EXPECT_NEAR(hit.distance, brute, 1e-12) << q;
    EXPECT_NEAR(R3Distance(hit.point, p), hit.distance, 1e-12);
    // The reported face carries the point.
    EXPECT_NEAR(PointTriangleDistance(hit.point, hit.face->vertex[0]->position, hit.face->vertex[1]->position,
                                      hit.face->vertex[2]->position),
                0, 1e-12);

    // A minimum distance skips the closer points.
    ClosestHit farther = tree.FindClosest(p, brute + 0.01, 1000000);
    if (farther.kind != ClosestHit::NONE) {
      EXPECT_GE(farther.distance, brute + 0.01);
    }
    // Nothing below the maximum.
    ClosestHit none = tree.FindClosest(p, 0, brute * 0.999);
    EXPECT_EQ(none.kind, ClosestHit::NONE);
    EXPECT_EQ(none.face, nullptr);
    EXPECT_DOUBLE_EQ(none.distance, brute * 0.999);
  }

  // Every centroid lies on its own face.
  for (int f = 0; f < mesh->faces.NEntries(); f += 7) {
    R3MeshFace *face = mesh->faces.Kth(f);
    ClosestHit hit = tree.FindClosest(mesh->FaceCentroid(face), 0, 1000000);
    EXPECT_EQ(hit.kind, ClosestHit::FACE);
    EXPECT_LT(hit.distance, 1e-15);
  }
}

TEST(FaceSearchTree, EdgeAndVertexHitsSettleOnTheSecondFaceOfTheEdge)
{
  // A roof: faces (a, b, c) and (b, a, d) meet at the ridge a-b and slope
  // down; a point above the ridge projects outside both faces.
  R3Mesh mesh;
  R3MeshVertex *a = mesh.NewVertex(R3Point(0, 0, 0));
  R3MeshVertex *b = mesh.NewVertex(R3Point(1, 0, 0));
  R3MeshVertex *c = mesh.NewVertex(R3Point(0.5, 1, -1));
  R3MeshVertex *d = mesh.NewVertex(R3Point(0.5, -1, -1));
  R3MeshFace *f1 = mesh.NewFace(a, b, c);
  R3MeshFace *f2 = mesh.NewFace(b, a, d);
  ASSERT_TRUE(f1 && f2);
  R3MeshEdge *ridge = mesh.EdgeBetween(a, b);
  ASSERT_EQ(ridge->face[1], f2);
  FaceSearchTree tree(&mesh);

  ClosestHit hit = tree.FindClosest(R3Point(0.4, 0, 1), 0, 1000000);
  EXPECT_EQ(hit.kind, ClosestHit::EDGE);
  EXPECT_EQ(hit.edge, ridge);
  EXPECT_EQ(hit.vertex, nullptr);
  EXPECT_EQ(hit.face, f2);
  EXPECT_DOUBLE_EQ(hit.distance, 1);

  // Beyond vertex a: the face is that of a's first edge (the ridge).
  ASSERT_EQ(a->edges.Kth(0), ridge);
  hit = tree.FindClosest(R3Point(-1, 0, 0.5), 0, 1000000);
  EXPECT_EQ(hit.kind, ClosestHit::VERTEX);
  EXPECT_EQ(hit.vertex, a);
  EXPECT_EQ(hit.edge, ridge);
  EXPECT_EQ(hit.face, f2);

  // A border edge has no second face.
  R3MeshEdge *border = mesh.EdgeBetween(b, c);
  ASSERT_EQ(border->face[1], nullptr);
  hit = tree.FindClosest(R3Point(2, 1, 0), 0, 1000000);
  EXPECT_EQ(hit.kind, ClosestHit::EDGE);
  EXPECT_EQ(hit.edge, border);
  EXPECT_EQ(hit.face, f1);

  // On the border between two coplanar faces the first face tested wins.
  R3Mesh flat;
  R3MeshVertex *p = flat.NewVertex(R3Point(0, 0, 0)), *q = flat.NewVertex(R3Point(1, 0, 0));
  R3MeshFace *g1 = flat.NewFace(p, q, flat.NewVertex(R3Point(0, 1, 0)));
  flat.NewFace(q, p, flat.NewVertex(R3Point(1, -1, 0)));
  FaceSearchTree flat_tree(&flat);
  hit = flat_tree.FindClosest(R3Point(0.5, 0, 2), 0, 1000000);
  EXPECT_EQ(hit.kind, ClosestHit::FACE);
  EXPECT_EQ(hit.face, g1);
}

TEST(FaceSearchTree, FacesWithoutAreaAreReachedOnlyThroughTheirEdgesAndCorners)
{
  // A face on three collinear corners and one on three corners at the same
  // place come first in the leaf; a far vertex keeps the square's two faces
  // small for the root's box, so all four share one leaf.
  R3Mesh mesh;
  R3MeshFace *line = mesh.NewFace(mesh.NewVertex(R3Point(0.9, 0.9, 0.5)), mesh.NewVertex(R3Point(0.95, 0.95, 0.5)),
                                  mesh.NewVertex(R3Point(1, 1, 0.5)));
  R3MeshFace *point = mesh.NewFace(mesh.NewVertex(R3Point(0, 0, 2)), mesh.NewVertex(R3Point(0, 0, 2)),
                                   mesh.NewVertex(R3Point(0, 0, 2)));
  R3MeshVertex *a = mesh.NewVertex(R3Point(0, 0, 0)), *b = mesh.NewVertex(R3Point(1, 0, 0));
  R3MeshVertex *c = mesh.NewVertex(R3Point(0, 1, 0)), *d = mesh.NewVertex(R3Point(1, 1, 0));
  R3MeshFace *lower = mesh.NewFace(a, b, c), *upper = mesh.NewFace(b, d, c);
  mesh.NewVertex(R3Point(10, 10, 10));
  ASSERT_TRUE(line && point && lower && upper);
  FaceSearchTree tree(&mesh);
  ASSERT_EQ(tree.NodeCount(), 1);
  ASSERT_EQ(tree.Root()->leafFaces.NEntries(), 4);

  // The centroids of the square's faces lie on those faces.
  for (R3MeshFace *face : {lower, upper}) {
    ClosestHit hit = tree.FindClosest(mesh.FaceCentroid(face), 0, 1000000);
    EXPECT_EQ(hit.kind, ClosestHit::FACE);
    EXPECT_EQ(hit.face, face);
    EXPECT_EQ(hit.distance, 0);
  }
  // Above the collinear corners: the closest point lies on an edge.
  ClosestHit hit = tree.FindClosest(R3Point(0.925, 0.925, 0.7), 0, 1000000);
  EXPECT_EQ(hit.kind, ClosestHit::EDGE);
  EXPECT_NEAR(hit.distance, 0.2, 1e-12);
  EXPECT_NEAR(R3Distance(hit.point, R3Point(0.925, 0.925, 0.5)), 0, 1e-12);
  EXPECT_EQ(hit.face, line);
  // Near the face whose corners coincide: its corner.
  hit = tree.FindClosest(R3Point(0, 0, 2.25), 0, 1000000);
  EXPECT_EQ(hit.kind, ClosestHit::VERTEX);
  EXPECT_EQ(hit.face, point);
  EXPECT_DOUBLE_EQ(hit.distance, 0.25);
}
