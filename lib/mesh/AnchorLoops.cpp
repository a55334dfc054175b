/*
 * Edits closed loops on a mesh, where a cut is a ring of anchor vertices and paths[i] joins anchor
 * i to the next one, wrapping at the end. Adding or removing an anchor works on the current cut
 * and looks up the needed paths before changing it, so a failed search leaves the loop as it was.
 * With two or more anchors there are as many paths as anchors. The table can be copied and
 * restored as a whole, and a record can also be rebuilt from a list of vertex ids.
 */
#include <mora/AnchorLoops.h>

namespace mora {

CutRecord::CutRecord(const CutRecord &other) { *this = other; }

// Each path is cloned because a record owns its paths through unique pointers. The clone
// dereferences the entries, so paths must not hold null.
CutRecord &CutRecord::operator=(const CutRecord &other)
{
  // Without this check, clearing paths would destroy the source before it is read.
  if (this == &other) return *this;
  anchors = other.anchors;
  paths.clear();
  for (const std::unique_ptr<VertexPath> &path : other.paths) paths.push_back(std::make_unique<VertexPath>(*path));
  return *this;
}

void CutRecord::Empty()
{
  paths.clear();
  anchors.Empty();
}

bool CutTable::HasAnchors() const
{
  for (int k = 0; k < ncuts; k++)
    if (cuts[k].anchors.NEntries() > 0) return true;
  return false;
}

CutTableCopy CopyCutTable(const CutTable &table)
{
  CutTableCopy copy;
  // Only the first ncuts records are copied, each with its own paths, so later edits to the table
  // do not reach the copy.
  copy.records.assign(table.cuts, table.cuts + table.ncuts);
  copy.current = table.currentCut;
  return copy;
}

void RestoreCutTable(CutTable &table, const CutTableCopy &copy)
{
  // Emptying comes first, while ncuts is still the old count. Going from three cuts back to one
  // would otherwise leave paths in records 1 and 2. The copy must not hold more records than the
  // table has room for.
  for (int k = 0; k < table.ncuts; k++) table.cuts[k].Empty();
  table.ncuts = static_cast<int>(copy.records.size());
  for (int k = 0; k < table.ncuts; k++) table.cuts[k] = copy.records[static_cast<size_t>(k)];
  table.currentCut = copy.current;
}

// Searches with the higher id first whichever way the caller asks, so both directions follow the
// same route even when several are equally short. For ids 3 to 9 it searches 9, 3 and reverses the
// result; for 9 to 3 it uses that result directly. Returns null if an end is null or no path is
// found.
std::unique_ptr<VertexPath> PathBetween(ShortestPathSearch &search, const R3Mesh &mesh, R3MeshVertex *from,
                                        R3MeshVertex *to)
{
  if (!from || !to) return nullptr;
  // The search lists its path from its target back to its source.
  if (from->id < to->id) {
    std::unique_ptr<VertexPath> found = search.Find(mesh, to, from);
    return found ? ReversedPath(*found) : nullptr;
  }
  return search.Find(mesh, from, to);
}

namespace {

std::unique_ptr<VertexPath> FindPath(ShortestPathSearch &search, const R3Mesh &mesh, R3MeshVertex *from,
                                     R3MeshVertex *to, bool *outOfMemory)
{
  std::unique_ptr<VertexPath> path = PathBetween(search, mesh, from, to);
  // The flag is only raised here, never cleared, so one failure among several searches survives
  // until the edit returns.
  if (search.OutOfMemory() && outOfMemory) *outOfMemory = true;
  return path;
}

}  // namespace

AnchorEdit AddAnchor(CutTable &table, ShortestPathSearch &search, const R3Mesh &mesh, R3MeshVertex *vertex,
                     bool *outOfMemory)
{
  if (outOfMemory) *outOfMemory = false;
  if (!vertex) return AnchorEdit::NO_VERTEX;
  CutRecord &cut = table.CurrentCut();
  if (cut.anchors.Find(vertex) >= 0) return AnchorEdit::ALREADY_ANCHOR;

  const int n = cut.anchors.NEntries();
  if (n == 0) {
    cut.anchors.Insert(vertex);
    return AnchorEdit::DONE;
  }
  // A loop of two anchors goes out and back along one route, so a single search supplies both
  // paths.
  if (n == 1) {
    std::unique_ptr<VertexPath> path = FindPath(search, mesh, vertex, cut.anchors.Kth(0), outOfMemory);
    if (!path) return AnchorEdit::NO_PATH;
    std::unique_ptr<VertexPath> back = ReversedPath(*path);
    cut.paths.push_back(std::move(path));
    cut.paths.push_back(std::move(back));
    cut.anchors.Insert(vertex);
    return AnchorEdit::DONE;
  }

  // The new anchor goes between the neighbours i and i + 1 where it
  // lengthens the loop least; the first such pair wins ties. candidates[i]
  // runs from the new anchor to anchor i.
  std::vector<std::unique_ptr<VertexPath>> candidates(static_cast<size_t>(n));
  for (int i = 0; i < n; i++)
    candidates[static_cast<size_t>(i)] = FindPath(search, mesh, vertex, cut.anchors.Kth(i), outOfMemory);
  int best = -1;
  double bestCost = 0;
  for (int i = 0; i < n; i++) {
    const VertexPath *toI = candidates[static_cast<size_t>(i)].get();
    const VertexPath *toJ = candidates[static_cast<size_t>((i + 1) % n)].get();
    // A pair is usable only if both of its anchors can be reached from the new one.
    if (!toI || !toJ) continue;
    // This is the growth of the loop. With new paths of 4 and 5 replacing one of 6, the cost is 3.
    const double cost = toJ->length + toI->length - cut.paths[static_cast<size_t>(i)]->length;
    if (best < 0 || cost < bestCost) {
      best = i;
      bestCost = cost;
    }
  }
  if (best < 0) return AnchorEdit::NO_PLACE;

  const int j = (best + 1) % n;
  // The reversed candidates[best] runs from anchor best to the new anchor,
  // candidates[j] on to anchor j.
  const auto at = cut.paths.begin() + best;
  *at = std::move(candidates[static_cast<size_t>(j)]);
  // With at least two anchors j differs from best, so the move above has not emptied
  // candidates[best]. Inserting before the replaced entry puts the two halves in order.
  cut.paths.insert(at, ReversedPath(*candidates[static_cast<size_t>(best)]));
  // If best is the last anchor, this index equals n and the new anchor is appended.
  cut.anchors.InsertKth(vertex, best + 1);
  return AnchorEdit::DONE;
}

AnchorEdit RemoveAnchor(CutTable &table, ShortestPathSearch &search, const R3Mesh &mesh, R3MeshVertex *vertex,
                        bool *outOfMemory)
{
  if (outOfMemory) *outOfMemory = false;
  if (!vertex) return AnchorEdit::NO_VERTEX;
  CutRecord &cut = table.CurrentCut();
  const int i = cut.anchors.Find(vertex);
  if (i < 0) return AnchorEdit::NOT_AN_ANCHOR;
  const int n = cut.anchors.NEntries();
  // One remaining anchor has no loop, so both paths go. A lone anchor skips both branches and is
  // simply removed.
  if (n == 2) {
    cut.paths.clear();
  } else if (n >= 3) {
    // Adding n keeps the index non-negative: for i = 0 and n = 4, before is 3 and after is 1.
    const int before = (i + n - 1) % n, after = (i + 1) % n;
    std::unique_ptr<VertexPath> bridge =
        FindPath(search, mesh, cut.anchors.Kth(before), cut.anchors.Kth(after), outOfMemory);
    if (!bridge) return AnchorEdit::NO_BRIDGE;
    // paths[before] ends at anchor i and paths[i] leaves it.
    if (i == 0 || i == n - 1) {
      // The two paths at the ends of the list go; the bridge goes last.
      const int first = i == 0 ? 0 : n - 2;
      // The higher index is erased first so that the lower one stays valid. For n = 4 and i = 0,
      // paths 3 and 0 go, paths 1 and 2 move down, and the bridge becomes path 2, closing the
      // loop.
      cut.paths.erase(cut.paths.begin() + (i == 0 ? n - 1 : first + 1));
      cut.paths.erase(cut.paths.begin() + first);
      cut.paths.push_back(std::move(bridge));
    } else {
      // For n = 4 and i = 2, path 2 is erased and path 1 becomes the bridge from anchor 1 to the
      // old anchor 3.
      cut.paths.erase(cut.paths.begin() + i);
      cut.paths[static_cast<size_t>(i - 1)] = std::move(bridge);
    }
  }
  cut.anchors.RemoveKth(i);
  return AnchorEdit::DONE;
}

void ClearCuts(CutTable &table)
{
  for (int k = 0; k < table.ncuts; k++) table.cuts[k].Empty();
  // One empty cut remains rather than none, so currentCut still names a valid record.
  table.ncuts = 1;
  table.currentCut = 0;
}

// Steps to the following cut, or opens an empty one when already on the last. Returns false,
// changing nothing, only on the last cut of a full table.
bool NextCut(CutTable &table)
{
  if (table.currentCut < table.ncuts - 1) {
    table.currentCut++;
    return true;
  }
  if (table.ncuts == MAX_CUTS) return false;
  table.cuts[table.ncuts].Empty();
  table.ncuts++;
  table.currentCut = table.ncuts - 1;
  return true;
}

void PreviousCut(CutTable &table)
{
  if (table.currentCut > 0) table.currentCut--;
}

// Builds a loop in the given order, without looking for the cheapest places. On failure the record
// is left empty, and failedAnchor is a position in the list, not a vertex id.
LoopFailure MakeCutRecord(ShortestPathSearch &search, const R3Mesh &mesh, const std::vector<int> &anchors,
                          CutRecord &record, int &failedAnchor)
{
  record.Empty();
  failedAnchor = -1;
  const int n = static_cast<int>(anchors.size());
  for (int i = 0; i < n; i++) {
    const int id = anchors[static_cast<size_t>(i)];
    // The id is used as an index into the mesh's vertices, so it is checked before the lookup.
    if (id < 0 || id >= mesh.vertices.NEntries()) {
      failedAnchor = i;
      record.Empty();
      return LoopFailure::UNKNOWN_VERTEX;
    }
    R3MeshVertex *vertex = mesh.vertices.Kth(id);
    if (record.anchors.Find(vertex) >= 0) {
      failedAnchor = i;
      record.Empty();
      return LoopFailure::REPEATED_VERTEX;
    }
    record.anchors.Insert(vertex);
  }
  // An empty list gives an empty record and a single id gives an anchor without paths; both count
  // as success.
  if (n < 2) return LoopFailure::NONE;
  for (int i = 0; i < n; i++) {
    std::unique_ptr<VertexPath> path =
        PathBetween(search, mesh, record.anchors.Kth(i), record.anchors.Kth((i + 1) % n));
    if (!path) {
      // Names the start of the failing leg; for the last anchor that leg is the one closing the
      // loop back to anchor 0.
      failedAnchor = i;
      record.Empty();
      return LoopFailure::NO_PATH;
    }
    record.paths.push_back(std::move(path));
  }
  return LoopFailure::NONE;
}

}  // namespace mora
