// The colour rule shared by the programs that draw segmentations: worked
// cases of the rule on small neighbour lists, and on real meshes the
// touching segments found across the mesh's edges and kept apart.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <mora/MeshGraph.h>
#include <mora/SegmentColours.h>
#include <mora/Segmentation.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {
// What the library reads says what it says, as the programs say it.
ConsoleReports printed;
}  // namespace

namespace {

// The neighbour lists of n segments from pairs that touch.
SegmentNeighbours Neighbours(int n, const std::vector<std::pair<int, int>> &pairs)
{
  std::vector<std::set<int>> sets(n);
  for (const auto &pair : pairs) {
    sets[pair.first].insert(pair.second);
    sets[pair.second].insert(pair.first);
  }
  SegmentNeighbours neighbours;
  neighbours.first.push_back(0);
  for (const std::set<int> &set : sets) {
    neighbours.neighbour.insert(neighbours.neighbour.end(), set.begin(), set.end());
    neighbours.first.push_back(static_cast<int>(neighbours.neighbour.size()));
  }
  return neighbours;
}

// Segment `centre` touching every segment in [from, to).
std::vector<std::pair<int, int>> Star(int centre, int from, int to)
{
  std::vector<std::pair<int, int>> pairs;
  for (int s = from; s < to; s++) pairs.push_back({centre, s});
  return pairs;
}

}  // namespace

TEST(SegmentColours, TheRuleOnWorkedCases)
{
  struct Case {
    const char *name;
    int n;
    std::vector<std::pair<int, int>> pairs;
    // The colours expected at some positions.
    std::vector<std::pair<int, int>> expected;
  };
  const std::vector<std::pair<int, int>> all30 = Star(30, 0, 30);
  std::vector<std::pair<int, int>> allBut7 = Star(45, 0, 30);
  allBut7.erase(allBut7.begin() + 7);
  const Case cases[] = {
    {"each segment its position's colour", 4, {{0, 1}, {1, 2}, {2, 3}}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"position 30 prefers 0, taken by a neighbour: the next one", 31, {{0, 30}}, {{30, 1}}},
    {"position 30 prefers 0, free: kept", 31, {{1, 30}}, {{30, 0}}},
    {"only neighbours already coloured count", 31, {{0, 30}, {30, 1}}, {{0, 0}, {1, 1}, {30, 2}}},
    {"the search wraps round the table", 60, {{29, 59}}, {{59, 0}}},
    {"all 30 colours taken: the preferred one stays", 31, all30, {{30, 0}}},
    {"all but one taken: that one", 46, allBut7, {{45, 7}}},
  };
  for (const Case &c : cases) {
    const std::vector<int> colours = AssignSegmentColours(Neighbours(c.n, c.pairs));
    ASSERT_EQ(static_cast<int>(colours.size()), c.n) << c.name;
    for (const auto &[position, colour] : c.expected) EXPECT_EQ(colours[position], colour) << c.name << ": " << position;
  }
}

TEST(SegmentColours, ANewSegmentTakesTheFirstColourItsNeighboursLeave)
{
  EXPECT_EQ(NewSegmentColour(5, {}), 5);
  EXPECT_EQ(NewSegmentColour(35, {1, 2}), 5);
  EXPECT_EQ(NewSegmentColour(5, {5, 6, 8}), 7);
  EXPECT_EQ(NewSegmentColour(29, {29, 0, 1}), 2);
  std::vector<int> every;
  for (int k = 0; k < SEGMENT_COLOUR_COUNT; k++) every.push_back(k);
  EXPECT_EQ(NewSegmentColour(44, every), 14);
}

TEST(SegmentColours, TouchingSegmentsOfRealMeshesAreTheirSharedEdgesAndGetColoursApart)
{
  const struct {
    const char *mesh, *seg;
  } inputs[] = {{"spot.off", "spot_1.seg"}, {"spot.off", "spot_2.seg"}, {"hand.off", "hand_1.seg"}};
  for (const auto &input : inputs) {
    SCOPED_TRACE(input.seg);
    std::unique_ptr<R3Mesh> mesh = LoadSegmentedMesh(DataPath(input.mesh).c_str(), DataPath(input.seg).c_str(), printed);
    ASSERT_TRUE(mesh);
    std::unique_ptr<SegmentLabels> labels = BuildSegmentation(*mesh, printed);
    const int n = labels->NSegments();
    // The pairs from the mesh's own edge records.
    std::set<std::pair<int, int>> expected;
    for (int e = 0; e < mesh->edges.NEntries(); e++) {
      const R3MeshEdge *edge = mesh->edges.Kth(e);
      if (!edge->face[0] || !edge->face[1]) continue;
      const int a = labels->faceSegment[edge->face[0]->id], b = labels->faceSegment[edge->face[1]->id];
      if (a != b) expected.insert({std::min(a, b), std::max(a, b)});
    }
    const SegmentNeighbours neighbours = TouchingSegments(MeshGraph(*mesh, MeshGraph::EDGES), labels->faceSegment, n);
    ASSERT_EQ(neighbours.NSegments(), n);
    std::set<std::pair<int, int>> found;
    for (int s = 0; s < n; s++) {
      for (int k = neighbours.first[s]; k < neighbours.first[s + 1]; k++) {
        if (k > neighbours.first[s]) {
          EXPECT_LT(neighbours.neighbour[k - 1], neighbours.neighbour[k]);
        }
        found.insert({std::min(s, neighbours.neighbour[k]), std::max(s, neighbours.neighbour[k])});
      }
    }
    EXPECT_EQ(found, expected);
    EXPECT_EQ(neighbours.neighbour.size(), 2 * expected.size());
    // From the mesh's own edges without a graph: the same lists.
    const SegmentNeighbours fromMesh = TouchingSegments(*mesh, labels->faceSegment, n);
    EXPECT_EQ(fromMesh.first, neighbours.first);
    EXPECT_EQ(fromMesh.neighbour, neighbours.neighbour);

    // Fewer than 30 neighbours each: no two touching segments share a colour.
    const std::vector<int> colours = AssignSegmentColours(neighbours);
    for (const auto &[a, b] : expected) EXPECT_NE(colours[a], colours[b]) << a << " and " << b;
  }
}
