// The transfer of a segmentation from one mesh to another by closest faces:
// every face of the target takes the segment of the source face closest to
// its centroid.
#pragma once

#include <vector>

#include <mora/FaceSearchTree.h>
#include <mora/R3Mesh.h>
#include <mora/Report.h>
#include <mora/SegmentLabels.h>

namespace mora {

// For every face of the target, the id of the source face (of the tree's
// mesh) closest to its centroid; -1 for a face 1,000,000 or more from every
// source face. The queries run on all threads; each answers one face, so
// the faces do not depend on the thread count.
std::vector<int> ClosestFaces(const FaceSearchTree &source, const R3Mesh &target);

// Every target face's segment id: that of its closest source face
// (sourceIds holds one per source face), or -1 where there is none (counted
// in a message in the reports).
std::vector<int> TransferSegmentIds(const std::vector<int> &closest, const std::vector<int> &sourceIds,
                                    ReportSink &reports);

// The target's segmentation that the closest faces carry over from the
// source's: the faces grouped by the ids TransferSegmentIds gives them,
// with the target's face areas.
SegmentLabels TransferSegmentation(const std::vector<int> &closest, const SegmentLabels &source,
                                   const std::vector<double> &targetFaceArea, ReportSink &reports);

}  // namespace mora
