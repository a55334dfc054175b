// The area statistic's files: the area shares of the non-trivial segments.
#include <mora/AreaShares.h>

#include "StatsCommon.h"

namespace mora {

// Joins the values of all segmentations, in their given order, into two lists and writes each to
// one file. Returns 1 when both are written and 0 after a message when either fails; .area goes
// first, so it may already be in place when .areaRatio fails.
int AreaStats(const StatsOptions &options, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = options.verbose;
  if (verbose) std::printf("Processing segment area info \n");

  std::vector<double> shares, ratios;
  for (size_t i = 0; i < segmentations.size(); i++) {
    const SegmentLabels &segmentation = segmentations[i];
    AreaShares values = ComputeAreaShares(segmentation);
    if (verbose)
      std::printf("  segmentation %2d: totalArea = %.3f, nSegments = %3d, non-trivial segments = %3d\n",
                  static_cast<int>(i), values.total, segmentation.NSegments(), static_cast<int>(values.shares.size()));
    shares.insert(shares.end(), values.shares.begin(), values.shares.end());
    ratios.insert(ratios.end(), values.ratios.begin(), values.ratios.end());
  }
  // Pushes the buffered reports out before the writing starts, so that they precede an error
  // message on the unbuffered standard error.
  if (verbose) std::fflush(stdout);

  if (!WriteNumberLines(StatPath(options, ".area"), shares)) {
    std::fprintf(stderr, "Cannot dump area info, exit!\n");
    return 0;
  }
  if (verbose) std::printf("Area info dumped\n");
  if (!WriteNumberLines(StatPath(options, ".areaRatio"), ratios)) {
    std::fprintf(stderr, "Cannot dump area info, exit!\n");
    return 0;
  }
  if (verbose) {
    std::printf("AreaRatio dumped\n");
    std::fflush(stdout);
  }
  return 1;
}

}  // namespace mora
