// The measures of every pair of N segmentations of one mesh: each
// segmentation's cut distances found once, then the pairs scored, all on
// all threads, with results and reports in pair order, so every thread
// count gives the same numbers and the same text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <mora/Measures.h>

namespace mora {

struct MeasureSelection {
  bool consistencyError = true, hammingDistance = true, randIndex = true, cutDiscrepancy = true;
};

// The results of one pair; a result is present exactly when its measure ran.
struct PairScores {
  int first = 0, second = 0;  // the segmentations, first < second
  std::optional<ConsistencyError> ce;
  std::optional<HammingDistance> hd;
  std::optional<RandIndex> ri;
  std::optional<CutDiscrepancy> cd;
  // The verbose report of the pair ("comparing i with j in CE..." and the
  // measures' own), when asked for.
  std::string report;
  // The cut distances of one of the two segmentations could not be found
  // for want of memory: the pair has no cut discrepancy.
  bool cdFailed = false;
};

// The pairs i < j in pair order (i ascending, then j) of the segmentations
// of the graph's mesh (the graph has every part the selected measures
// read: FACE_AREAS, EDGES and, for the cut discrepancy, VERTEX_EDGES and
// MEAN_CENTROID_DISTANCE).
std::vector<PairScores> ScorePairs(const MeshGraph &mesh, const std::vector<SegmentLabels> &segmentations,
                                   const MeasureSelection &measures, bool reports = false);

}  // namespace mora
