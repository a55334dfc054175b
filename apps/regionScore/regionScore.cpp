// regionScore: compares N segmentations of one mesh pairwise and writes the
// consistency error, Hamming distance, Rand index and cut discrepancy of
// every pair into one result file per measure.
#include <climits>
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
#include <mora/IncompleteOutput.h>
#include <mora/JoinPath.h>
#include <mora/LeadingInt.h>
#include <mora/MeshGraph.h>
#include <mora/ScorePairs.h>
#include <mora/SegmentationGroup.h>
#include <mora/StandardOptions.h>


using namespace mora;

namespace {

bool all_measures = true;
bool run_ce = false, run_hd = false, run_ri = false, run_cd = false;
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
      else if (!std::strcmp(arg, "-all")) all_measures = true;
      else if (!std::strcmp(arg, "-CE")) run_ce = true, all_measures = false;
      else if (!std::strcmp(arg, "-HD")) run_hd = true, all_measures = false;
      else if (!std::strcmp(arg, "-RI")) run_ri = true, all_measures = false;
      else if (!std::strcmp(arg, "-CD")) run_cd = true, all_measures = false;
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
  if (all_measures) run_ce = run_hd = run_ri = run_cd = true;
  return true;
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
  if (opened && !written && RemoveIncompleteOutput(path))
    std::fprintf(stderr, "Removed the incomplete file %s\n", path.c_str());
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
  const MeshGraph mesh(*group.mesh, MeshGraph::FACE_AREAS | MeshGraph::EDGES |
                                        (run_cd ? MeshGraph::VERTEX_EDGES | MeshGraph::MEAN_CENTROID_DISTANCE : 0u));
  MeasureSelection measures;
  measures.consistencyError = run_ce;
  measures.hammingDistance = run_hd;
  measures.randIndex = run_ri;
  measures.cutDiscrepancy = run_cd;
  const std::vector<PairScores> pairs = ScorePairs(mesh, group.segmentations, measures, print_verbose != 0);
  for (const PairScores &scores : pairs) {
    std::fputs(scores.report.c_str(), stdout);
    if (scores.cdFailed) {
      // No stale distances may reach the result file.
      std::fflush(stdout);
      std::fprintf(stderr, "Unable to allocate vertex data\n");
      std::fprintf(stderr, "Cannot compute the cut discrepancy of %s and %s\n", group.paths[scores.first].c_str(),
                   group.paths[scores.second].c_str());
      std::exit(1);
    }
  }

  if (print_verbose) {
    std::printf("All evaluations finished!\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::fflush(stdout);
  }

  bool all_written = true;
  if (run_ce) all_written &= DumpResults(pairs, &PairScores::ce, "CE", "CE results dumped!");
  if (run_hd) all_written &= DumpResults(pairs, &PairScores::hd, "HD", "HD results dumped");
  if (run_ri) all_written &= DumpResults(pairs, &PairScores::ri, "RI", "RI results dumped");
  if (run_cd) all_written &= DumpResults(pairs, &PairScores::cd, "CD", "CD results dumped");
  std::fflush(stdout);
  return all_written;
}

const ProgramInfo program_info = {
    "regionScore",
    "Usage: regionScore fnMesh dirIn dirOut modelId nSegs [options]\n"
    "Compares the segmentations dirIn/modelId_0.seg .. dirIn/modelId_<nSegs-1>.seg of\n"
    "the mesh fnMesh pairwise and writes one result file per measure into dirOut, one\n"
    "record per pair i < j in pair order, numbers with six significant digits.\n"
    "Options, anywhere among the arguments (all four measures when none is named):\n"
    "  -CE          consistency error: dirOut/modelId.CE, \"GCE LCE GCEa LCEa\" per pair\n"
    "  -HD          Hamming distance: dirOut/modelId.HD, two lines per pair\n"
    "  -RI          Rand index: dirOut/modelId.RI\n"
    "  -CD          cut discrepancy: dirOut/modelId.CD\n"
    "  -all         all four measures again after single ones\n"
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
