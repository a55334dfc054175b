// The values regionStats writes for one segmentation in its area, segment
// count, cut length and dihedral angle files, computed together.
#pragma once

#include <vector>

#include <mora/AreaShares.h>
#include <mora/EdgeAngles.h>
#include <mora/MeshGraph.h>
#include <mora/R3Mesh.h>
#include <mora/SegmentCounts.h>
#include <mora/SegmentLabels.h>

namespace mora {

struct SegmentStatistics {
  AreaShares areas;                         // ".area", ".areaRatio"
  SegmentCounts counts;                     // ".nseg"
  std::vector<double> lengths, lengthRatios;  // ".length", ".lengthRatio"
  CutAngles angles;                         // ".angleOnCut", ".angleNotOnCut"
};

// The graph, made from the mesh, has its EDGES and MEAN_CENTROID_DISTANCE;
// the mesh is only read.
SegmentStatistics ComputeSegmentStatistics(const R3Mesh &mesh, const MeshGraph &graph,
                                           const SegmentLabels &segmentation);

}  // namespace mora
