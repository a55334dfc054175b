// The four dissimilarity measures of two segmentations A and B of one mesh.
// Each takes the mesh (as its MeshGraph) and the two segmentations' labels
// and returns its values; nothing is written anywhere else, so pairs can be
// scored on several threads at once. When a report is given, the measure
// appends the text of its verbose report to it. All four are 0 for
// identical segmentations (up to rounding) and grow with their difference.
#pragma once

#include <string>
#include <vector>

#include <mora/Contingency.h>
#include <mora/MeshGraph.h>
#include <mora/SegmentLabels.h>

namespace mora {

struct ConsistencyError {
  double GCE = 0, LCE = 0, GCEa = 0, LCEa = 0;
};

struct HammingDistance {
  double HammingDistance = 0, MissingRate = 0, FalseAlarmRate = 0;
};

struct RandIndex {
  double value = 0;
};

struct CutDiscrepancy {
  double value = 0;
};

// Global and local consistency errors, by face count and by area, in [0, 1].
ConsistencyError ComputeConsistencyError(const SegmentationPair &pair, std::string *report = nullptr);
// The share of the area that the best-matching segments leave uncovered,
// both ways and their mean, in [0, 1].
HammingDistance ComputeHammingDistance(const SegmentationPair &pair, std::string *report = nullptr);
// The share of face pairs that one segmentation puts together and the other
// apart: 1 minus the Rand index, in [0, 1].
RandIndex ComputeRandIndex(const SegmentationPair &pair, std::string *report = nullptr);

// The vertices of X's cut (the ends of edges between faces of two different
// segments; a border edge is never one), each once, in order of first
// appearance in edge order. The graph has its EDGES.
std::vector<int> CutVertices(const MeshGraph &mesh, const SegmentLabels &X);

// The distance along mesh edges of every vertex to the nearest vertex on
// X's cut, by a ShortestPathSearch (the graph has its EDGES and
// VERTEX_EDGES). Vertices that no cut vertex reaches get UNREACHED. False
// when the search records cannot be allocated.
bool ComputeDistancesToCut(const MeshGraph &mesh, const SegmentLabels &X, std::vector<double> &distances);

// The cut discrepancy of A and B from the distances of every vertex to A's
// cut and to B's cut (ComputeDistancesToCut), over the mesh's size
// (its MEAN_CENTROID_DISTANCE): the mean distance of the vertices on
// either cut to the other cut, 0 when neither segmentation has a cut.
CutDiscrepancy ComputeCutDiscrepancy(const MeshGraph &mesh, const std::vector<double> &toCutOfA,
                                     const std::vector<double> &toCutOfB, std::string *report = nullptr);
// The same with the two searches done here; false when they run out of
// memory.
bool ComputeCutDiscrepancy(const SegmentationPair &pair, CutDiscrepancy &result, std::string *report = nullptr);

}  // namespace mora
