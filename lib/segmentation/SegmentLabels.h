// A segmentation of a mesh as data: the segment of every face, the faces of
// every segment, and each segment's id, face count and area. Every
// algorithm on segmentations takes and returns these records; a mesh holds
// none of them (a face's segment field is only where a file's ids arrive).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <mora/R3Mesh.h>

namespace mora {

// Segments are known by their position (index) in order of first appearance
// of their id in face order.
struct SegmentLabels {
  // The segment position of every face, in face order.
  std::vector<int> faceSegment;
  // Per segment: its id, its face count and its area (the face areas added
  // in face order).
  std::vector<int> segmentId;
  std::vector<int> segmentFaceCount;
  std::vector<double> segmentArea;
  // The faces of segment s in face order are segmentFaces[segmentStart[s]]
  // up to, not including, segmentFaces[segmentStart[s + 1]].
  std::vector<int> segmentFaces;
  std::vector<int> segmentStart;
  // The area of all faces.
  double area = 0;

  int NFaces() const { return static_cast<int>(faceSegment.size()); }
  int NSegments() const { return static_cast<int>(segmentId.size()); }
  // The id of face f's segment.
  int FaceId(int f) const { return segmentId[faceSegment[f]]; }
};

// Half the length of (p1 - p0) x (p2 - p0) of every face, in face order.
std::vector<double> FaceAreas(const R3Mesh &mesh);

// The labels from one segment id per face (faceIds) and the face areas:
// faces of one id in one segment, every distinct id (any int) a segment of
// its own, segments in order of first appearance of their ids, areas added
// in face order.
SegmentLabels MakeSegmentLabels(const std::vector<double> &faceArea, const std::vector<int> &faceIds);
// The same with the mesh's face areas (FaceAreas), the ids taken over: no
// copy of either is made.
SegmentLabels MakeSegmentLabels(const R3Mesh &mesh, std::vector<int> &&faceIds);

// The labels of any 64-bit values, one per face: faces of equal values in
// one segment, segments in order of first appearance, each segment's id its
// position (so labels that group the faces alike give the same labels,
// whatever their values), and values[s] the value of segment s.
SegmentLabels GroupFaceValues(const std::vector<double> &faceArea, const int64_t *faceValues, size_t nfaces,
                              std::vector<int64_t> &values);

// The id of every face's segment, in face order.
std::vector<int> FaceIds(const SegmentLabels &labels);

// The segments' rows of the verbose reports, "    %d : %d (%.2f%%) %g
// (%.2f%%)\n" (the index, face count and area with their shares of the
// mesh's) in the given widths of index and face count.
void AppendSegmentRows(std::string &text, const SegmentLabels &labels, int indexWidth = 0, int countWidth = 0);

// The verbose report of grouping the faces: "Created segmentation ...", the
// time, the area, the number of segments and a row for each.
void AppendSegmentationReport(std::string &text, double seconds, const SegmentLabels &labels);

}  // namespace mora
