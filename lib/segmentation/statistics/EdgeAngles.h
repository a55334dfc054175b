// The dihedral angles of a mesh's edges, and which of them lie on the cuts
// of a segmentation (the lines of ".angleOnCut" and ".angleNotOnCut").
#pragma once

#include <vector>

#include <mora/MeshGraph.h>
#include <mora/R3Mesh.h>
#include <mora/SegmentLabels.h>

namespace mora {

// The dihedral angle of an edge with two faces, in radians: pi on a flat
// surface, more where it bends outwards (a ridge on a surface whose normals
// point out), less where it bends inwards. The mesh is only read.
double DihedralAngle(const R3MeshEdge *edge);

// The class of every edge, in edge order: on a cut between two non-trivial
// segments, elsewhere, or without two faces and so without an angle. The
// graph has its EDGES.
enum : unsigned char { EDGE_NOT_ON_CUT = 0, EDGE_ON_CUT = 1, EDGE_WITHOUT_ANGLE = 2 };
std::vector<unsigned char> ClassifyEdges(const MeshGraph &mesh, const SegmentLabels &segmentation);

// The dihedral angles of the edges on the cuts and of the others, each in
// edge order.
struct CutAngles {
  std::vector<double> onCut, notOnCut;
};
CutAngles ComputeCutAngles(const R3Mesh &mesh, const MeshGraph &graph, const SegmentLabels &segmentation);

}  // namespace mora
