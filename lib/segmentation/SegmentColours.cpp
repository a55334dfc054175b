#include <mora/SegmentColours.h>

#include <algorithm>
#include <cstdint>

namespace mora {

const float SEGMENT_COLOUR_TABLE[SEGMENT_COLOUR_COUNT][3] = {
  {0.5f, 0.5f, 0.5f}, {0.7f, 0, 0},       {0, 0.7f, 0},       {0, 0, 0.7f},       {0.7f, 0, 0.7f},
  {0, 0.7f, 0.7f},    {1, 0.3f, 0.7f},    {1, 0.7f, 0.3f},    {0.7f, 1, 0.3f},    {0.3f, 1, 0.7f},
  {0.7f, 0.3f, 1},    {0.3f, 0.7f, 1},    {1, 0, 0},          {0, 1, 0},          {0, 0, 1},
  {1, 0, 1},          {0, 1, 1},          {1, 1, 0},          {0.5f, 0, 0},       {0, 0.5f, 0},
  {0, 0, 0.5f},       {0.5f, 0, 0.5f},    {0, 0.5f, 0.5f},    {0.5f, 0.5f, 0},    {1, 0.5f, 0.5f},
  {0.5f, 1, 0.5f},    {0.5f, 0.5f, 1},    {1, 0.5f, 1},       {0.5f, 1, 1},       {1, 1, 0.5f},
};

namespace {

// The neighbour lists of the touching pairs (each as smaller << 32 |
// larger).
SegmentNeighbours NeighboursOfPairs(std::vector<uint64_t> &pairs, int nsegments)
{
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());

  SegmentNeighbours neighbours;
  neighbours.first.assign(nsegments + 1, 0);
  for (uint64_t pair : pairs) {
    neighbours.first[(pair >> 32) + 1]++;
    neighbours.first[(pair & 0xffffffffu) + 1]++;
  }
  for (int s = 0; s < nsegments; s++) neighbours.first[s + 1] += neighbours.first[s];
  neighbours.neighbour.resize(pairs.size() * 2);
  std::vector<int> next(neighbours.first.begin(), neighbours.first.end() - 1);
  // Each list gets its smaller neighbours first (pairs that end in it, in
  // ascending order of their smaller end), then its larger ones (pairs that
  // start at it, ascending): so every list ascends.
  for (uint64_t pair : pairs) neighbours.neighbour[next[pair & 0xffffffffu]++] = static_cast<int>(pair >> 32);
  for (uint64_t pair : pairs) neighbours.neighbour[next[pair >> 32]++] = static_cast<int>(pair & 0xffffffffu);
  return neighbours;
}

void AddPair(std::vector<uint64_t> &pairs, int a, int b)
{
  if (a != b) pairs.push_back(static_cast<uint64_t>(std::min(a, b)) << 32 | static_cast<uint32_t>(std::max(a, b)));
}

}  // namespace

SegmentNeighbours TouchingSegments(const MeshGraph &graph, const std::vector<int> &faceSegment, int nsegments)
{
  std::vector<uint64_t> pairs;
  for (const MeshGraph::Edge &edge : graph.edges)
    if (edge.Inner()) AddPair(pairs, faceSegment[edge.face[0]], faceSegment[edge.face[1]]);
  return NeighboursOfPairs(pairs, nsegments);
}

SegmentNeighbours TouchingSegments(const R3Mesh &mesh, const std::vector<int> &faceSegment, int nsegments)
{
  // The same edges in the same order as the graph's, so the same pairs.
  std::vector<uint64_t> pairs;
  for (int e = 0; e < mesh.edges.NEntries(); e++) {
    const R3MeshEdge *edge = mesh.edges.Kth(e);
    if (edge->face[0] && edge->face[1]) AddPair(pairs, faceSegment[edge->face[0]->id], faceSegment[edge->face[1]->id]);
  }
  return NeighboursOfPairs(pairs, nsegments);
}

namespace {

// The first colour from position mod 30 on, cyclically, that taken does not
// mark; the preferred one when all are marked.
int FirstFreeColour(int position, const bool taken[SEGMENT_COLOUR_COUNT])
{
  const int preferred = position % SEGMENT_COLOUR_COUNT;
  for (int k = 0; k < SEGMENT_COLOUR_COUNT; k++) {
    const int colour = (preferred + k) % SEGMENT_COLOUR_COUNT;
    if (!taken[colour]) return colour;
  }
  return preferred;
}

}  // namespace

std::vector<int> AssignSegmentColours(const SegmentNeighbours &neighbours)
{
  const int nsegments = neighbours.NSegments();
  std::vector<int> colours(nsegments, -1);
  for (int s = 0; s < nsegments; s++) {
    bool taken[SEGMENT_COLOUR_COUNT] = {};
    // Only the neighbours before s in position order have a colour yet.
    for (int k = neighbours.first[s]; k < neighbours.first[s + 1] && neighbours.neighbour[k] < s; k++)
      taken[colours[neighbours.neighbour[k]]] = true;
    colours[s] = FirstFreeColour(s, taken);
  }
  return colours;
}

int NewSegmentColour(int position, const std::vector<int> &touchingColours)
{
  bool taken[SEGMENT_COLOUR_COUNT] = {};
  for (int colour : touchingColours)
    if (colour >= 0 && colour < SEGMENT_COLOUR_COUNT) taken[colour] = true;
  return FirstFreeColour(position, taken);
}

}  // namespace mora
