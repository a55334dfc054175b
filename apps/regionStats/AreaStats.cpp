// How the area is shared among the non-trivial segments of each segmentation.
#include "StatsCommon.h"

namespace mora {

AreaShares ComputeAreaShares(const SegmentLabels &segmentation)
{
  AreaShares result;
  std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
  std::vector<double> areas;
  for (int k = 0; k < segmentation.NSegments(); k++) {
    if (trivial[k]) continue;
    areas.push_back(segmentation.segmentArea[k]);
    result.total += areas.back();
  }
  const int count = static_cast<int>(areas.size());
  for (double area : areas) {
    result.shares.push_back(area / result.total);
    result.ratios.push_back(area / (result.total / count));
  }
  return result;
}

int AreaStats(R3Mesh &, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = stats_options.verbose;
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

}  // namespace mora
