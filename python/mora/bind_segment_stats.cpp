// mora.segment_stats(mesh, labels): the values regionStats writes for one
// labeling.
#include "Binding.h"

#include <mora/Report.h>
#include <mora/SegmentStatistics.h>

namespace mora::python {

namespace {

// Computes the statistics of one labelling's segments and returns them as a dict of arrays. The
// labels are checked against the mesh with the GIL held, the graph, the grouping and the
// statistics are done without it, and the Python values are made at the end.
py::dict SegmentStats(const MeshHandle &m, const py::object &label_object)
{
  py::array_t<int64_t> labels = LabelArray(label_object, *m, "labels");
  // Declared outside the block so that the results outlive the release of the GIL.
  SegmentStatistics stats;
  {
    py::gil_scoped_release release;
    ReportCapture capture;
    const MeshGraph &graph = m->Graph();
    stats = ComputeSegmentStatistics(m->Records(), graph, GroupLabels(labels, graph));
  }
  // Arrays and tuples are Python objects, so the dict is filled only after the GIL is back.
  py::dict d;
  d["area"] = ToArray(stats.areas.shares);
  d["areaRatio"] = ToArray(stats.areas.ratios);
  d["nseg"] = py::make_tuple(stats.counts.segments, stats.counts.nonTrivial);
  d["length"] = ToArray(stats.lengths);
  d["lengthRatio"] = ToArray(stats.lengthRatios);
  d["angleOnCut"] = ToArray(stats.angles.onCut);
  d["angleNotOnCut"] = ToArray(stats.angles.notOnCut);
  return d;
}

}  // namespace

MORA_BINDING(1, segment_stats)
{
  module.def("segment_stats", &SegmentStats, py::arg("mesh").none(false), py::arg("labels"),
             "The values regionStats writes for one labeling, keyed by its file extensions: area, areaRatio, "
             "nseg (segments, non-trivial segments), length, lengthRatio, angleOnCut, angleNotOnCut.");
}

}  // namespace mora::python
