/*
 * Turns a choice of measures into scores for each pair of segmentations. The choice is a set of
 * flags reached through one table of names and member pointers, so setting, clearing and looking
 * up by name all walk the same list. Scoring runs in two stages: data belonging to a single
 * segmentation is gathered first, then each pair reads it and fills its own result slot. The first
 * stage has to be complete before the second starts, because the pairs read the gathered data
 * without locking.
 */
#include <mora/ScorePairs.h>

#include <mora/AppendFormat.h>
#include <mora/Parallel.h>

namespace mora {

MeasureSelection MeasureSelection::All(double boundaryTolerance)
{
  MeasureSelection all;
  // The member access binds tighter than .*, so this reads as all.*(measure.selected): the flag
  // that the table entry points to.
  for (const MeasureName &measure : MeasureNames()) all.*measure.selected = true;
  all.boundaryTolerance = boundaryTolerance;
  return all;
}

// Clears the flags one by one because a fresh selection starts with four of them on; the tolerance
// stays 0.
MeasureSelection MeasureSelection::None()
{
  MeasureSelection none;
  for (const MeasureName &measure : MeasureNames()) none.*measure.selected = false;
  return none;
}

const std::vector<MeasureName> &MeasureNames()
{
  // Built once, on the first call. A flag without an entry here is missed by All, None and
  // SelectMeasure alike.
  static const std::vector<MeasureName> names = {
      {"CE", &MeasureSelection::consistencyError},     {"HD", &MeasureSelection::hammingDistance},
      {"RI", &MeasureSelection::randIndex},            {"CD", &MeasureSelection::cutDiscrepancy},
      {"ARI", &MeasureSelection::adjustedRandIndex},   {"VI", &MeasureSelection::variationOfInformation},
      {"NMI", &MeasureSelection::mutualInformation},   {"FMI", &MeasureSelection::fowlkesMallows},
      {"IoU", &MeasureSelection::partIoU},             {"semantic", &MeasureSelection::semanticIoU},
      {"BF", &MeasureSelection::boundaryF},
  };
  return names;
}

// Adds to the selection and leaves the other flags as they were. The match is exact and
// case-sensitive, so "iou" selects nothing and returns false.
bool SelectMeasure(MeasureSelection &selection, const std::string &name)
{
  for (const MeasureName &measure : MeasureNames()) {
    if (name == measure.name) {
      selection.*measure.selected = true;
      return true;
    }
  }
  return false;
}

namespace {

// What every pair reads and none writes: the distances of every vertex to
// each segmentation's cut, its cut edges, and the segments' ids.
struct Shared {
  std::vector<std::vector<double>> distances;
  // One byte per segmentation rather than vector<bool>, whose packed bits could not be written
  // from several threads at once.
  std::vector<unsigned char> searched;
  std::vector<CutEdges> cuts;
  std::vector<std::vector<int64_t>> ids;
};

// The selected measures of one pair, in the order CE, HD, RI, CD, ARI, VI,
// NMI, FMI, IoU, semantic, BF.
void ScorePair(const MeshGraph &mesh, const std::vector<SegmentLabels> &segmentations, const Shared &shared,
               const std::vector<std::vector<int64_t>> &ids, const MeasureSelection &measures, bool reports,
               PairScores &scores)
{
  const int i = scores.first, j = scores.second;
  // The first segmentation takes the role of A and the second that of B, the reference, which
  // matters for the measures that are not symmetric.
  const SegmentationPair pair(mesh, segmentations[i], segmentations[j]);
  std::string *report = reports ? &scores.report : nullptr;
  auto comparing = [&](const char *name) {
    if (report) AppendFormat(*report, "comparing %d with %d in %s...\n", i, j, name);
  };
  if (measures.consistencyError) {
    comparing("CE");
    scores.ce = ComputeConsistencyError(pair, report);
  }
  if (measures.hammingDistance) {
    comparing("HD");
    scores.hd = ComputeHammingDistance(pair, report);
  }
  if (measures.randIndex) {
    comparing("RI");
    scores.ri = ComputeRandIndex(pair, report);
  }
  // Stays true when no selected measure needs distances, since the flags are then all 0 without
  // any search having failed.
  const bool searched = !measures.NeedsCutDistances() || (shared.searched[i] && shared.searched[j]);
  if (measures.cutDiscrepancy) {
    comparing("CD");
    if (!searched) {
      scores.cdFailed = true;
      return;
    }
    scores.cd = ComputeCutDiscrepancy(mesh, shared.distances[i], shared.distances[j], report);
  }
  if (measures.adjustedRandIndex) {
    comparing("ARI");
    scores.ari = ComputeAdjustedRandIndex(pair, report);
  }
  if (measures.variationOfInformation) {
    comparing("VI");
    scores.vi = ComputeVariationOfInformation(pair, report);
  }
  if (measures.mutualInformation) {
    comparing("NMI");
    scores.nmi = ComputeNormalizedMutualInformation(pair, report);
  }
  if (measures.fowlkesMallows) {
    comparing("FMI");
    scores.fmi = ComputeFowlkesMallows(pair, report);
  }
  if (measures.partIoU) {
    comparing("IoU");
    scores.iou = ComputePartIoU(pair, report);
  }
  if (measures.semanticIoU) {
    comparing("semantic");
    scores.semantic = ComputeSemanticIoU(pair, ids[i], ids[j], report);
  }
  if (measures.boundaryF) {
    comparing("BF");
    if (!searched) {
      scores.cdFailed = true;
      return;
    }
    // Precision is thus taken over the cut of i and recall over the cut of j.
    scores.bf = ComputeBoundaryF(shared.cuts[i], shared.distances[i], shared.cuts[j], shared.distances[j], mesh,
                                 measures.boundaryTolerance, report);
  }
}

}  // namespace

std::vector<PairScores> ScorePairs(const MeshGraph &mesh, const std::vector<SegmentLabels> &segmentations,
                                   const MeasureSelection &measures, bool reports,
                                   const std::vector<std::vector<int64_t>> *segmentIds)
{
  const int n = static_cast<int>(segmentations.size());
  // Each pair is scored on its own, from data that no pair writes.
  Shared shared;
  shared.searched.assign(n, 0);
  if (measures.NeedsCutDistances()) {
    // Sized before the loop, so each thread writes only its own element and nothing is reallocated
    // meanwhile.
    shared.distances.resize(n);
    ParallelFor(n, [&](int i) {
      shared.searched[i] = ComputeDistancesToCut(mesh, segmentations[i], shared.distances[i]);
    });
  }
  if (measures.boundaryF) {
    shared.cuts.resize(n);
    ParallelFor(n, [&](int i) { shared.cuts[i] = CutEdgesOf(mesh, segmentations[i]); });
  }
  if (measures.semanticIoU && !segmentIds) {
    shared.ids.resize(n);
    for (int i = 0; i < n; i++) shared.ids[i].assign(segmentations[i].segmentId.begin(), segmentations[i].segmentId.end());
  }
  // Binds to one of the two without copying. A caller's list needs an entry for each segmentation,
  // as it is indexed by i and j.
  const std::vector<std::vector<int64_t>> &ids = segmentIds ? *segmentIds : shared.ids;

  std::vector<PairScores> pairs;
  for (int i = 0; i < n; i++)
    for (int j = i + 1; j < n; j++) {
      // All slots exist before scoring starts, so the references handed to the threads stay valid.
      // Three segmentations give (0,1), (0,2), (1,2); fewer than two give an empty result.
      pairs.emplace_back();
      pairs.back().first = i;
      pairs.back().second = j;
    }
  ParallelFor(static_cast<int>(pairs.size()), [&](int k) {
    ScorePair(mesh, segmentations, shared, ids, measures, reports, pairs[k]);
  });
  return pairs;
}

}  // namespace mora
