// The curvature statistic's files: the curvature numbers of the vertices on
// the cuts and elsewhere.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include <sys/stat.h>

#include <mora/CurvatureValues.h>
#include <mora/Parallel.h>
#include <mora/TextScan.h>

#include "StatsCommon.h"

namespace mora {

namespace {

const int numbers_per_vertex = CURVATURE_NUMBERS_PER_VERTEX;

// The numbers of the file, and the line of each whole record of six of
// them: a vertex's record reads the same in every segmentation, so it is
// made once, each number followed by a blank.
CurvatureNumbers ReadCurvatureLines(const char *path)
{
  CurvatureInput input = ReadCurvatureFile(path);
  CurvatureNumbers result;
  result.opened = input.opened;
  result.pastLimit = input.pastLimit;
  if (!input.opened || input.pastLimit) return result;
  const std::vector<double> &numbers = input.numbers;
  result.count = numbers.size();
  const int nrecords = static_cast<int>(std::min(numbers.size() / numbers_per_vertex, static_cast<size_t>(INT_MAX)));
  result.lines = std::make_shared<const FormattedRecords>(nrecords, numbers_per_vertex * 14 + 1, [&](int k, char *out) {
    int n = 0;
    for (int j = 0; j < numbers_per_vertex; j++) {
      n += FormatNumber(out + n, numbers[static_cast<size_t>(k) * numbers_per_vertex + j]);
      out[n++] = ' ';
    }
    out[n++] = '\n';
    return n;
  });
  return result;
}

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A regular file that none of the statistics written before the curvature
// statistic (area and angle) can change.
bool ReadableAhead(const StatsOptions &options, const char *path)
{
  struct stat curvature;
  if (stat(path, &curvature) != 0 || !S_ISREG(curvature.st_mode)) return false;
  for (const char *extension : {".area", ".areaRatio", ".angleOnCut", ".angleNotOnCut"}) {
    struct stat output;
    if (stat(StatPath(options, extension).c_str(), &output) == 0 && SameFile(curvature, output)) return false;
  }
  return true;
}

}  // namespace

CurvatureRead BeginCurvatureRead(const StatsOptions &options)
{
  const char *path = options.curvaturePath;
  CurvatureRead read;
  read.ahead = ThreadCount() > 1 && ReadableAhead(options, path);
  read.numbers = BeginWork([path]() { return ReadCurvatureLines(path); }, read.ahead);
  return read;
}

PendingCurvatureStats BeginCurvatureStats(const MeshGraph &graph, const std::vector<SegmentLabels> &segmentations,
                                          std::future<CurvatureNumbers> input)
{
  PendingCurvatureStats pending;
  CurvatureNumbers numbers = input.get();
  pending.opened = numbers.opened;
  pending.pastLimit = numbers.pastLimit;
  if (!numbers.opened || numbers.pastLimit) return pending;
  const int nvertices = graph.NVertices();
  const size_t needed = static_cast<size_t>(nvertices) * numbers_per_vertex;
  if (numbers.count < needed) {
    pending.unreadVertex = static_cast<int>(numbers.count / numbers_per_vertex);
    return pending;
  }
  // Each segmentation sorts the vertices into on a cut (an end of a cut
  // edge) and elsewhere, on all threads.
  auto on_cut = std::make_shared<std::vector<std::vector<unsigned char>>>(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()),
              [&](int i) { (*on_cut)[i] = MarkCutVertices(graph, segmentations[i]); });

  pending.lines = std::move(numbers.lines);
  pending.onCut = std::move(on_cut);
  return pending;
}

int EndCurvatureStats(const StatsOptions &options, PendingCurvatureStats &pending)
{
  const bool verbose = options.verbose;
  const char *path = options.curvaturePath;
  if (verbose) std::printf("Processing curvature info \n");
  if (!pending.opened) {
    std::fprintf(stderr, "Cannot read curvature info from %s\n", path);
    return 0;
  }
  if (verbose) {
    std::printf("  Reading curvature info from %s\n", path);
    std::fflush(stdout);
  }
  if (pending.pastLimit) {
    std::fprintf(stderr, "Curvature file %s goes past %lld bytes of input of unknown size: reading stopped\n", path,
                 UnknownSizeInputLimit());
    return 0;
  }
  if (pending.unreadVertex >= 0) {
    std::fprintf(stderr, "Curvature info of vertex %d is missing or unreadable in %s (%d numbers per vertex)\n",
                 pending.unreadVertex, path, numbers_per_vertex);
    return 0;
  }
  const unsigned char wanted[2] = {1, 0};
  const char *const extensions[2] = {".curvOnCut", ".curvNotOnCut"};
  CutSplitFiles files = BeginCutSplitFiles(options, pending.lines, pending.onCut, wanted, extensions);
  const char *const dumped[2] = {"curvature on cut info dumped", "curvature not on cut info dumped"};
  EndCutSplitFiles(options, files, dumped);
  return 1;
}

}  // namespace mora
