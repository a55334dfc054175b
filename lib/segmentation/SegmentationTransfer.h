// The transfer of a segmentation from one mesh to another by closest faces:
// every face of the target takes the segment of the source face closest to
// its centroid. And the transfer of labelled points onto a mesh: every face
// takes the label most of the points whose closest face it is carry.
#pragma once

#include <cstddef>
#include <cstdint>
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

// What carrying the labels of points onto the faces of a mesh gives.
struct PointLabelTransfer {
  // Per face: the label it takes.
  std::vector<int64_t> faceLabel;
  // Per face: 1 when it is the closest face of at least one point, else 0.
  std::vector<unsigned char> faceReached;
  // The faces that are no point's closest face.
  long long unreachedFaces = 0;
  // Points left out: coordinates that are not finite numbers; 1,000,000 or
  // more from every face (these still count for the faces no point reaches).
  long long notFinitePoints = 0, farPoints = 0;
};

// Carries one label per point onto the faces of the tree's mesh: a face
// takes the label that most of the points whose closest face it is carry
// (of equally many, the smallest label); a face that is no point's closest
// face takes the label of the point closest to its centroid (of equally
// close ones, the first). Points whose coordinates are not finite numbers
// are left out, and so are points 1,000,000 or more from every face for the
// first rule, each said in a warning. False, with a message, when no point
// is left. The queries run on all threads, each answering one point or one
// face, so the result does not depend on the thread count.
bool TransferPointLabels(const FaceSearchTree &tree, const R3Mesh &mesh, const R3Point *points, const int64_t *labels,
                         size_t npoints, PointLabelTransfer &result, ReportSink &reports);

}  // namespace mora
