// The cut-length statistic's files: the lengths of every segmentation's
// cuts, traced on all threads, written in segmentation order.
#include <mora/CutLengths.h>
#include <mora/Parallel.h>

#include "StatsCommon.h"

namespace mora {

namespace {

CutLengthLines MeasureCuts(const R3Mesh &mesh, const SegmentLabels &segmentation, int index, double radius,
                           bool verbose)
{
  CutLengthLines result;
  std::vector<double> normalised, ratios;
  ComputeCutLengths(mesh, segmentation, index, radius, normalised, ratios,
                    verbose ? &result.report : nullptr);
  for (double value : normalised) {
    result.normalised.Number(value);
    result.normalised.Char('\n');
  }
  for (double value : ratios) {
    result.ratios.Number(value);
    result.ratios.Char('\n');
  }
  return result;
}

// Writes the segmentations' parts of one file in order; false when the file
// cannot be opened or written in full.
bool WriteParts(const StatsOptions &options, const char *extension, const std::vector<CutLengthLines> &parts,
                OutputText CutLengthLines::*text)
{
  OutputFile out(StatPath(options, extension));
  if (!out.IsOpen()) return false;
  for (const CutLengthLines &part : parts) out.Text(part.*text);
  return CloseReporting(out);
}

}  // namespace

PendingLengthStats BeginLengthStats(const StatsOptions &options, const R3Mesh &mesh,
                                    const std::vector<SegmentLabels> &segmentations)
{
  PendingLengthStats pending;
  // Segmentations are traced on all threads and put out in order.
  const bool verbose = options.verbose;
  pending.parts = BeginWork([&mesh, &segmentations, verbose]() {
    const double radius = mesh.MeanCentroidDistance();
    std::vector<CutLengthLines> parts(segmentations.size());
    ParallelFor(static_cast<int>(segmentations.size()),
                [&](int i) { parts[i] = MeasureCuts(mesh, segmentations[i], i, radius, verbose); });
    return parts;
  });
  return pending;
}

int EndLengthStats(const StatsOptions &options, PendingLengthStats &pending)
{
  const bool verbose = options.verbose;
  if (verbose) std::printf("Processing length info \n");
  const std::vector<CutLengthLines> parts = pending.parts.get();
  for (const CutLengthLines &part : parts) {
    std::fputs(part.report.c_str(), stdout);
    if (verbose) std::fflush(stdout);
  }

  // A failed file is reported once, as the area statistic reports it; the
  // other file is still written.
  bool written = true;
  auto report_failure = [&]() {
    if (written) std::fprintf(stderr, "Cannot dump length info, exit!\n");
    written = false;
  };
  if (!WriteParts(options, ".length", parts, &CutLengthLines::normalised)) report_failure();
  if (verbose) std::printf("Cut length info dumped\n");
  if (!WriteParts(options, ".lengthRatio", parts, &CutLengthLines::ratios)) report_failure();
  if (verbose) {
    std::printf("Cut length ratio dumped\n");
    std::fflush(stdout);
  }
  return written ? 1 : 0;
}

}  // namespace mora
