// Times ConvexityStats on real segmentations with prepared hulls and counts
// the rays it casts (one per face of every measured segment) and the
// ray-triangle tests behind them.
//   convexity_bench <mesh.off> <segDir> <model> <N> <hullDir> <statDir> [runs]
// Prints: seconds rays tests
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/JoinPath.h>
#include <mora/SegmentFilters.h>

#include "ConsoleReports.h"
#include "StatsCommon.h"

using namespace mora;

// Loads the segmentations, then works in two passes that share only the loaded group. The first
// reads the prepared hull files to work out the ray and test counts by arithmetic, casting
// nothing. The second runs ConvexityStats repeatedly and keeps the shortest time, so the counting
// never enters the timing.
int main(int argc, char **argv)
{
  if (argc < 7) {
    std::fprintf(stderr, "Usage: convexity_bench <mesh.off> <segDir> <model> <N> <hullDir> <statDir> [runs]\n");
    return 1;
  }
  const int n = std::atoi(argv[4]);
  const int runs = argc > 7 ? std::atoi(argv[7]) : 3;
  StatsOptions options;
  options.modelId = argv[3];
  options.hullDir = argv[5];
  options.dirStat = argv[6];
  ConsoleReports reports;
  SegmentationGroup group = LoadSegmentationGroup(argv[1], argv[2], argv[3], n, reports);
  if (group.failure != SegmentationGroup::NONE) return 1;
  long rays = 0, tests = 0;
  for (int g = 0; g < n; g++) {
    const SegmentLabels &segmentation = group.segmentations[g];
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    const std::string hulls = JoinPath(argv[5], std::string(argv[3]) + "_" + std::to_string(g));
    // Rows are matched to segments by position, not by the index they carry, so each must be read
    // before a segment can be skipped.
    std::ifstream in(JoinPath(hulls, "AreaVol", ".txt"));
    for (int k = 0; k < segmentation.NSegments(); k++) {
      int index;
      double area, volume;
      in >> index >> area >> volume;
      if (trivial[k] || area <= 0 || volume <= 0) continue;
      std::ifstream hull(JoinPath(hulls, std::to_string(k), ".off"));
      std::string header;
      int nv, nf;
      // Only the head of the hull file is needed: nf is its face count.
      hull >> header >> nv >> nf;
      const int faces = segmentation.segmentFaceCount[k];
      rays += faces;
      // Each ray is counted against every hull face: 200 faces and a 50-face hull add 10000 tests.
      // The cast widens before multiplying.
      tests += static_cast<long>(faces) * nf;
    }
  }
  double best = 1e300;
  for (int run = 0; run < runs; run++) {
    ElapsedTimer timer;
    if (!ConvexityStats(options, *group.mesh, group.segmentations, reports)) return 1;
    best = std::min(best, timer.Elapsed());
  }
  std::printf("%.6f %ld %ld\n", best, rays, tests);
  return 0;
}
