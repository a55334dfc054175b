// Where two labellings of one mesh disagree: the segments of the two are
// paired one to one so that the paired segments share as much area as
// possible (MaximumWeightMatching on the areas the segments share), and a
// face disagrees when its segments in the two are not a pair.
#pragma once

#include <vector>

#include <mora/SegmentLabels.h>

namespace mora {

struct SegmentMatching {
  // Per segment position of the first labelling: the position of its
  // partner in the second, or -1 when it has none.
  std::vector<int> partner;
  // The area the partners share, over all pairs.
  double matchedArea = 0;
};

// The one-to-one pairing of the segments of a and b (labellings of the same
// faces) that maximises the area the paired segments share. Segments that
// share no face are never paired.
SegmentMatching MatchSegments(const std::vector<double> &faceArea, const SegmentLabels &a, const SegmentLabels &b);

// One byte per face: 1 where the face's segment in a is not paired with its
// segment in b.
std::vector<unsigned char> DisagreeingFaces(const SegmentLabels &a, const SegmentLabels &b,
                                            const SegmentMatching &matching);

// The area of the disagreeing faces (added in face order) over the area of
// all faces; 0 for a mesh without area.
double DisagreeingShare(const std::vector<double> &faceArea, const std::vector<unsigned char> &disagreeing);

}  // namespace mora
