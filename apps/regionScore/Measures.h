// The four dissimilarity measures of two segmentations A and B of one mesh,
// each loaded on its own identical copy: faces and vertices of the two
// copies are paired by index. Every measure prints its report when
// print_verbose is set, and returns a new record owned by the caller.
#pragma once

#include <unordered_map>
#include <vector>

#include "Segmentation.h"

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

ConsistencyError *ComputeConsistencyError(const Segmentation &A, const Segmentation &B);
HammingDistance *ComputeHammingDistance(const Segmentation &A, const Segmentation &B);
RandIndex *ComputeRandIndex(const Segmentation &A, const Segmentation &B);

// The distances of every vertex to a segmentation's cut depend on that
// segmentation alone (all copies of the mesh are identical), so one run keeps
// them per segmentation instead of searching again for every pair.
class CutDistanceCache {
public:
  std::vector<double> *Find(const Segmentation *cut) { auto at = distances.find(cut); return at == distances.end() ? nullptr : &at->second; }
  void Store(const Segmentation *cut, std::vector<double> values) { distances[cut] = std::move(values); }

private:
  std::unordered_map<const Segmentation *, std::vector<double>> distances;
};

// Writes into every vertex's value its distance along mesh edges to the
// nearest of the sources (distinct vertices of mesh). 1, or 0 when the search
// records cannot be allocated (the vertex values are then left alone).
int ComputeCutDistances(const std::vector<R3MeshVertex *> &sources, R3Mesh *mesh);

// Null when the distance search runs out of memory. The cache, when given,
// must only ever see segmentations of identical meshes.
CutDiscrepancy *ComputeCutDiscrepancy(const Segmentation &A, const Segmentation &B,
                                      CutDistanceCache *cache = nullptr);
