// The state of the interactive cutting tool apart from the window: the mesh
// and its segmentation, the table of anchor loops (cuts), the marks and the
// stamp of the cutting flood fill, the shortest-path search and the debug
// switch; and loading the mesh and writing the segment file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <mora/MeshGraph.h>
#include <mora/PtrArray.h>
#include <mora/R3Mesh.h>
#include <mora/Report.h>
#include <mora/SegmentLabels.h>
#include <mora/ShortestPath.h>

#include "ConsoleReports.h"

namespace mora {

// The number of records in the cut table.
constexpr int MAX_CUTS = 128;

// One closed loop of anchors. With n >= 2 anchors there are n paths, path k
// joining anchor k and anchor (k + 1) mod n; with fewer there are none.
struct CutRecord {
  // Forgets the paths and the anchors.
  void Empty();

  PtrArray<R3MeshVertex> anchors;  // loop order, no vertex twice
  std::vector<std::unique_ptr<VertexPath>> paths;
};

struct CutPainterState {
  std::unique_ptr<R3Mesh> mesh;
  // The segments, numbered by position (each segment's id is its
  // position): the segment file the tool writes holds every face's.
  SegmentLabels segmentation;
  // For every segment, the position of the segment a cut made it from, or -1.
  std::vector<int> parents;
  std::string segmentPath;  // the segment file that SaveSegmentation writes
  bool debug = false;       // prints the diagnostics of the anchor and cut operations
  // Where the library's reports go (loading, saving): printed.
  ConsoleReports reports;

  CutRecord cuts[MAX_CUTS];
  int ncuts = 1;       // records in use, 1 .. MAX_CUTS
  int currentCut = 0;  // below ncuts

  // Increased before each use; a face or edge is marked when its mark
  // equals the stamp, so marks of earlier cuts never match.
  int stamp = 1;
  std::vector<int> faceMark, edgeMark;

  // For every segment a cut made, in order, the area its parent had before
  // the cut, so an undo restores the parent's area exactly.
  std::vector<double> parentAreas;

  CutRecord &CurrentCut() { return cuts[currentCut]; }
  // The graph of the mesh (face areas, vertex edges and face neighbours) and
  // the search over it, made on first use.
  const MeshGraph &Graph();
  ShortestPathSearch &Search();

private:
  std::unique_ptr<MeshGraph> graph;
  std::unique_ptr<ShortestPathSearch> search;
};

// Prints the message on stdout when the state's debug switch is on.
void PrintDebug(const CutPainterState &state, const char *message);

// LoadMesh and BuildSegmentation of the mesh file, the segments renumbered
// 0 .. k-1 by position. False when the mesh cannot be read or the
// segmentation cannot be built (the library has reported why).
bool LoadCutPainterMesh(CutPainterState &state, const char *meshPath);
// Makes the graph and the search's records, which the first search and the
// first cut would otherwise make themselves. The tool calls it once its
// first frame is shown, so that neither the first frame nor the first click
// waits for them.
void PrepareSearchAndCut(CutPainterState &state);

// Writes every face's segment position, one per line, to state.segmentPath.
// When the file cannot be written in full nothing of it is left (OutputFile),
// the warning "Unable to write segment file" goes to the reports and false
// is returned.
bool SaveSegmentation(CutPainterState &state);

}  // namespace mora
