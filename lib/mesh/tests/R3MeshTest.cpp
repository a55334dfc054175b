/*
 * Builds tiny meshes by hand and checks how the mesh keeps its records linked, numbered and
 * flagged as they come and go. Most tests start from the fixture's four vertices, lay one or two
 * triangles across the edge a-b, then erase, move or refuse something and compare counts, ids,
 * face slots and valid flags. Several also ask BrokenMeshInvariant, where an empty text means that
 * nothing is broken. The last two tests build their own meshes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <mora/R3Mesh.h>

#include "MeshInvariants.h"
#include "TestSupport.h"

using namespace mora;

namespace {

struct FourVertices : testing::Test {
  // Must stay the first member: members are initialized in declaration order, and the vertices
  // below are made by calls on it.
  R3Mesh mesh;
  R3MeshVertex *a = mesh.NewVertex(R3Point(0, 0, 0));
  R3MeshVertex *b = mesh.NewVertex(R3Point(1, 0, 0));
  R3MeshVertex *c = mesh.NewVertex(R3Point(0, 1, 0));
  // Lies across a-b from c, so the triangle b, a, d turns the same way as a, b, c.
  R3MeshVertex *d = mesh.NewVertex(R3Point(1, -1, 0));
};

}  // namespace

TEST_F(FourVertices, OppositeFacesShareAnEdgeFromBothSides)
{
  R3MeshFace *f1 = mesh.NewFace(a, b, c);
  R3MeshFace *f2 = mesh.NewFace(b, a, d);
  ASSERT_TRUE(f1 && f2);
  R3MeshEdge *ab = mesh.EdgeBetween(a, b);
  ASSERT_TRUE(ab);
  // The first face made the edge while running a to b. It therefore fills slot 0, and the face
  // running b to a fills slot 1.
  EXPECT_EQ(ab->vertex[0], a);
  EXPECT_EQ(ab->face[0], f1);
  EXPECT_EQ(ab->face[1], f2);
  EXPECT_EQ(mesh.edges.NEntries(), 5);
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
}

TEST_F(FourVertices, SameDirectionFaceIsRefusedButKeepsItsNewEdges)
{
  ASSERT_TRUE(mesh.NewFace(a, b, c));
  // Runs a to b like the first face, and that side of the edge is taken.
  EXPECT_EQ(mesh.NewFace(a, b, d), nullptr);
  EXPECT_EQ(mesh.faces.NEntries(), 1);
  EXPECT_EQ(mesh.edges.NEntries(), 5);  // b-d and d-a stay without faces
  R3MeshEdge *bd = mesh.EdgeBetween(b, d);
  ASSERT_TRUE(bd);
  EXPECT_EQ(bd->face[0], nullptr);
  EXPECT_EQ(bd->face[1], nullptr);
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
}

TEST_F(FourVertices, ThirdFaceOnATwoSidedEdgeIsRefusedEitherWay)
{
  R3MeshVertex *e = mesh.NewVertex(R3Point(2, 2, 2));
  ASSERT_TRUE(mesh.NewFace(a, b, c));
  ASSERT_TRUE(mesh.NewFace(b, a, d));
  // Both slots of a-b are filled by now, so neither direction is free.
  EXPECT_EQ(mesh.NewFace(a, b, e), nullptr);
  EXPECT_EQ(mesh.NewFace(b, a, e), nullptr);
  EXPECT_EQ(mesh.faces.NEntries(), 2);
}

TEST_F(FourVertices, ErasingAVertexErasesItsEdgesAndFacesAndKeepsIdsDense)
{
  mesh.NewFace(a, b, c);
  mesh.NewFace(b, a, d);
  R3Box box = mesh.bbox;
  mesh.EraseVertex(a);
  EXPECT_EQ(mesh.vertices.NEntries(), 3);
  EXPECT_EQ(mesh.faces.NEntries(), 0);
  // Two triangles sharing a-b have 3 + 3 - 1 = 5 edges; a-b, a-c and a-d go with a.
  EXPECT_EQ(mesh.edges.NEntries(), 2);  // b-c and b-d remain
  EXPECT_EQ(mesh.vertices[0], d);       // the last vertex took the freed index
  EXPECT_EQ(d->id, 0);
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  while (mesh.vertices.NEntries() > 0) mesh.EraseVertex(mesh.vertices[0]);
  // Erasing does not shrink the box: these limits outlast even the last vertex.
  EXPECT_EQ(mesh.bbox.min.x, box.min.x);
  EXPECT_EQ(mesh.bbox.max.y, box.max.y);
}

TEST_F(FourVertices, EraseFaceLeavesEdgesAndVertices)
{
  R3MeshFace *f1 = mesh.NewFace(a, b, c);
  R3MeshFace *f2 = mesh.NewFace(b, a, d);
  R3MeshEdge *ab = mesh.EdgeBetween(a, b);
  mesh.EraseFace(f1);
  EXPECT_EQ(mesh.faces.NEntries(), 1);
  // f2 moves from index 1 into the freed index 0.
  EXPECT_EQ(f2->id, 0);
  // The slot is emptied in place; f2 stays in slot 1, because the slot tells the direction.
  EXPECT_EQ(ab->face[0], nullptr);
  EXPECT_EQ(ab->face[1], f2);
  EXPECT_EQ(mesh.edges.NEntries(), 5);
  EXPECT_EQ(mesh.vertices.NEntries(), 4);
}

TEST_F(FourVertices, MovingAVertexClearsOnlyWhatDependsOnIt)
{
  R3MeshFace *f1 = mesh.NewFace(a, b, c);
  // The flags have to be set first, or finding them cleared after the move would prove nothing.
  for (R3MeshVertex *v : {a, b, c}) mesh.RefreshVertexNormal(v);
  mesh.RefreshFaceBox(f1);
  mesh.RefreshEdgeLength(mesh.EdgeBetween(a, b));
  EXPECT_NEAR(a->normal.z, 1, 1e-12);
  mesh.MoveVertex(a, R3Point(0, 0, 1));
  EXPECT_FALSE(a->flags & R3MeshVertex::NormalValidFlag);
  // b keeps its flag although it is a corner of the same face.
  EXPECT_TRUE(b->flags & R3MeshVertex::NormalValidFlag);
  EXPECT_FALSE(f1->flags & (R3MeshFace::PlaneValidFlag | R3MeshFace::BoxValidFlag));
  EXPECT_FALSE(mesh.EdgeBetween(a, b)->flags & R3MeshEdge::LengthValidFlag);
  EXPECT_EQ(mesh.bbox.max.z, 1);
}

TEST_F(FourVertices, IsolatedVertexGetsZeroNormalMarkedValid)
{
  mesh.RefreshVertexNormal(d);
  EXPECT_EQ(d->normal.x, 0);
  EXPECT_EQ(d->normal.y, 0);
  EXPECT_EQ(d->normal.z, 0);
  EXPECT_TRUE(d->flags & R3MeshVertex::NormalValidFlag);
}

TEST_F(FourVertices, CornerEdgeAndCentroids)
{
  R3MeshFace *f = mesh.NewFace(a, b, c);
  // Gives the other edge of the face at that vertex: edges 0 and 2 meet at a, edges 1 and 0 at b.
  EXPECT_EQ(mesh.CornerEdge(a, f->edge[0], f), f->edge[2]);
  EXPECT_EQ(mesh.CornerEdge(b, f->edge[1], f), f->edge[0]);
  // Null when the vertex is not on the given edge, as here, or not in the face, as d below.
  EXPECT_EQ(mesh.CornerEdge(c, f->edge[0], f), nullptr);
  EXPECT_EQ(mesh.CornerEdge(d, f->edge[0], f), nullptr);
  R3Point centroid = mesh.AreaCentroid();
  EXPECT_NEAR(centroid.x, 1.0 / 3, 1e-15);
  EXPECT_NEAR(centroid.y, 1.0 / 3, 1e-15);
  EXPECT_GT(mesh.MeanCentroidDistance(), -1);
}

TEST_F(FourVertices, CallerRecordsAreLinkedButNotOwned)
{
  R3MeshVertex record;
  R3MeshVertex *v = mesh.NewVertex(R3Point(5, 5, 5), R3Vector(0, 0, 1), &record);
  EXPECT_EQ(v, &record);
  EXPECT_EQ(v->id, 4);
  // An exact comparison: the given normal counts as valid, and OwnedFlag is absent because the
  // caller supplied the record.
  EXPECT_EQ(v->flags, unsigned(R3MeshVertex::NormalValidFlag));
  mesh.EraseVertex(v);
  EXPECT_EQ(record.id, -1);
}

TEST(R3MeshDeathTest, FusingCoincidentVerticesIsNotImplemented)
{
  R3Mesh mesh;
  mesh.NewVertex(R3Point(0, 0, 0));
  mesh.NewVertex(R3Point(1, 1, 1));
  mesh.FuseCoincidentVertices();  // no coincident pair: nothing happens
  mesh.NewVertex(R3Point(5e-7, 0, 0));
  EXPECT_DEATH(mesh.FuseCoincidentVertices(), "MORA FATAL ERROR.*\nNot implemented");
}

TEST(R3Mesh, FusingLooksPastPositionsThatAreNotNumbers)
{
  // A file may hold "nan" or "inf" coordinates; they fall into a border cell
  // and are never coincident with anything.
  R3Mesh mesh;
  mesh.NewVertex(R3Point(0, 0, 0));
  mesh.NewVertex(R3Point(std::nan(""), 1, 1));
  mesh.NewVertex(R3Point(HUGE_VAL, 2, -HUGE_VAL));
  mesh.NewVertex(R3Point(1, 1, 1));
  mesh.FuseCoincidentVertices();
  // A coincident pair would have ended the program, so getting here already shows that none was
  // found.
  EXPECT_EQ(mesh.vertices.NEntries(), 4);
}

TEST(R3Mesh, DestroyingTheMeshUnlinksCallerRecords)
{
  // Declared outside the block so that it outlives the mesh and can be inspected afterwards.
  R3MeshVertex record;
  {
    R3Mesh mesh;
    R3MeshVertex *a = mesh.NewVertex(R3Point(0, 0, 0), &record);
    R3MeshVertex *b = mesh.NewVertex(R3Point(1, 0, 0));
    R3MeshVertex *c = mesh.NewVertex(R3Point(0, 1, 0));
    ASSERT_TRUE(mesh.NewFace(a, b, c));
    EXPECT_EQ(record.edges.NEntries(), 2);
  }
  EXPECT_EQ(record.id, -1);
  EXPECT_EQ(record.edges.NEntries(), 0);
}
