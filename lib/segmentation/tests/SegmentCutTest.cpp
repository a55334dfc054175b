// Cutting a segment along anchor loops: only the piece of a label the loops
// lie on is cut, the new segment's id, and splitting and merging back.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include <mora/AnchorLoops.h>
#include <mora/MeshFromArrays.h>
#include <mora/Report.h>
#include <mora/SegmentCut.h>

#include "FixtureMeshes.h"

using namespace mora;

namespace {

struct Cut : testing::Test {
  std::unique_ptr<R3Mesh> mesh;
  std::unique_ptr<MeshGraph> graph;
  std::unique_ptr<ShortestPathSearch> search;
  SegmentLabels labels;
  CutTable table;
  CutMarks marks;

  void Load(const FixtureMesh &fixture)
  {
    std::vector<double> points;
    for (const FixturePoint &p : fixture.points) points.insert(points.end(), {p.x, p.y, p.z});
    std::vector<int64_t> corners;
    for (const std::vector<int> &f : fixture.faces) corners.insert(corners.end(), f.begin(), f.end());
    CapturedReports reports;
    mesh = MeshFromArrays(points.data(), fixture.points.size(), corners.data(), fixture.faces.size(), reports);
    ASSERT_TRUE(mesh);
    graph = std::make_unique<MeshGraph>(*mesh);
    search = std::make_unique<ShortestPathSearch>(*graph);
    labels = MakeSegmentLabels(graph->faceArea, fixture.segments);
  }
  // A loop of the vertices in the current record.
  void Loop(const std::vector<int> &vertices)
  {
    for (int v : vertices) ASSERT_EQ(AddAnchor(table, *search, *mesh, mesh->vertices.Kth(v)), AnchorEdit::DONE);
  }
  CutResult Find() { return FindCut(*mesh, *graph, labels, table, marks); }
  // The labels' ids after the cut's faces moved to a segment of the next id.
  std::vector<int> IdsAfter(const CutResult &cut)
  {
    int id = 0;
    EXPECT_TRUE(NextSegmentId(labels, id));
    SegmentLabels split = labels;
    SplitOffSegment(split, cut.segment, cut.movedFaces, id, graph->faceArea);
    return FaceIds(split);
  }
};

// A strip of four unit quads (two faces each, left to right).
FixtureMesh FourQuads(const std::vector<int> &quadIds)
{
  FixtureMesh mesh = Strip(4, 1);
  for (size_t f = 0; f < mesh.faces.size(); f++) mesh.segments[f] = quadIds[f / 2];
  return mesh;
}

}  // namespace

TEST_F(Cut, OnlyThePieceTheLoopsLieOnIsCut)
{
  // Id 0 is quad 0 and, apart from it, quads 2 and 3; the path up x = 3
  // halves the second piece. The halves have equal areas: the one of the
  // earlier face keeps id 0; quad 0 keeps it whatever the areas.
  Load(FourQuads({0, 1, 0, 0}));
  Loop({3, 8});
  const CutResult cut = Find();
  ASSERT_EQ(cut.outcome, CutResult::SPLIT);
  EXPECT_EQ(cut.segment, 0);
  EXPECT_EQ(cut.pieceFaces, 4);
  EXPECT_EQ(cut.keptFaces, 2);
  EXPECT_EQ(cut.movedFaces, (std::vector<int>{6, 7}));
  EXPECT_EQ(IdsAfter(cut), (std::vector<int>{0, 0, 1, 1, 0, 0, 2, 2}));
}

TEST_F(Cut, ALoopThatSeparatesNothingInItsPieceDoesNotSplitTheLabel)
{
  // Quads 0 and 3 are id 0; a path along the bottom of quad 3 separates
  // nothing of it, though the label is in two pieces.
  Load(FourQuads({0, 1, 1, 0}));
  Loop({3, 4});
  const CutResult cut = Find();
  EXPECT_EQ(cut.outcome, CutResult::NOT_SPLIT);
  EXPECT_EQ(cut.segment, 0);
  EXPECT_EQ(cut.pieceFaces, 2);
  EXPECT_TRUE(cut.movedFaces.empty());
}

TEST_F(Cut, OfTwoPiecesBesideLoopsTheOneBesideMorePathVerticesIsCut)
{
  // Id 0 on quads 0 and 3 of a strip of 4 x 2 quads (columns 0 and 3, both
  // rows). A path across column 0 at y = 1, and in a second record a longer
  // one across column 3 and back: column 3 has more path vertices beside it.
  FixtureMesh mesh = Strip(4, 2);
  for (size_t f = 0; f < mesh.faces.size(); f++) {
    const int column = static_cast<int>(f / 2) % 4;
    mesh.segments[f] = column == 0 || column == 3 ? 0 : 1;
  }
  Load(mesh);
  Loop({5, 6});
  ASSERT_TRUE(NextCut(table));
  Loop({8, 9, 4});
  const CutResult cut = Find();
  ASSERT_EQ(cut.outcome, CutResult::SPLIT);
  for (int f : cut.movedFaces) EXPECT_EQ(static_cast<int>(f / 2) % 4, 3) << "face " << f;
  EXPECT_EQ(cut.pieceFaces, 4);
}

TEST(NextSegmentId, IsTheSmallestIdAboveEveryIdInUse)
{
  struct Case {
    std::vector<int> ids;
    bool free;
    int next;
  } cases[] = {
    {{}, true, 0},
    {{0}, true, 1},
    {{7, -3, 40, 2}, true, 41},
    {{-5, -2, -9}, true, -1},
    {{INT_MAX, 1, 0}, false, 0},
  };
  for (const Case &c : cases) {
    SegmentLabels labels;
    labels.segmentId = c.ids;
    int id = 0;
    EXPECT_EQ(NextSegmentId(labels, id), c.free);
    if (c.free) {
      EXPECT_EQ(id, c.next);
    }
  }
}

TEST_F(Cut, MergingTheLastSegmentBackRestoresTheLabelsExactly)
{
  FixtureMesh mesh = Tube(8, {0, 1, 2, 3, 5.5});
  Load(mesh);
  const SegmentLabels before = labels;
  Loop({8, 12, 10, 14});
  const CutResult cut = Find();
  ASSERT_EQ(cut.outcome, CutResult::SPLIT);
  const double area = labels.segmentArea[cut.segment];
  SplitOffSegment(labels, cut.segment, cut.movedFaces, 1, graph->faceArea);
  EXPECT_EQ(labels.NSegments(), 2);
  EXPECT_EQ(labels.segmentFaceCount[0] + labels.segmentFaceCount[1], 64);
  MergeLastSegment(labels, cut.segment, area);
  EXPECT_EQ(labels.faceSegment, before.faceSegment);
  EXPECT_EQ(labels.segmentFaces, before.segmentFaces);
  EXPECT_EQ(labels.segmentStart, before.segmentStart);
  EXPECT_EQ(labels.segmentArea, before.segmentArea);
  EXPECT_EQ(labels.segmentId, before.segmentId);
}

TEST_F(Cut, APathBetweenTwoVerticesIsTheSameFromEitherEnd)
{
  // A grid full of shortest paths of equal length: the path from a to b is
  // the one from b to a, reversed, and a loop given whole has the paths
  // its anchors added one by one get.
  Load(Strip(6, 6));
  for (int a : {0, 8, 20}) {
    for (int b : {48, 30, 6}) {
      std::unique_ptr<VertexPath> there = PathBetween(*search, *mesh, mesh->vertices.Kth(a), mesh->vertices.Kth(b));
      std::unique_ptr<VertexPath> back = PathBetween(*search, *mesh, mesh->vertices.Kth(b), mesh->vertices.Kth(a));
      ASSERT_TRUE(there && back);
      ASSERT_EQ(there->vertices.NEntries(), back->vertices.NEntries());
      const int n = there->vertices.NEntries();
      for (int k = 0; k < n; k++) EXPECT_EQ(there->vertices.Kth(k), back->vertices.Kth(n - 1 - k));
      EXPECT_EQ(there->length, back->length);
      EXPECT_EQ(there->vertices.Head()->id, a);
    }
  }
  Loop({0, 48, 6});
  const CutRecord &clicked = table.CurrentCut();
  std::vector<int> order;
  for (int i = 0; i < clicked.anchors.NEntries(); i++) order.push_back(clicked.anchors.Kth(i)->id);
  CutRecord whole;
  int failed = -1;
  ASSERT_EQ(MakeCutRecord(*search, *mesh, order, whole, failed), LoopFailure::NONE);
  ASSERT_EQ(whole.paths.size(), clicked.paths.size());
  // The same vertices, in one order or the other (which plays no part).
  for (size_t k = 0; k < whole.paths.size(); k++) {
    const PtrArray<R3MeshVertex> &a = whole.paths[k]->vertices, &b = clicked.paths[k]->vertices;
    ASSERT_EQ(a.NEntries(), b.NEntries()) << "path " << k;
    const int n = a.NEntries();
    const bool reversed = a.Head() != b.Head();
    for (int i = 0; i < n; i++) EXPECT_EQ(a.Kth(i), b.Kth(reversed ? n - 1 - i : i)) << "path " << k;
  }
  EXPECT_EQ(MakeCutRecord(*search, *mesh, {0, 48, 0}, whole, failed), LoopFailure::REPEATED_VERTEX);
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(MakeCutRecord(*search, *mesh, {0, 49}, whole, failed), LoopFailure::UNKNOWN_VERTEX);
  EXPECT_EQ(failed, 1);
  EXPECT_TRUE(whole.anchors.IsEmpty());
}
