// N segmentations of one mesh held at the cost of one mesh: the mesh is read
// once, and each segmentation keeps only the segment of every face and the
// sizes of its segments. The measures and statistics that compare or
// describe the segmentations take the mesh and these records as parameters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <mora/Report.h>
#include <mora/Segmentation.h>

namespace mora {

struct SegmentationGroup {
  std::unique_ptr<R3Mesh> mesh;
  // The segment file paths, one per segmentation read (and the one that
  // failed, last, when loading stopped).
  std::vector<std::string> paths;
  std::vector<SegmentLabels> segmentations;

  enum Failure { NONE, UNREADABLE, UNOPENED, NO_SEGMENTATION };
  // UNREADABLE: the mesh or the last path's ids could not be read (the
  // reader has said why); UNOPENED: the last path could not be opened
  // ("Cannot read seg info from" it has been printed on standard output);
  // NO_SEGMENTATION: there was no memory to group the last path's faces.
  Failure failure = NONE;
};

// Reads the mesh file once, then for i = 0 .. count-1 the segment file
// dir/modelId_<i>.seg for it, each reported (with verbose reports) and
// grouped as LoadSegmentedMesh and BuildSegmentation report and group it,
// in order.
// Files are read on all threads (ThreadCount); the reports, messages and
// results are those of reading them one after another.
// beforeEach, when given, is called with modelId_<i> before file i is read.
// Loading stops at the first file that fails; nothing here ends the program.
SegmentationGroup LoadSegmentationGroup(const char *meshPath, const std::string &dir, const std::string &modelId,
                                        int count, ReportSink &reports,
                                        void (*beforeEach)(const std::string &name) = nullptr);

}  // namespace mora
