// The state of the interactive cutting tool apart from the window: the mesh
// and its segmentation, the table of anchor loops (cuts), the stamp of the
// cutting flood fill, the search records of the shortest paths and the debug
// switch; and loading the mesh and writing the segment file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <mora/PtrArray.h>
#include <mora/R3Mesh.h>
#include <mora/Segmentation.h>

#include "CutGraph.h"
#include "ShortestPath.h"

namespace mora {

// The number of records in the cut table.
constexpr int MAX_CUTS = 128;

// One closed loop of anchors. With n >= 2 anchors there are n paths, path k
// joining anchor k and anchor (k + 1) mod n; with fewer there are none.
struct CutRecord {
  CutRecord() = default;
  CutRecord(const CutRecord &) = delete;
  CutRecord &operator=(const CutRecord &) = delete;
  ~CutRecord() { Empty(); }

  // Frees the paths and forgets the anchors.
  void Empty();

  PtrArray<R3MeshVertex> anchors;  // loop order, no vertex twice
  PtrArray<VertexPath> paths;      // owned
};

struct CutPainterState {
  // Declared before the segmentation, so the segmentation goes first.
  std::unique_ptr<R3Mesh> mesh;
  std::unique_ptr<Segmentation> segmentation;
  std::string segmentPath;  // the segment file that SaveSegmentation writes
  bool debug = false;       // prints the diagnostics of the anchor and cut operations

  CutRecord cuts[MAX_CUTS];
  int ncuts = 1;       // records in use, 1 .. MAX_CUTS
  int currentCut = 0;  // below ncuts

  // Increased before each use; a face or edge is marked when its mark in
  // cutGraph equals the stamp, so marks of earlier cuts never match.
  int stamp = 1;
  // The faces and edges as the cut walks them, with their marks.
  CutGraph cutGraph;

  ShortestPathSearch search;

  // For every segment a cut made, in order, the area its parent had before
  // the cut, so an undo restores the parent's area exactly.
  std::vector<double> parentAreas;

  CutRecord &CurrentCut() { return cuts[currentCut]; }
};

// Prints the message on stdout when the state's debug switch is on.
void PrintDebug(const CutPainterState &state, const char *message);

// LoadMesh and BuildSegmentation of the mesh file, then RenumberSegments.
// False when the mesh cannot be read or the segmentation cannot be built
// (the library has reported why).
bool LoadCutPainterMesh(CutPainterState &state, const char *meshPath);
// Makes the shortest-path search's and the cut's copies of the mesh, which
// the first search and the first cut would otherwise make themselves. The
// tool calls it once its first frame is shown, so that neither the first
// frame nor the first click waits for them.
void PrepareSearchAndCut(CutPainterState &state);

// Sets every face's segment to the index of its segment (0 .. k-1 in order
// of first appearance), so segment values always name segment positions.
void RenumberSegments(Segmentation &segmentation);

// Writes every face's segment, one per line, to state.segmentPath. When the
// file cannot be written a warning goes to stderr and false is returned.
bool SaveSegmentation(const CutPainterState &state);

}  // namespace mora
