// The lengths of the cuts along which the segments of a segmentation meet:
// every segment's boundary traced into loops, the loops traced from both of
// their sides merged, those next to a trivial segment left out.
#pragma once

#include <string>
#include <vector>

#include <mora/R3Mesh.h>
#include <mora/SegmentLabels.h>

namespace mora {

// A closed loop of boundary edges traced from the side of one segment (or,
// on a mesh with borders, a chain of them from border to border).
struct Cut {
  int headId = 0;        // lowest edge id in the loop
  double length = 0;     // summed in the order of tracing
  int edgeCount = 0;
  int segmentId = 0;     // id of the segment it was traced from
  int segmentIndex = 0;  // that segment's index, for its trivial flag
};

// The permutation that this exchange sort leaves:
//   for i in 0 .. n-2: for j in i+1 .. n-1: if keys[j] < keys[i]: swap(i, j)
// result[p] is the original index of the element that ends at position p.
std::vector<int> ExchangeSortOrder(const std::vector<int> &keys);

// Appends the lines of ".length" and ".lengthRatio": the unique cuts'
// lengths over radius (the mesh's MeanCentroidDistance) and over their mean.
// The mesh is only read. When a report is given, the verbose report of the
// tracing is appended to it, the index naming the segmentation.
void ComputeCutLengths(const R3Mesh &mesh, const SegmentLabels &segmentation, int index, double radius,
                       std::vector<double> &normalised, std::vector<double> &ratios, std::string *report = nullptr);

}  // namespace mora
