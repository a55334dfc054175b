// The segment count statistic's file: the number of segments, and of
// non-trivial ones, of every segmentation.
#include <mora/SegmentCounts.h>

#include "StatsCommon.h"

namespace mora {

int SegmentCountStats(const StatsOptions &options, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = options.verbose;
  if (verbose) std::printf("Processing numSegments info \n");

  OutputFile out(StatPath(options, ".nseg"));
  for (const SegmentLabels &segmentation : segmentations) {
    const SegmentCounts counts = CountSegments(segmentation);
    out.Integer(counts.segments);
    out.Char('\t');
    out.Integer(counts.nonTrivial);
    out.Char('\n');
  }
  CloseReporting(out);
  if (verbose) {
    std::printf("NumSegments info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}

}  // namespace mora
