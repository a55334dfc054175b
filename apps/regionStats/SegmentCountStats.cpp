// The number of segments, and of non-trivial ones, of every segmentation.
#include "StatsCommon.h"

namespace mora {

int SegmentCountStats(R3Mesh &, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = stats_options.verbose;
  if (verbose) std::printf("Processing numSegments info \n");

  StatFile out(StatPath(".nseg"));
  for (const SegmentLabels &segmentation : segmentations) {
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    int count = segmentation.NSegments();
    int non_trivial = count;
    for (unsigned char flag : trivial) non_trivial -= flag;
    out.Integer(count);
    out.Char('\t');
    out.Integer(non_trivial);
    out.Char('\n');
  }
  if (verbose) {
    std::printf("NumSegments info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}

}  // namespace mora
