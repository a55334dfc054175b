#include <mora/SegmentMatching.h>

#include <numeric>

#include <mora/Contingency.h>
#include <mora/MaximumWeightMatching.h>

namespace mora {

SegmentMatching MatchSegments(const std::vector<double> &faceArea, const SegmentLabels &a, const SegmentLabels &b)
{
  const int na = a.NSegments(), nb = b.NSegments();
  // The cells of the contingency table that hold faces, by position: at
  // most one a face, so the matching never sees the dense na x nb table.
  std::vector<int> rowOrder(na), columnRank(nb);
  std::iota(rowOrder.begin(), rowOrder.end(), 0);
  std::iota(columnRank.begin(), columnRank.end(), 0);
  const std::vector<ContingencyCell> shared = ContingencyCells(faceArea, a, b, rowOrder, columnRank);
  std::vector<MatchingEdge> edges;
  edges.reserve(shared.size());
  for (const ContingencyCell &pair : shared) edges.push_back({pair.a, pair.b, pair.area});

  SegmentMatching matching;
  matching.partner = MaximumWeightMatching(na, nb, edges);
  // The matched area in pair order.
  for (const ContingencyCell &pair : shared)
    if (matching.partner[pair.a] == pair.b) matching.matchedArea += pair.area;
  return matching;
}

std::vector<unsigned char> DisagreeingFaces(const SegmentLabels &a, const SegmentLabels &b,
                                            const SegmentMatching &matching)
{
  std::vector<unsigned char> disagreeing(a.NFaces());
  for (int f = 0; f < a.NFaces(); f++) disagreeing[f] = matching.partner[a.faceSegment[f]] != b.faceSegment[f];
  return disagreeing;
}

double DisagreeingShare(const std::vector<double> &faceArea, const std::vector<unsigned char> &disagreeing)
{
  double total = 0, apart = 0;
  for (size_t f = 0; f < faceArea.size(); f++) {
    total += faceArea[f];
    if (disagreeing[f]) apart += faceArea[f];
  }
  return total > 0 ? apart / total : 0;
}

}  // namespace mora
