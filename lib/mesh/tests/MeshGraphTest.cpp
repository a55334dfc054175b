/*
 * Checks that MeshGraph, a set of flat arrays indexed by ids, says the same as the linked records
 * of the mesh it was built from. Each data file is loaded, turned into a graph and compared with a
 * direct walk over the mesh, then with a second graph built on one thread. Numbers are compared
 * exactly, areas and lengths included. A last test builds a graph from a choice of parts and
 * expects the others to stay empty.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <mora/MeshGraph.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// Every part of the graph against a walk over the mesh's own records.
void ExpectGraphOfRecords(const R3Mesh &mesh, const MeshGraph &graph)
{
  // The counts are asserted first because the loops below use the mesh's counts to index the
  // graph's arrays.
  ASSERT_EQ(graph.NVertices(), mesh.vertices.NEntries());
  ASSERT_EQ(graph.NEdges(), mesh.edges.NEntries());
  ASSERT_EQ(graph.NFaces(), mesh.faces.NEntries());

  ASSERT_EQ(graph.faceArea.size(), static_cast<size_t>(mesh.faces.NEntries()));
  for (int f = 0; f < mesh.faces.NEntries(); f++) ASSERT_EQ(graph.faceArea[f], FaceArea(mesh.faces.Kth(f))) << f;
  EXPECT_EQ(graph.meanCentroidDistance, mesh.MeanCentroidDistance());

  ASSERT_EQ(graph.edges.size(), static_cast<size_t>(mesh.edges.NEntries()));
  for (int e = 0; e < mesh.edges.NEntries(); e++) {
    const R3MeshEdge *edge = mesh.edges.Kth(e);
    const MeshGraph::Edge &flat = graph.edges[e];
    for (int k = 0; k < 2; k++) {
      // A side without a face is stored as -1, so an edge is inner only when both entries are real
      // faces.
      ASSERT_EQ(flat.face[k], edge->face[k] ? edge->face[k]->id : -1) << e;
      ASSERT_EQ(flat.vertex[k], edge->vertex[k]->id) << e;
    }
    ASSERT_EQ(flat.Inner(), edge->face[0] && edge->face[1]) << e;
  }

  // The edges of vertex v occupy the places from first[v] up to, but not including, first[v + 1].
  // With 3 edges at vertex 0 and 2 at vertex 1, first begins 0, 3, 5. The extra last entry closes
  // the range of the last vertex.
  ASSERT_EQ(graph.first.size(), static_cast<size_t>(mesh.vertices.NEntries()) + 1);
  EXPECT_EQ(graph.first[0], 0);
  for (int v = 0; v < mesh.vertices.NEntries(); v++) {
    const R3MeshVertex *vertex = mesh.vertices.Kth(v);
    ASSERT_EQ(graph.first[v + 1] - graph.first[v], vertex->edges.NEntries()) << v;
    for (int k = 0; k < vertex->edges.NEntries(); k++) {
      const R3MeshEdge *edge = vertex->edges.Kth(k);
      const R3MeshVertex *other = edge->vertex[0] == vertex ? edge->vertex[1] : edge->vertex[0];
      // Neighbours must keep the order of the vertex's own edge list, so place k here and edge k
      // there mean the same edge.
      ASSERT_EQ(graph.neighbour[graph.first[v] + k], other->id) << v;
      // The distance is taken from the positions, which leaves the edge's cached length alone; the
      // calling test checks afterwards that no cache was filled.
      ASSERT_EQ(graph.length[graph.first[v] + k], R3Distance(edge->vertex[0]->position, edge->vertex[1]->position)) << v;
    }
  }
  // Each edge is listed once at both of its ends, hence twice the number of edges.
  EXPECT_EQ(graph.neighbour.size(), static_cast<size_t>(2 * mesh.edges.NEntries()));

  // Every face has three places, one for each edge: edge 1 of face 2 is at 3 * 2 + 1 = 7. An open
  // edge has -1 in across but still has its id in faceEdge.
  ASSERT_EQ(graph.across.size(), 3 * static_cast<size_t>(mesh.faces.NEntries()));
  for (int f = 0; f < mesh.faces.NEntries(); f++) {
    const R3MeshFace *face = mesh.faces.Kth(f);
    for (int k = 0; k < 3; k++) {
      const R3MeshEdge *edge = face->edge[k];
      const R3MeshFace *other = edge->face[0] == face ? edge->face[1] : edge->face[0];
      ASSERT_EQ(graph.across[3 * f + k], other ? other->id : -1) << f;
      ASSERT_EQ(graph.faceEdge[3 * f + k], edge->id) << f;
    }
  }
}

// Compares floating-point parts exactly as well, so sums may not depend on how the work is divided
// among threads.
void ExpectSameGraph(const MeshGraph &a, const MeshGraph &b)
{
  EXPECT_EQ(a.faceArea, b.faceArea);
  EXPECT_EQ(a.meanCentroidDistance, b.meanCentroidDistance);
  ASSERT_EQ(a.edges.size(), b.edges.size());
  for (size_t e = 0; e < a.edges.size(); e++)
    for (int k = 0; k < 2; k++) {
      ASSERT_EQ(a.edges[e].face[k], b.edges[e].face[k]);
      ASSERT_EQ(a.edges[e].vertex[k], b.edges[e].vertex[k]);
    }
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.neighbour, b.neighbour);
  EXPECT_EQ(a.length, b.length);
  EXPECT_EQ(a.across, b.across);
  EXPECT_EQ(a.faceEdge, b.faceEdge);
}

class RealMeshGraphs : public testing::TestWithParam<const char *> {};

}  // namespace

// Closed, open and refused-face meshes; the graph is made on all threads
// and on one, and reads the mesh without changing its cached lengths.
TEST_P(RealMeshGraphs, HoldTheMeshsOwnRecordsForEveryThreadCount)
{
  R3Mesh mesh;
  ASSERT_TRUE(mesh.LoadFile(DataPath(GetParam()).c_str(), printed));
  const MeshGraph graph(mesh);
  ExpectGraphOfRecords(mesh, graph);
  // This runs after the graph is built and compared, so it covers both steps.
  for (int e = 0; e < mesh.edges.NEntries(); e++) ASSERT_FALSE(mesh.edges.Kth(e)->flags & R3MeshEdge::LengthValidFlag);

  // The value is copied because setenv may overwrite the text that getenv points to. The pointer
  // itself later tells an unset variable from an empty one.
  const char *threads = std::getenv("MORA_THREADS");
  const std::string kept = threads ? threads : "";
  setenv("MORA_THREADS", "1", 1);
  const MeshGraph sequential(mesh);
  // The variable is put back before the comparison, so a failure there cannot leave later tests on
  // one thread.
  if (threads) setenv("MORA_THREADS", kept.c_str(), 1);
  else unsetenv("MORA_THREADS");
  ExpectSameGraph(graph, sequential);
}

INSTANTIATE_TEST_SUITE_P(Data, RealMeshGraphs,
                         testing::Values("spot.off", "hand.off", "blub_open.off", "tube.ply",
                                         "formats/trimesh/fuze.ply"));

TEST(MeshGraph, HoldsOnlyThePartsAskedFor)
{
  R3Mesh mesh;
  ASSERT_TRUE(mesh.LoadFile(DataPath("spot.off").c_str(), printed));
  // Parts are chosen by combining flags. Arrays of parts not asked for have no elements, so code
  // that indexes them must ask for their flag first.
  const MeshGraph graph(mesh, MeshGraph::EDGES | MeshGraph::FACE_AREAS);
  EXPECT_TRUE(graph.Has(MeshGraph::EDGES | MeshGraph::FACE_AREAS));
  EXPECT_FALSE(graph.Has(MeshGraph::VERTEX_EDGES));
  EXPECT_EQ(graph.edges.size(), static_cast<size_t>(mesh.edges.NEntries()));
  EXPECT_EQ(graph.faceArea.size(), static_cast<size_t>(mesh.faces.NEntries()));
  EXPECT_TRUE(graph.first.empty() && graph.neighbour.empty() && graph.length.empty());
  EXPECT_TRUE(graph.across.empty() && graph.faceEdge.empty());
  EXPECT_EQ(graph.meanCentroidDistance, 0);
}
