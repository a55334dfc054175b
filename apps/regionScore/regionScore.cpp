// regionScore: compares N segmentations of one mesh pairwise and writes the
// measures of every pair (the consistency error, Hamming distance, Rand
// index measure and cut discrepancy, and on request the adjusted Rand
// index, variation of information, normalised mutual information,
// Fowlkes-Mallows index, part IoU, semantic IoU and boundary F-score) into
// one result file per measure.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/JoinPath.h>
#include <mora/LeadingInt.h>
#include <mora/MeshGraph.h>
#include <mora/OutputFile.h>
#include <mora/ScorePairs.h>
#include <mora/SegmentationGroup.h>

#include "CommandLine.h"
#include "ConsoleReports.h"

using namespace mora;

namespace {

// The command line.
struct Options {
  bool verbose = false;
  // With no measure named, the four of the first release; "-all" every one
  // (a measure named after it cancels it).
  bool allMeasures = true, everyMeasure = false;
  MeasureSelection measures = MeasureSelection::None();
  // The boundary F-score's tolerance, a fraction of the bounding-box
  // diagonal (MeasureSelection::boundaryTolerance is the length).
  double boundaryTolerance = 0.01;
  const char *fnMesh = nullptr;
  const char *dirIn = nullptr;
  const char *dirOut = nullptr;
  const char *modelId = nullptr;
  int nSegs = 0;
};

// The options, or the status the program ends with (its message printed).
bool ParseArgs(int argc, char **argv, const ProgramInfo &info, Options &options, int &status)
{
  status = 0;
  auto only = [&options](bool MeasureSelection::*measure) {
    return [&options, measure] {
      options.measures.*measure = true;
      options.allMeasures = false;
    };
  };
  const char **positional[] = {&options.fnMesh, &options.dirIn, &options.dirOut, &options.modelId};
  const char *tolerance = nullptr;
  CommandLine line;
  line.Flag("-v", options.verbose)
      .Flag("-all", [&options] { options.allMeasures = options.everyMeasure = true; })
      .Value("-BFtol", [&tolerance](const char *value) { tolerance = value; });
  for (const MeasureName &measure : MeasureNames()) line.Flag((std::string("-") + measure.name).c_str(), only(measure.selected));
  line.Positional([&](const char *word) {
        for (const char **setting : positional) {
          if (!*setting) {
            *setting = word;
            return true;
          }
        }
        if (options.nSegs != 0) return false;
        options.nSegs = LeadingInt(word);
        return true;
      });
  const CommandLine::Result result =
      line.Start(argc, argv, info, 2, "Usage: regionScore fnMesh dirIn dirOut modelId nSegs [options]\n");
  if (result.kind != CommandLine::Result::OK) {
    if (result.Refused()) status = 1;
    return false;
  }
  if (tolerance) {
    // A finite number of at least 0.
    char *end = nullptr;
    options.boundaryTolerance = std::strtod(tolerance, &end);
    if (end == tolerance || *end || !std::isfinite(options.boundaryTolerance) || options.boundaryTolerance < 0) {
      std::fprintf(stderr, "Invalid program argument: -BFtol %s", tolerance);
      status = 1;
      return false;
    }
  }
  if (!options.fnMesh || !options.dirIn || !options.dirOut) {
    std::fprintf(stderr, "Please specify the input, ref, and stat files!\n");
    status = 1;
    return false;
  }
  if (options.nSegs < 2) {
    std::fprintf(stderr, "No enough files to evaluate!\n");
    status = 5;
    return false;
  }
  if (options.allMeasures) options.measures = options.everyMeasure ? MeasureSelection::All(0) : MeasureSelection();
  return true;
}

// The numbers of a line, tab-separated, in the streams' default format.
void Line(OutputFile &out, std::initializer_list<double> values)
{
  const char *separator = "";
  for (double value : values) {
    out.Text(separator);
    out.Number(value);
    separator = "\t";
  }
  out.Char('\n');
}

void Write(OutputFile &out, const ConsistencyError &r) { Line(out, {r.GCE, r.LCE, r.GCEa, r.LCEa}); }
void Write(OutputFile &out, const HammingDistance &r)
{
  Line(out, {r.HammingDistance, r.MissingRate, r.FalseAlarmRate});
  // The same pair seen from the second segmentation's side.
  Line(out, {r.HammingDistance, r.FalseAlarmRate, r.MissingRate});
}
void Write(OutputFile &out, const RandIndex &r) { Line(out, {r.value}); }
void Write(OutputFile &out, const CutDiscrepancy &r) { Line(out, {r.value}); }
void Write(OutputFile &out, const AdjustedRandIndex &r) { Line(out, {r.ARI, r.ARI_area}); }
void Write(OutputFile &out, const VariationOfInformation &r)
{
  Line(out, {r.count.VI, r.count.H_A_given_B, r.count.H_B_given_A, r.area.VI, r.area.H_A_given_B, r.area.H_B_given_A});
}
void Write(OutputFile &out, const NormalizedMutualInformation &r) { Line(out, {r.NMI, r.NMI_area}); }
void Write(OutputFile &out, const FowlkesMallows &r) { Line(out, {r.FMI, r.FMI_area}); }
void Write(OutputFile &out, const PartIoU &r) { Line(out, {r.IoU_best, r.IoU_best_area, r.IoU_matched, r.IoU_matched_area}); }
void Write(OutputFile &out, const SemanticIoU &r) { Line(out, {r.mIoU, r.mIoU_area, r.accuracy, r.accuracy_area}); }
void Write(OutputFile &out, const BoundaryF &r) { Line(out, {r.BF_precision, r.BF_recall, r.BF}); }

// Writes one result file in full, or reports it; a file that was opened
// but could not be completed (a full disk) leaves nothing behind
// (OutputFile), so that no empty or partial result stays. False when the
// file is not written.
template <class Result>
bool DumpResults(const Options &options, const std::vector<PairScores> &pairs, std::optional<Result> PairScores::*result,
                 const char *name, const char *dumped)
{
  OutputFile out(JoinPath(options.dirOut, options.modelId, std::string(".") + name));
  const bool opened = out.IsOpen();
  for (const PairScores &scores : pairs) Write(out, *(scores.*result));
  const bool written = opened && out.Close();
  if (!written) std::fprintf(stderr, "Cannot dump the %s results\n", name);
  // A device named as the file stays.
  if (out.Removed()) std::fprintf(stderr, "Removed the incomplete file %s\n", out.Path().c_str());
  // Said of a file written, never after "Cannot dump".
  if (options.verbose && written) std::printf("%s\n", dumped);
  return written;
}

// The whole run after parsing: the status the program ends with (1 when a
// result file could not be written; every file is still tried).
int EvaluateGroup(const Options &options)
{
  ElapsedTimer timer;
  const int n = options.nSegs;
  ConsoleReports reports(options.verbose);
  if (options.verbose) std::printf("Reading in %d meshs from %s...\n", n, options.dirIn);

  // One mesh for the run; each segmentation keeps only its face labels.
  // Loading stops at the first file that fails, so a far too large count
  // fails at its first missing file instead of at an allocation.
  SegmentationGroup group = LoadSegmentationGroup(options.fnMesh, options.dirIn, options.modelId, n, reports);
  if (reports.Stopped()) return reports.StopStatus();
  // The loader has said why a segment file could not be opened or read.
  if (group.failure == SegmentationGroup::UNOPENED || group.failure == SegmentationGroup::UNREADABLE) return 1;
  if (group.failure == SegmentationGroup::MESH_UNREADABLE) {
    std::fprintf(stderr, "Cannot read mesh %s\n", options.fnMesh);
    return 1;
  }
  if (group.failure == SegmentationGroup::NO_SEGMENTATION) {
    std::fprintf(stderr, "Cannot create segmentation for %s\n", group.paths.back().c_str());
    return 1;
  }

  if (options.verbose) {
    std::printf("All meshes read in!\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::fflush(stdout);
    std::printf("Group evaluation begins...\n");
  }

  // Each pair is scored on its own, from data that no pair writes: pairs run
  // on all threads, and their reports and results are put out in pair order,
  // so every thread count gives the same bytes.
  MeasureSelection measures = options.measures;
  measures.boundaryTolerance = options.boundaryTolerance * BoundingBoxDiagonal(*group.mesh);
  const MeshGraph mesh(*group.mesh, MeshGraph::FACE_AREAS | MeshGraph::EDGES |
                                        (measures.NeedsCutDistances()
                                             ? MeshGraph::VERTEX_EDGES | MeshGraph::MEAN_CENTROID_DISTANCE
                                             : 0u));
  const std::vector<PairScores> pairs = ScorePairs(mesh, group.segmentations, measures, options.verbose);
  for (const PairScores &scores : pairs) {
    std::fputs(scores.report.c_str(), stdout);
    if (scores.cdFailed) {
      // No stale distances may reach the result file.
      std::fflush(stdout);
      std::fprintf(stderr, "Unable to allocate vertex data\n");
      std::fprintf(stderr, "Cannot compute the %s of %s and %s\n",
                   measures.cutDiscrepancy ? "cut discrepancy" : "boundary F-score",
                   group.paths[scores.first].c_str(), group.paths[scores.second].c_str());
      return 1;
    }
    if (scores.cd) {
      std::fflush(stdout);
      ReportCutDiscrepancyWarnings(reports, *scores.cd, group.paths[scores.first], group.paths[scores.second]);
    }
  }

  if (options.verbose) {
    std::printf("All evaluations finished!\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::fflush(stdout);
  }

  bool all_written = true;
  if (measures.consistencyError) all_written &= DumpResults(options, pairs, &PairScores::ce, "CE", "CE results dumped!");
  if (measures.hammingDistance) all_written &= DumpResults(options, pairs, &PairScores::hd, "HD", "HD results dumped");
  if (measures.randIndex) all_written &= DumpResults(options, pairs, &PairScores::ri, "RI", "RI results dumped");
  if (measures.cutDiscrepancy) all_written &= DumpResults(options, pairs, &PairScores::cd, "CD", "CD results dumped");
  if (measures.adjustedRandIndex) all_written &= DumpResults(options, pairs, &PairScores::ari, "ARI", "ARI results dumped");
  if (measures.variationOfInformation) all_written &= DumpResults(options, pairs, &PairScores::vi, "VI", "VI results dumped");
  if (measures.mutualInformation) all_written &= DumpResults(options, pairs, &PairScores::nmi, "NMI", "NMI results dumped");
  if (measures.fowlkesMallows) all_written &= DumpResults(options, pairs, &PairScores::fmi, "FMI", "FMI results dumped");
  if (measures.partIoU) all_written &= DumpResults(options, pairs, &PairScores::iou, "IoU", "IoU results dumped");
  if (measures.semanticIoU)
    all_written &= DumpResults(options, pairs, &PairScores::semantic, "mIoU", "mIoU results dumped");
  if (measures.boundaryF) all_written &= DumpResults(options, pairs, &PairScores::bf, "BF", "BF results dumped");
  std::fflush(stdout);
  return all_written ? 0 : 1;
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
    "written in full (every file is still tried, and one cut short is removed, but\n"
    "a device named as the file stays); 5 when nSegs is below 2; 255 for a PLY file\n"
    "that ends inside an element.\n"};

}  // namespace

int main(int argc, char **argv)
{
  Options options;
  int status = 0;
  if (!ParseArgs(argc, argv, program_info, options, status)) return status;
  return EvaluateGroup(options);
}
