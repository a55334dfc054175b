// regionScore: compares N segmentations of one mesh pairwise and writes the
// measures of every pair (the consistency error, Hamming distance, Rand
// index measure and cut discrepancy, and on request the adjusted Rand
// index, variation of information, normalised mutual information,
// Fowlkes-Mallows index, part IoU, semantic IoU and boundary F-score) into
// one result file per measure.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/JoinPath.h>
#include <mora/LeadingInt.h>
#include <mora/MeshGraph.h>
#include <mora/ScorePairs.h>
#include <mora/SegmentationGroup.h>
#include <mora/StandardOptions.h>


using namespace mora;

namespace {

// With no measure named, the four of the first release; "-all" every one.
bool all_measures = true, every_measure = false;
MeasureSelection named = MeasureSelection::None();
// The boundary F-score's tolerance, a fraction of the bounding-box diagonal.
double bf_tolerance = 0.01;
const char *fnMesh = nullptr;
const char *dirIn = nullptr;
const char *dirOut = nullptr;
const char *modelId = nullptr;
int nSegs = 0;

[[noreturn]] void InvalidArgument(const char *arg)
{
  std::fprintf(stderr, "Invalid program argument: %s", arg);
  std::exit(1);
}

// The value of -BFtol: a finite number of at least 0.
double ToleranceValue(const char *text)
{
  char *end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end || !std::isfinite(value) || value < 0)
    InvalidArgument((std::string("-BFtol ") + text).c_str());
  return value;
}

bool ParseArgs(int argc, char **argv)
{
  if (argc < 2) {
    std::printf("Usage: regionScore fnMesh dirIn dirOut modelId nSegs [options]\n");
    std::exit(0);
  }
  const char **positional[] = {&fnMesh, &dirIn, &dirOut, &modelId};
  for (int i = 1; i < argc; i++) {
    const char *arg = argv[i];
    if (arg[0] == '-') {
      if (!std::strcmp(arg, "-v")) print_verbose = 1;
      else if (!std::strcmp(arg, "-all")) all_measures = every_measure = true;
      else if (!std::strcmp(arg, "-BFtol")) {
        if (i + 1 == argc) InvalidArgument(arg);
        bf_tolerance = ToleranceValue(argv[++i]);
      } else if (SelectMeasure(named, arg + 1)) all_measures = false;
      else InvalidArgument(arg);
      continue;
    }
    bool placed = false;
    for (const char **setting : positional) {
      if (!*setting) {
        *setting = arg;
        placed = true;
        break;
      }
    }
    if (placed) continue;
    if (nSegs != 0) InvalidArgument(arg);
    nSegs = LeadingInt(arg);
  }
  if (!fnMesh || !dirIn || !dirOut) {
    std::fprintf(stderr, "Please specify the input, ref, and stat files!\n");
    return false;
  }
  if (nSegs < 2) {
    std::fprintf(stderr, "No enough files to evaluate!\n");
    std::exit(5);
  }
  return true;
}

// The measures the options name, with the tolerance of the boundary F-score
// for this mesh.
MeasureSelection Selected(const R3Mesh &mesh)
{
  const double tolerance = bf_tolerance * BoundingBoxDiagonal(mesh);
  MeasureSelection selected = every_measure ? MeasureSelection::All(tolerance) : MeasureSelection();
  if (!all_measures) selected = named;
  selected.boundaryTolerance = tolerance;
  return selected;
}

}  // namespace

namespace {

void Write(std::ostream &out, const ConsistencyError &r) { out << r.GCE << "\t" << r.LCE << "\t" << r.GCEa << "\t" << r.LCEa << "\n"; }
void Write(std::ostream &out, const HammingDistance &r)
{
  out << r.HammingDistance << "\t" << r.MissingRate << "\t" << r.FalseAlarmRate << "\n";
  // The same pair seen from the second segmentation's side.
  out << r.HammingDistance << "\t" << r.FalseAlarmRate << "\t" << r.MissingRate << "\n";
}
void Write(std::ostream &out, const RandIndex &r) { out << r.value << "\n"; }
void Write(std::ostream &out, const CutDiscrepancy &r) { out << r.value << "\n"; }
void Write(std::ostream &out, const AdjustedRandIndex &r) { out << r.ARI << "\t" << r.ARI_area << "\n"; }
void Write(std::ostream &out, const VariationOfInformation &r)
{
  out << r.count.VI << "\t" << r.count.H_A_given_B << "\t" << r.count.H_B_given_A << "\t" << r.area.VI << "\t"
      << r.area.H_A_given_B << "\t" << r.area.H_B_given_A << "\n";
}
void Write(std::ostream &out, const NormalizedMutualInformation &r) { out << r.NMI << "\t" << r.NMI_area << "\n"; }
void Write(std::ostream &out, const FowlkesMallows &r) { out << r.FMI << "\t" << r.FMI_area << "\n"; }
void Write(std::ostream &out, const PartIoU &r)
{
  out << r.IoU_best << "\t" << r.IoU_best_area << "\t" << r.IoU_matched << "\t" << r.IoU_matched_area << "\n";
}
void Write(std::ostream &out, const SemanticIoU &r)
{
  out << r.mIoU << "\t" << r.mIoU_area << "\t" << r.accuracy << "\t" << r.accuracy_area << "\n";
}
void Write(std::ostream &out, const BoundaryF &r) { out << r.BF_precision << "\t" << r.BF_recall << "\t" << r.BF << "\n"; }

// Writes one result file in full, or reports it; a file that was opened
// but could not be completed (a full disk) is removed, so that no empty or
// partial result stays behind. False when the file is not written.
template <class Result>
bool DumpResults(const std::vector<PairScores> &pairs, std::optional<Result> PairScores::*result, const char *name,
                 const char *dumped)
{
  const std::string path = JoinPath(dirOut, modelId, std::string(".") + name);
  std::ofstream out(path, std::ios::out | std::ios::trunc);
  const bool opened = static_cast<bool>(out);
  if (opened) {
    for (const PairScores &scores : pairs) Write(out, *(scores.*result));
    out.close();
  }
  const bool written = opened && static_cast<bool>(out);
  if (!written) std::fprintf(stderr, "Cannot dump the %s results\n", name);
  if (opened && !written) {
    std::remove(path.c_str());
    std::fprintf(stderr, "Removed the incomplete file %s\n", path.c_str());
  }
  if (print_verbose) std::printf("%s\n", dumped);
  return written;
}

// The whole run after parsing; false when a result file could not be
// written (every file is still tried).
bool EvaluateGroup()
{
  ElapsedTimer timer;
  const int n = nSegs;
  if (print_verbose) std::cout << "Reading in " << n << " meshs from " << dirIn << "...\n";

  // One mesh for the run; each segmentation keeps only its face labels.
  // Loading stops at the first file that fails, so a far too large count
  // fails at its first missing file instead of at an allocation.
  SegmentationGroup group = LoadSegmentationGroup(fnMesh, dirIn, modelId, n);
  // The loader has said why a segment file could not be opened.
  if (group.failure == SegmentationGroup::UNOPENED) std::exit(1);
  if (group.failure == SegmentationGroup::UNREADABLE) {
    std::fprintf(stderr, "Cannot read mesh %s\n", group.paths.back().c_str());
    std::exit(1);
  }
  if (group.failure == SegmentationGroup::NO_SEGMENTATION) {
    std::fprintf(stderr, "Cannot create segmentation for %s\n", group.paths.back().c_str());
    std::exit(1);
  }

  if (print_verbose) {
    std::printf("All meshes read in!\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::fflush(stdout);
    std::printf("Group evaluation begins...\n");
  }

  // Each pair is scored on its own, from data that no pair writes: pairs run
  // on all threads, and their reports and results are put out in pair order,
  // so every thread count gives the same bytes.
  const MeasureSelection measures = Selected(*group.mesh);
  const MeshGraph mesh(*group.mesh, MeshGraph::FACE_AREAS | MeshGraph::EDGES |
                                        (measures.NeedsCutDistances()
                                             ? MeshGraph::VERTEX_EDGES | MeshGraph::MEAN_CENTROID_DISTANCE
                                             : 0u));
  const std::vector<PairScores> pairs = ScorePairs(mesh, group.segmentations, measures, print_verbose != 0);
  for (const PairScores &scores : pairs) {
    std::fputs(scores.report.c_str(), stdout);
    if (scores.cdFailed) {
      // No stale distances may reach the result file.
      std::fflush(stdout);
      std::fprintf(stderr, "Unable to allocate vertex data\n");
      std::fprintf(stderr, "Cannot compute the %s of %s and %s\n",
                   measures.cutDiscrepancy ? "cut discrepancy" : "boundary F-score",
                   group.paths[scores.first].c_str(), group.paths[scores.second].c_str());
      std::exit(1);
    }
  }

  if (print_verbose) {
    std::printf("All evaluations finished!\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::fflush(stdout);
  }

  bool all_written = true;
  if (measures.consistencyError) all_written &= DumpResults(pairs, &PairScores::ce, "CE", "CE results dumped!");
  if (measures.hammingDistance) all_written &= DumpResults(pairs, &PairScores::hd, "HD", "HD results dumped");
  if (measures.randIndex) all_written &= DumpResults(pairs, &PairScores::ri, "RI", "RI results dumped");
  if (measures.cutDiscrepancy) all_written &= DumpResults(pairs, &PairScores::cd, "CD", "CD results dumped");
  if (measures.adjustedRandIndex) all_written &= DumpResults(pairs, &PairScores::ari, "ARI", "ARI results dumped");
  if (measures.variationOfInformation) all_written &= DumpResults(pairs, &PairScores::vi, "VI", "VI results dumped");
  if (measures.mutualInformation) all_written &= DumpResults(pairs, &PairScores::nmi, "NMI", "NMI results dumped");
  if (measures.fowlkesMallows) all_written &= DumpResults(pairs, &PairScores::fmi, "FMI", "FMI results dumped");
  if (measures.partIoU) all_written &= DumpResults(pairs, &PairScores::iou, "IoU", "IoU results dumped");
  if (measures.semanticIoU) all_written &= DumpResults(pairs, &PairScores::semantic, "mIoU", "mIoU results dumped");
  if (measures.boundaryF) all_written &= DumpResults(pairs, &PairScores::bf, "BF", "BF results dumped");
  std::fflush(stdout);
  return all_written;
}

const ProgramInfo program_info = {
    "regionScore",
    "Usage: regionScore fnMesh dirIn dirOut modelId nSegs [options]\n"
    "Compares the segmentations dirIn/modelId_0.seg .. dirIn/modelId_<nSegs-1>.seg of\n"
    "the mesh fnMesh pairwise and writes one result file per measure into dirOut, one\n"
    "record per pair i < j in pair order, numbers with six significant digits.\n"
    "Options, anywhere among the arguments (the first four measures when none is\n"
    "named; B, the second file of a pair, is the reference):\n"
    "  -CE          consistency error: dirOut/modelId.CE, \"GCE LCE GCEa LCEa\" per pair\n"
    "  -HD          Hamming distance: dirOut/modelId.HD, two lines per pair\n"
    "  -RI          Rand index measure (1 - Rand index): dirOut/modelId.RI\n"
    "  -CD          cut discrepancy: dirOut/modelId.CD\n"
    "  -ARI         adjusted Rand index: .ARI, \"ARI ARI_area\"\n"
    "  -VI          variation of information: .VI, \"VI H_A_given_B H_B_given_A\"\n"
    "               and the same three by area\n"
    "  -NMI         normalised mutual information: .NMI, \"NMI NMI_area\"\n"
    "  -FMI         Fowlkes-Mallows index: .FMI, \"FMI FMI_area\"\n"
    "  -IoU         part IoU: .IoU, \"IoU_best IoU_best_area IoU_matched\n"
    "               IoU_matched_area\"\n"
    "  -semantic    ids as classes: .mIoU, \"mIoU mIoU_area accuracy accuracy_area\"\n"
    "  -BF          boundary F-score: .BF, \"BF_precision BF_recall BF\"\n"
    "  -BFtol F     the boundary F-score's tolerance, F times the bounding-box\n"
    "               diagonal (default 0.01)\n"
    "  -all         every measure\n"
    "  -v           progress reports on standard output\n"
    "  -h, --help   print this help and exit\n"
    "  --version    print the version and exit\n"
    "Exit status: 0 when every result file is written; 1 for a wrong or missing\n"
    "argument, a segmentation that cannot be read, or a result file that cannot be\n"
    "written in full (every file is still tried, and one cut short is removed); 5\n"
    "when nSegs is below 2; 255 for a PLY file that ends inside an element.\n"};

}  // namespace

int main(int argc, char **argv)
{
  AnswerStandardOptions(argc, argv, program_info);
  if (!ParseArgs(argc, argv)) return 1;
  // A result file that cannot be written fails the run.
  return EvaluateGroup() ? 0 : 1;
}
