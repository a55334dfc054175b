// Closed loops of shortest paths between anchor vertices, drawn on a mesh to
// say where it is to be cut: the table of loops (cuts), one of them current,
// and the edits of the current loop. Consecutive anchors are joined by the
// shortest path along mesh edges and the last anchor back to the first.
//
// The path between two anchors depends only on the two vertices
// (PathBetween), not on which of them came first or on how the loop was
// edited: so a loop is the same barrier whether it was clicked anchor by
// anchor, replayed from a log or given whole (MakeCutRecord).
#pragma once

#include <memory>
#include <vector>

#include <mora/PtrArray.h>
#include <mora/R3Mesh.h>
#include <mora/ShortestPath.h>

namespace mora {

// The number of loops a table holds at most.
constexpr int MAX_CUTS = 128;

// One closed loop of anchors. With n >= 2 anchors there are n paths, path k
// joining anchor k and anchor (k + 1) mod n (running from the one to the
// other); with fewer there are none. Copies copy the paths.
struct CutRecord {
  CutRecord() = default;
  CutRecord(const CutRecord &other);
  CutRecord &operator=(const CutRecord &other);
  CutRecord(CutRecord &&) = default;
  CutRecord &operator=(CutRecord &&) = default;

  // Forgets the paths and the anchors.
  void Empty();

  PtrArray<R3MeshVertex> anchors;  // loop order, no vertex twice
  std::vector<std::unique_ptr<VertexPath>> paths;
};

// The loops: records 0 .. ncuts - 1 are in use (at least one, at most
// MAX_CUTS), currentCut is the one edits go to.
struct CutTable {
  CutRecord cuts[MAX_CUTS];
  int ncuts = 1;
  int currentCut = 0;

  CutRecord &CurrentCut() { return cuts[currentCut]; }
  const CutRecord &CurrentCut() const { return cuts[currentCut]; }
  // Whether any record in use has an anchor.
  bool HasAnchors() const;
};

// The records in use and which one is current: what an undo gives back.
struct CutTableCopy {
  std::vector<CutRecord> records;  // at least one
  int current = 0;
};
CutTableCopy CopyCutTable(const CutTable &table);
void RestoreCutTable(CutTable &table, const CutTableCopy &copy);

// What an edit of the current loop did.
enum class AnchorEdit {
  DONE,            // the anchor was added or removed
  NO_VERTEX,       // no vertex was given: nothing happens
  ALREADY_ANCHOR,  // the vertex is an anchor of the loop already
  NO_PATH,         // the vertex cannot be reached from the loop's one anchor
  NO_PLACE,        // no two neighbours of the loop both reach the vertex
  NOT_AN_ANCHOR,   // the vertex to remove is no anchor of the loop
  NO_BRIDGE,       // the anchors beside the one to remove cannot be joined
};

// The shortest path from one vertex to the other, running from `from` to
// `to`: always the one the search from the vertex of smaller id finds, so
// either order gives the same vertices (reversed) and the same length. Null
// when there is none (or the search's records could not be had: then
// search.OutOfMemory()).
std::unique_ptr<VertexPath> PathBetween(ShortestPathSearch &search, const R3Mesh &mesh, R3MeshVertex *from,
                                        R3MeshVertex *to);

// Adds the vertex to the current loop: the first anchor alone; the second
// with the path to the first and its reverse; any further one between the
// two neighbours i, i + 1 whose paths it lengthens the loop least by (the
// first such pair on equal lengths). outOfMemory, when given, tells that a
// search could not have its records.
AnchorEdit AddAnchor(CutTable &table, ShortestPathSearch &search, const R3Mesh &mesh, R3MeshVertex *vertex,
                     bool *outOfMemory = nullptr);
// Removes the vertex from the current loop; with three or more anchors its
// two neighbours are joined by a new path in the place of the two paths it
// had.
AnchorEdit RemoveAnchor(CutTable &table, ShortestPathSearch &search, const R3Mesh &mesh, R3MeshVertex *vertex,
                        bool *outOfMemory = nullptr);
// Empties every record in use; one record in use, the current one 0.
void ClearCuts(CutTable &table);
// The next record becomes current; past the last one a fresh record is put
// in use. False, and no change, when all MAX_CUTS are in use and the last
// is current.
bool NextCut(CutTable &table);
void PreviousCut(CutTable &table);

// The loop of the anchors (vertex ids of the mesh, in loop order) with the
// paths PathBetween joins them by; on a failure the position of the anchor
// at fault (an unknown or repeated vertex, or one with no path to the next
// anchor) is in failedAnchor and the record is empty.
enum class LoopFailure { NONE, UNKNOWN_VERTEX, REPEATED_VERTEX, NO_PATH };
LoopFailure MakeCutRecord(ShortestPathSearch &search, const R3Mesh &mesh, const std::vector<int> &anchors,
                          CutRecord &record, int &failedAnchor);

}  // namespace mora
