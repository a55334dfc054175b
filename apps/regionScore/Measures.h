// The four dissimilarity measures of two segmentations A and B of one mesh,
// each loaded on its own identical copy: faces and vertices of the two
// copies are paired by index. Every measure prints its report when
// print_verbose is set, and returns a new record owned by the caller.
#pragma once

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

// Keeps, for one run, what the measures derive from a single segmentation
// or from the pair being scored (ScoreHelpers.h). Passing it changes no
// number; without it every call derives everything afresh.
class ScoreCache;

ConsistencyError *ComputeConsistencyError(const Segmentation &A, const Segmentation &B, ScoreCache *cache = nullptr);
HammingDistance *ComputeHammingDistance(const Segmentation &A, const Segmentation &B, ScoreCache *cache = nullptr);
RandIndex *ComputeRandIndex(const Segmentation &A, const Segmentation &B, ScoreCache *cache = nullptr);

// Writes into every vertex's value its distance along mesh edges to the
// nearest of the sources (distinct vertices of mesh). 1, or 0 when the search
// records cannot be allocated (the vertex values are then left alone).
int ComputeCutDistances(const std::vector<R3MeshVertex *> &sources, R3Mesh *mesh);

// Null when the distance search runs out of memory.
CutDiscrepancy *ComputeCutDiscrepancy(const Segmentation &A, const Segmentation &B, ScoreCache *cache = nullptr);
