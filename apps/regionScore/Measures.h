// The four dissimilarity measures of two segmentations A and B of one mesh.
// Each takes the mesh (as MeshScoreData) and the two segmentations' labels
// and returns its values; nothing is written into the mesh, so pairs can be
// scored on several threads at once. When a report is given, the measure
// appends the text of its verbose report to it.
#pragma once

#include <string>
#include <vector>

#include "ScoreData.h"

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

ConsistencyError ComputeConsistencyError(const SegmentationPair &pair, std::string *report = nullptr);
HammingDistance ComputeHammingDistance(const SegmentationPair &pair, std::string *report = nullptr);
RandIndex ComputeRandIndex(const SegmentationPair &pair, std::string *report = nullptr);

// The distance along mesh edges of every vertex to the nearest vertex on
// X's cut (a vertex of an edge between faces of two different segments).
// Vertices that no cut vertex reaches get 3.4028234663852886e38. False when
// the search records cannot be allocated.
bool ComputeDistancesToCut(const MeshScoreData &mesh, const SegmentLabels &X, std::vector<double> &distances);

// The cut discrepancy of A and B from the distances of every vertex to A's
// cut and to B's cut (ComputeDistancesToCut).
CutDiscrepancy ComputeCutDiscrepancy(const MeshScoreData &mesh, const std::vector<double> &toCutOfA,
                                     const std::vector<double> &toCutOfB, std::string *report = nullptr);
// The same with the two searches done here; false when they run out of
// memory ("Unable to allocate vertex data" on standard error).
bool ComputeCutDiscrepancy(const SegmentationPair &pair, CutDiscrepancy &result, std::string *report = nullptr);

// Writes into every vertex's value its distance along mesh edges to the
// nearest of the sources (distinct vertices of mesh). 1, or 0 when the search
// records cannot be allocated (the vertex values are then left alone).
int ComputeCutDistances(const std::vector<R3MeshVertex *> &sources, R3Mesh *mesh);

}  // namespace mora
