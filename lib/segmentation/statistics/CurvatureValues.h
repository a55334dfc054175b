// The curvature numbers of a mesh's vertices and which vertices lie on the
// cuts of a segmentation (the lines of ".curvOnCut" and ".curvNotOnCut").
#pragma once

#include <vector>

#include <mora/MeshGraph.h>
#include <mora/SegmentLabels.h>

namespace mora {

// How many numbers each vertex has in a curvature file.
constexpr int CURVATURE_NUMBERS_PER_VERTEX = 6;

// A curvature file: the numbers that stream input of doubles reads in turn,
// up to the first it cannot read; or, for input of unknown size that goes
// past UnknownSizeInputLimit, none.
struct CurvatureInput {
  bool opened = false;
  bool pastLimit = false;
  std::vector<double> numbers;
};
// The numbers of the file, read on all threads; they are the same for
// every thread count.
CurvatureInput ReadCurvatureFile(const char *path);

// One byte per vertex: 1 for an end of an edge on a cut between two
// non-trivial segments, else 0. The graph has its EDGES.
std::vector<unsigned char> MarkCutVertices(const MeshGraph &mesh, const SegmentLabels &segmentation);

}  // namespace mora
