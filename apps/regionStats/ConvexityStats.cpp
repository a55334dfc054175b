// Convexity and compactness of the segments against prepared convex hulls.
#include "StatsCommon.h"

// Needs the ray casts of the geometry library, which are not there yet.
int ConvexityStats(const std::vector<Segmentation *> &)
{
  std::fprintf(stderr, "Convexity/compactness statistics are not available yet: no .convexity file is written\n");
  return 0;
}
