// Cutting a segment in two along the anchor loops of a cut table, and the
// changes of the labels that a cut, its undo and its redo make.
//
// The loops choose the segment: each occurrence of a path vertex counts, for
// each of its edges, the face in which the edge runs towards it, and the
// segment with most counts is cut. A segment may be made of several
// connected pieces (a label "legs" of four legs): only the piece the loops
// lie on (the one of that segment's faces with most counts; on equal counts
// the one with the earliest face) is cut, and every other piece keeps its
// segment. In that piece the path edges are barriers: its faces fall apart
// into parts, the part of largest area keeps the segment (on equal areas the
// part of the earliest face), and the other parts together form the new
// segment.
#pragma once

#include <vector>

#include <mora/AnchorLoops.h>
#include <mora/MeshGraph.h>
#include <mora/R3Mesh.h>
#include <mora/SegmentLabels.h>

namespace mora {

// Scratch marks of the faces and edges, kept from one cut to the next: a
// cut increases the stamp before each use, so marks of earlier cuts never
// match and no table is cleared or allocated per cut.
struct CutMarks {
  std::vector<int> faceMark, edgeMark;
  std::vector<int> facePiece;  // which piece a face lies in, while it is marked so
  int stamp = 1;
};

struct CutResult {
  enum Outcome {
    SPLIT,         // movedFaces form the new segment
    NO_SEGMENT,    // no path lies beside a face
    NO_COMPONENT,  // the piece's parts have no area
    NOT_SPLIT,     // the loops do not separate the piece
  };
  Outcome outcome = NO_SEGMENT;
  int segment = -1;    // the position of the segment the loops chose
  int pieceFaces = 0;  // the faces of the piece they lie on
  int keptFaces = 0;   // the faces of its part of largest area
  std::vector<int> movedFaces;  // SPLIT: the faces of the new segment, in face order
};

// The segment the paths of the table's records in use lie beside most (see
// above); -1 when no path lies beside a face.
int SegmentUnderPaths(const R3Mesh &mesh, const SegmentLabels &labels, const CutTable &table);

// Finds the cut the table's loops make in the labels (see above), changing
// nothing but the marks. The graph has FACE_AREAS and FACE_NEIGHBOURS; the
// paths' vertices are those of mesh, which the graph was made from.
CutResult FindCut(const R3Mesh &mesh, const MeshGraph &graph, const SegmentLabels &labels, const CutTable &table,
                  CutMarks &marks);

// The smallest id above every id of the labels (0 when they have none);
// false when that is past the largest int.
bool NextSegmentId(const SegmentLabels &labels, int &id);

// Moves the faces (in face order, all of segment parent) into a new last
// segment of the given id; both segments' face lists, counts and areas (the
// face areas added in face order) follow. Only the lists from the parent's
// on are touched, not every face.
void SplitOffSegment(SegmentLabels &labels, int parent, const std::vector<int> &faces, int id,
                     const std::vector<double> &faceArea);
// Moves every face of the last segment back into segment parent and drops
// the last segment; parentArea, the area parent had before the split, is
// its area again exactly.
void MergeLastSegment(SegmentLabels &labels, int parent, double parentArea);

}  // namespace mora
