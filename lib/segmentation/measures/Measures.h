// The measures of two segmentations A and B of one mesh (B is the
// reference where a measure tells the two apart). Each takes the pair (the
// two segmentations' labels with the mesh's face areas, or any face
// weights) and returns its values; nothing is written anywhere else, so
// pairs can be scored on several threads at once. When a report is given,
// the measure appends the text of its verbose report to it.
//
// The four of regionScore's first release (consistency error, Hamming
// distance, Rand index measure, cut discrepancy) are dissimilarities: 0 for
// segmentations that group the faces alike, growing with their difference.
// The others come by face count and by face area from the pair's weighted
// tables (SegmentationPair::Counts and Areas), each also as a function of
// one table for any weights. Every value that cannot be negative is never
// negative (rounding alone can make it so; it is then 0), and labellings
// that group the faces alike score exactly 0 on a dissimilarity and exactly
// 1 on a similarity.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <mora/Contingency.h>
#include <mora/MeshGraph.h>
#include <mora/Report.h>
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

// The score and what it was taken over: the vertices on each cut, and
// those of them that the other cut does not reach (they lie on a part of
// the mesh, one connected by edges, that holds no vertex of the other cut),
// which the mean leaves out.
struct CutDiscrepancy {
  double value = 0;
  int cutVerticesA = 0, cutVerticesB = 0;
  int unreachedA = 0, unreachedB = 0;
};

// A value that cannot be negative, which rounding made so: 0; every other
// value, a not-a-number too, as it is.
inline double NotNegative(double value) { return value < 0 ? 0.0 : value; }
// A value of [0, 1] that rounding put outside it: the nearer end.
inline double InUnitRange(double value) { return value < 0 ? 0.0 : value > 1 ? 1.0 : value; }

struct AdjustedRandIndex {
  double ARI = 1, ARI_area = 1;
};

// VI = H(A|B) + H(B|A), natural logarithm.
struct Entropies {
  double VI = 0, H_A_given_B = 0, H_B_given_A = 0;
};
struct VariationOfInformation {
  Entropies count, area;
};

struct NormalizedMutualInformation {
  double NMI = 1, NMI_area = 1;
};

struct FowlkesMallows {
  double FMI = 1, FMI_area = 1;
};

struct PartIoU {
  double IoU_best = 1, IoU_best_area = 1, IoU_matched = 1, IoU_matched_area = 1;
};

// mIoU, accuracy and the IoU of every id present in A or B, ids ascending.
struct SemanticScores {
  double mIoU = 1, accuracy = 1;
  std::vector<int64_t> ids;
  std::vector<double> iou;
};
struct SemanticIoU {
  double mIoU = 1, mIoU_area = 1, accuracy = 1, accuracy_area = 1;
};

struct BoundaryF {
  double BF_precision = 1, BF_recall = 1, BF = 1;
};

// Global and local consistency errors, by face count and by area, in [0, 1].
ConsistencyError ComputeConsistencyError(const SegmentationPair &pair, std::string *report = nullptr);
// The share of the area that the best-matching segments leave uncovered,
// both ways and their mean, in [0, 1].
HammingDistance ComputeHammingDistance(const SegmentationPair &pair, std::string *report = nullptr);
// The share of face pairs that one segmentation puts together and the other
// apart: 1 minus the Rand index, in [0, 1].
RandIndex ComputeRandIndex(const SegmentationPair &pair, std::string *report = nullptr);

// The measures of one weighting of the table, for weights of any kind. The
// pair-counting ones (Rand, ARI, FMI) take the weights as frequencies: a
// weight of k counts as k copies of a face, so with integer weights they
// equal the same measure of the labels repeated that often (and their unit
// matters: the pair's _area values use the areas scaled to add up to the
// face count, areas in units of the mean face area). The others depend on
// the weights' ratios only.
//
// The Rand index, a similarity in [0, 1]: the share of pairs on which A and
// B agree (1 for fewer than two faces); regionScore's RI is 1 minus this.
double RandScoreOf(const WeightedTable &table);
// Hubert and Arabie's adjusted Rand index, at most 1, 0 for chance.
double AdjustedRandIndexOf(const WeightedTable &table);
// The conditional entropies and their sum, each at least 0.
Entropies VariationOfInformationOf(const WeightedTable &table);
// Mutual information over the arithmetic mean of the two entropies, in
// [0, 1]; 1 when both have one segment, 0 when only one of them has.
double NormalizedMutualInformationOf(const WeightedTable &table);
// The geometric mean of the pairs' precision and recall, in [0, 1]; 0 when
// no pair lies together in both, as the usual library says, also for equal
// labellings without a pair inside a segment (every face alone, fewer than
// two faces, no weight).
double FowlkesMallowsOf(const WeightedTable &table);
// The mean over B's segments of their IoU with A's best-matching segment
// (matched false) or with the segment of the one-to-one matching of
// largest total IoU (matched true; a segment left unmatched scores 0), in
// [0, 1].
double PartIoUOf(const WeightedTable &table, bool matched);
// The ids as part classes (idsA and idsB: the id of every segment of A and
// of B): the IoU of every id present in A or B, their mean, and the share
// of the weight on faces of equal ids, in [0, 1].
SemanticScores SemanticIoUOf(const WeightedTable &table, const std::vector<int64_t> &idsA,
                             const std::vector<int64_t> &idsB);

// By face count and by face area (the pair's Counts and Areas tables; the
// pair-counting measures by area from the areas in units of the mean face
// area).
AdjustedRandIndex ComputeAdjustedRandIndex(const SegmentationPair &pair, std::string *report = nullptr);
VariationOfInformation ComputeVariationOfInformation(const SegmentationPair &pair, std::string *report = nullptr);
NormalizedMutualInformation ComputeNormalizedMutualInformation(const SegmentationPair &pair,
                                                               std::string *report = nullptr);
FowlkesMallows ComputeFowlkesMallows(const SegmentationPair &pair, std::string *report = nullptr);
PartIoU ComputePartIoU(const SegmentationPair &pair, std::string *report = nullptr);
// idsA, idsB: the id of every segment, as SemanticIoUOf takes them.
SemanticIoU ComputeSemanticIoU(const SegmentationPair &pair, const std::vector<int64_t> &idsA,
                               const std::vector<int64_t> &idsB, std::string *report = nullptr);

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
// either cut to the other cut, over those the other cut reaches; 0 when
// there is no such vertex (neither segmentation has a cut, only one has,
// or the two cuts lie on parts of the mesh that do not meet).
CutDiscrepancy ComputeCutDiscrepancy(const MeshGraph &mesh, const std::vector<double> &toCutOfA,
                                     const std::vector<double> &toCutOfB, std::string *report = nullptr);
// The same with the two searches done here; false when they run out of
// memory.
bool ComputeCutDiscrepancy(const SegmentationPair &pair, CutDiscrepancy &result, std::string *report = nullptr);
// Warns, naming A and B by nameA and nameB, when the score says less than
// it seems to: one of the two has no cut (so the score is 0 whatever the
// other's cut), or vertices of a cut were left out of the mean because the
// other cut does not reach them (all of them: the score is 0).
void ReportCutDiscrepancyWarnings(ReportSink &sink, const CutDiscrepancy &result, const std::string &nameA,
                                  const std::string &nameB);

// The edges of X's cut (inner edges between faces of two segments) in edge
// order, with their lengths and the sum of them. The graph has its EDGES and
// VERTEX_EDGES.
struct CutEdges {
  std::vector<int> edges;
  std::vector<double> length;
  double total = 0;
};
CutEdges CutEdgesOf(const MeshGraph &mesh, const SegmentLabels &X);

// The boundary F-score of A against the reference B, from their cut edges
// and the distances of every vertex to each cut (ComputeDistancesToCut):
// precision is the share of the length of A's cut whose edges have both
// ends within tolerance of B's cut, recall the same of B's cut from A's,
// F their harmonic mean, all in [0, 1]. Neither has a cut: 1, 1, 1; one
// has none: the other's share 0 and F 0 (and the share of an empty cut 0,
// as the usual library's precision and recall of nothing).
BoundaryF ComputeBoundaryF(const CutEdges &cutOfA, const std::vector<double> &toCutOfA, const CutEdges &cutOfB,
                           const std::vector<double> &toCutOfB, const MeshGraph &mesh, double tolerance,
                           std::string *report = nullptr);

// The length of the diagonal of the box of the mesh's vertices, 0 for a
// mesh without vertices: the boundary F-score's tolerance is a fraction
// of it.
double BoundingBoxDiagonal(const R3Mesh &mesh);

}  // namespace mora
