// How the area is shared among the non-trivial segments of each segmentation.
#include "StatsCommon.h"

int AreaStats(R3Mesh &, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = stats_options.verbose;
  if (verbose) std::printf("Processing segment area info \n");

  std::vector<double> shares, ratios;
  for (size_t i = 0; i < segmentations.size(); i++) {
    const SegmentLabels &segmentation = segmentations[i];
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    std::vector<double> areas;
    double total = 0;
    for (int k = 0; k < segmentation.NSegments(); k++) {
      if (trivial[k]) continue;
      areas.push_back(segmentation.segmentArea[k]);
      total += areas.back();
    }
    const int count = static_cast<int>(areas.size());
    if (verbose)
      std::printf("  segmentation %2d: totalArea = %.3f, nSegments = %3d, non-trivial segments = %3d\n",
                  static_cast<int>(i), total, segmentation.NSegments(), count);
    for (double area : areas) {
      shares.push_back(area / total);
      ratios.push_back(area / (total / count));
    }
  }
  if (verbose) std::fflush(stdout);

  if (!WriteNumberLines(StatPath(".area"), shares)) {
    std::fprintf(stderr, "Cannot dump area info, exit!\n");
    return 0;
  }
  if (verbose) std::printf("Area info dumped\n");
  if (!WriteNumberLines(StatPath(".areaRatio"), ratios)) {
    std::fprintf(stderr, "Cannot dump area info, exit!\n");
    return 0;
  }
  if (verbose) {
    std::printf("AreaRatio dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
