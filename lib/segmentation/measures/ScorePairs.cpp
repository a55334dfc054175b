#include <mora/ScorePairs.h>

#include <mora/AppendFormat.h>
#include <mora/Parallel.h>

namespace mora {

namespace {

// The selected measures of one pair, in the order CE, HD, RI, CD.
void ScorePair(const MeshGraph &mesh, const std::vector<SegmentLabels> &segmentations,
               const std::vector<std::vector<double>> &distances, const std::vector<unsigned char> &searched,
               const MeasureSelection &measures, bool reports, PairScores &scores)
{
  const int i = scores.first, j = scores.second;
  const SegmentationPair pair(mesh, segmentations[i], segmentations[j]);
  std::string *report = reports ? &scores.report : nullptr;
  if (measures.consistencyError) {
    if (report) AppendFormat(*report, "comparing %d with %d in CE...\n", i, j);
    scores.ce = ComputeConsistencyError(pair, report);
  }
  if (measures.hammingDistance) {
    if (report) AppendFormat(*report, "comparing %d with %d in HD...\n", i, j);
    scores.hd = ComputeHammingDistance(pair, report);
  }
  if (measures.randIndex) {
    if (report) AppendFormat(*report, "comparing %d with %d in RI...\n", i, j);
    scores.ri = ComputeRandIndex(pair, report);
  }
  if (measures.cutDiscrepancy) {
    if (report) AppendFormat(*report, "comparing %d with %d in CD...\n", i, j);
    if (!searched[i] || !searched[j]) {
      scores.cdFailed = true;
      return;
    }
    scores.cd = ComputeCutDiscrepancy(mesh, distances[i], distances[j], report);
  }
}

}  // namespace

std::vector<PairScores> ScorePairs(const MeshGraph &mesh, const std::vector<SegmentLabels> &segmentations,
                                   const MeasureSelection &measures, bool reports)
{
  const int n = static_cast<int>(segmentations.size());
  // Each pair is scored on its own, from data that no pair writes.
  std::vector<std::vector<double>> distances(measures.cutDiscrepancy ? n : 0);
  std::vector<unsigned char> searched(n, 0);
  if (measures.cutDiscrepancy)
    ParallelFor(n, [&](int i) { searched[i] = ComputeDistancesToCut(mesh, segmentations[i], distances[i]); });

  std::vector<PairScores> pairs;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      pairs.emplace_back();
      pairs.back().first = i;
      pairs.back().second = j;
    }
  ParallelFor(static_cast<int>(pairs.size()), [&](int k) {
    ScorePair(mesh, segmentations, distances, searched, measures, reports, pairs[k]);
  });
  return pairs;
}

}  // namespace mora
