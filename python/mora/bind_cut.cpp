// mora.cut(mesh, labels, anchor_loops): the labels after cutting along
// closed loops of anchor vertices, as cutPainter's c key cuts: the same
// paths between the anchors and the same cut, through the library.
#include "Binding.h"

#include <climits>

#include <mora/AnchorLoops.h>
#include <mora/Report.h>
#include <mora/SegmentCut.h>
#include <mora/ShortestPath.h>

namespace mora::python {

namespace {

// Checks the loops of vertex indices given from Python, joins the anchors of each by shortest
// paths, finds the faces the cut moves and relabels them in a copy of the labels. Cut first turns
// its arguments into C++ values, with AnchorLoopList supplying the loops, then does the graph work
// without the GIL and builds the returned array once it holds the GIL again. One search object
// serves the loops in turn, and one CutTable collects their records for a single call of FindCut.
std::vector<std::vector<int>> AnchorLoopList(const py::object &object, int nvertices)
{
  std::vector<std::vector<int>> loops;
  if (!py::isinstance<py::sequence>(object) || py::isinstance<py::str>(object) || py::isinstance<py::bytes>(object))
    throw py::type_error("anchor_loops must be a sequence of loops of vertex indices, not " + TypeName(object));
  for (const py::handle &loop : object.cast<py::sequence>()) {
    // Each loop, an empty one included, adds one entry, so k is also its position in the argument
    // and errors name the right loop.
    const size_t k = loops.size();
    const std::string name = "anchor_loops[" + std::to_string(k) + "]";
    // An empty list is an empty loop, whatever numpy makes of its type.
    if (py::isinstance<py::sequence>(loop) && py::len(loop) == 0) {
      loops.emplace_back();
      continue;
    }
    py::array_t<int64_t> ids = IntegerArray(loop, name, 1);
    loops.emplace_back();
    for (py::ssize_t i = 0; i < ids.shape(0); i++) {
      const int64_t id = ids.at(i);
      // The 64-bit value is checked before the cast: with a 32-bit int, 4294967296 would otherwise
      // narrow to 0 and pass for a vertex.
      if (id < 0 || id >= nvertices)
        throw InputFailure{name + "[" + std::to_string(i) + "] = " + std::to_string(id) + " is not a vertex of the mesh (0 to " +
                           std::to_string(nvertices - 1) + ")"};
      loops.back().push_back(static_cast<int>(id));
    }
  }
  // Cut uses the loop number as an index into table.cuts, so the count is bounded here; empty
  // loops count too.
  if (loops.size() > static_cast<size_t>(MAX_CUTS))
    throw InputFailure{"anchor_loops holds " + std::to_string(loops.size()) + " loops, more than the " +
                       std::to_string(MAX_CUTS) + " a cut takes"};
  return loops;
}

py::array_t<int64_t> Cut(const MeshArg &mesh_object, const ArrayArg &label_object, const py::object &loop_object)
{
  const MeshHandle m = MeshArgument(mesh_object, "mesh");
  py::array_t<int64_t> labels = LabelArray(label_object.object, *m, "labels");
  const R3Mesh &mesh = m->Records();
  const std::vector<std::vector<int>> loops = AnchorLoopList(loop_object, mesh.vertices.NEntries());
  // The moved faces are written into this copy, so faces outside the cut keep their labels as
  // given.
  std::vector<int64_t> result(labels.data(), labels.data() + labels.shape(0));
  {
    py::gil_scoped_release release;
    FatalReportsThrow fatal;
    const MeshGraph &graph = m->Graph();
    std::vector<int64_t> values;
    const SegmentLabels grouped = GroupLabels(labels, graph, &values);
    ShortestPathSearch search(graph);
    CutTable table;
    table.ncuts = std::max<int>(1, static_cast<int>(loops.size()));
    for (size_t k = 0; k < loops.size(); k++) {
      int failed = -1;
      const LoopFailure failure = MakeCutRecord(search, mesh, loops[k], table.cuts[k], failed);
      // Tested before the failure code, so that a search that ran out of memory is not reported as
      // a missing path.
      if (search.OutOfMemory()) throw std::bad_alloc();
      const std::string name = "anchor_loops[" + std::to_string(k) + "]";
      const std::vector<int> &loop = loops[k];
      if (failure == LoopFailure::REPEATED_VERTEX)
        throw InputFailure{name + " holds vertex " + std::to_string(loop[failed]) + " twice"};
      // The path from the last anchor leads back to the first, hence the modulo: in a loop of 4,
      // failed = 3 names loop[3] and loop[0].
      if (failure == LoopFailure::NO_PATH)
        throw InputFailure{"No path found: " + name + " has no path between vertices " + std::to_string(loop[failed]) +
                           " and " + std::to_string(loop[(failed + 1) % loop.size()])};
    }
    CutMarks marks;
    const CutResult cut = FindCut(mesh, graph, grouped, table, marks);
    if (cut.outcome == CutResult::NO_SEGMENT) throw InputFailure{"No segment selected: no loop has a path"};
    if (cut.outcome == CutResult::NO_COMPONENT) throw InputFailure{"No connected component found"};
    if (cut.outcome == CutResult::NOT_SPLIT) throw InputFailure{"Segment is not split by cut"};
    // The new segment takes the smallest label above every label in use.
    const int64_t highest = *std::max_element(values.begin(), values.end());
    // The maximum is over the whole mesh, not just the cut segment: labels 0, 3 and 7 give 8. At
    // INT64_MAX the addition below would overflow.
    if (highest == INT64_MAX) throw InputFailure{"No label is left above " + std::to_string(highest)};
    for (int f : cut.movedFaces) result[static_cast<size_t>(f)] = highest + 1;
  }
  return ToArray(result);
}

}  // namespace

MORA_BINDING(1, cut)
{
  module.def("cut", &Cut, py::arg("mesh"), py::arg("labels"), py::arg("anchor_loops"),
             "The labels after the cut cutPainter's c key makes along the anchor loops (each a sequence of vertex "
             "indices in loop order, consecutive anchors and the last and the first joined by shortest paths along "
             "the mesh's edges): of the segment the loops lie on, only the connected piece they lie on is cut; its "
             "part of largest area keeps the label and the rest takes the smallest label above every label in use. "
             "Raises ValueError when the loops cut nothing (\"Segment is not split by cut\").");
}

}  // namespace mora::python
