// The measures of every pair of N segmentations of one mesh: each
// segmentation's cut distances (and cut edges) found once, then the pairs
// scored, all on all threads, with results and reports in pair order, so
// every thread count gives the same numbers and the same text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <mora/Measures.h>

namespace mora {

// The measures to take; by default the four of regionScore's first release.
struct MeasureSelection {
  bool consistencyError = true, hammingDistance = true, randIndex = true, cutDiscrepancy = true;
  bool adjustedRandIndex = false, variationOfInformation = false, mutualInformation = false, fowlkesMallows = false,
       partIoU = false, semanticIoU = false, boundaryF = false;
  // The boundary F-score's tolerance, a length (a fraction of the mesh's
  // BoundingBoxDiagonal).
  double boundaryTolerance = 0;

  // Every measure, or none.
  static MeasureSelection All(double boundaryTolerance);
  static MeasureSelection None();
  // Those that walk the mesh's edges from every segmentation's cut.
  bool NeedsCutDistances() const { return cutDiscrepancy || boundaryF; }
};

// The measures by the names of regionScore's options (without the "-"):
// CE, HD, RI, CD, ARI, VI, NMI, FMI, IoU, semantic, BF, in the order their
// results are taken and written.
struct MeasureName {
  const char *name;
  bool MeasureSelection::*selected;
};
const std::vector<MeasureName> &MeasureNames();
// Selects the measure of that name; false for a name that is none.
bool SelectMeasure(MeasureSelection &selection, const std::string &name);

// The results of one pair; a result is present exactly when its measure ran.
struct PairScores {
  int first = 0, second = 0;  // the segmentations, first < second
  std::optional<ConsistencyError> ce;
  std::optional<HammingDistance> hd;
  std::optional<RandIndex> ri;
  std::optional<CutDiscrepancy> cd;
  std::optional<AdjustedRandIndex> ari;
  std::optional<VariationOfInformation> vi;
  std::optional<NormalizedMutualInformation> nmi;
  std::optional<FowlkesMallows> fmi;
  std::optional<PartIoU> iou;
  std::optional<SemanticIoU> semantic;
  std::optional<BoundaryF> bf;
  // The verbose report of the pair ("comparing i with j in CE..." and the
  // measures' own), when asked for.
  std::string report;
  // The cut distances of one of the two segmentations could not be found
  // for want of memory: the pair has no cut discrepancy nor boundary F-score.
  bool cdFailed = false;
};

// The pairs i < j in pair order (i ascending, then j) of the segmentations
// of the graph's mesh (the graph has every part the selected measures
// read: FACE_AREAS, EDGES and, for the cut discrepancy and the boundary
// F-score, VERTEX_EDGES and MEAN_CENTROID_DISTANCE). The semantic scores
// compare the ids of segmentIds (the id of every segment of each
// segmentation), or, without them, the segmentations' own segmentId.
std::vector<PairScores> ScorePairs(const MeshGraph &mesh, const std::vector<SegmentLabels> &segmentations,
                                   const MeasureSelection &measures, bool reports = false,
                                   const std::vector<std::vector<int64_t>> *segmentIds = nullptr);

}  // namespace mora
