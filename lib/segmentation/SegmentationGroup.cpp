#include <mora/SegmentationGroup.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <sys/stat.h>

#include <mora/ElapsedTimer.h>
#include <mora/JoinPath.h>
#include <mora/Parallel.h>
#include <mora/Report.h>

namespace mora {

namespace {

// One segment file read and grouped on a worker thread; reported later.
struct FileLoad {
  SegmentIdsRead read;
  bool outOfMemory = false;
  SegmentLabels labels;
  double readSeconds = 0, groupSeconds = 0;
};

}  // namespace

SegmentationGroup LoadSegmentationGroup(const char *meshPath, const std::string &dir, const std::string &modelId,
                                        int count, ReportSink &reports, void (*beforeEach)(const std::string &name))
{
  SegmentationGroup group;
  auto name_of = [&](int i) { return modelId + "_" + std::to_string(i); };
  if (count <= 0) return group;

  // The mesh is read once, after the first name is announced.
  if (beforeEach) beforeEach(name_of(0));
  ElapsedTimer mesh_timer;
  group.mesh = std::make_unique<R3Mesh>();
  if (!group.mesh->LoadFile(meshPath, reports)) {
    group.mesh.reset();
    group.paths.push_back(JoinPath(dir, name_of(0), ".seg"));
    group.failure = SegmentationGroup::UNREADABLE;
    return group;
  }
  const double mesh_seconds = mesh_timer.Elapsed();
  const int nfaces = group.mesh->faces.NEntries();
  const std::vector<double> face_area = FaceAreas(*group.mesh);

  // Files are read and grouped a batch at a time on all threads, then
  // reported in order; loading stops at the first that fails, as it would
  // reading one file after another (a file read ahead of a failing one is
  // never reported), and no more than a batch is read ahead.
  // Only regular files (or names without a file) are read ahead: opening a
  // pipe may wait for its writer, which a run that has already failed on
  // an earlier file must not do; such a file is read in its own turn, and
  // alone, since its writer may still make or change the files after it.
  const int batch = std::max(1, ThreadCount());
  for (int first = 0, n = 0; first < count; first += n) {
    n = std::min(batch, count - first);
    std::vector<std::string> paths(n);
    for (int k = 0; k < n; k++) {
      paths[k] = JoinPath(dir, name_of(first + k), ".seg");
      struct stat info;
      if (stat(paths[k].c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        n = std::max(k, 1);
        paths.resize(n);
        break;
      }
    }
    std::vector<FileLoad> loads(n);
    ParallelFor(n, [&](int k) {
      // Without the memory to hold a file's ids or labels, that file fails
      // the run as a segmentation that cannot be built. Reading and grouping
      // report nothing, and a failed allocation throws here instead of
      // ending the program with the fatal report.
      FatalReportsThrow allocation_failures_throw;
      try {
        ElapsedTimer timer;
        std::vector<int> ids;
        loads[k].read = ReadSegmentIdList(paths[k].c_str(), nfaces, ids);
        loads[k].readSeconds = timer.Elapsed();
        if (loads[k].read.status != SegmentIdsRead::OK) return;
        timer.Start();
        loads[k].labels = MakeSegmentLabels(face_area, ids);
        loads[k].groupSeconds = timer.Elapsed();
      } catch (const std::bad_alloc &) {
        loads[k].read = SegmentIdsRead();
        loads[k].outOfMemory = true;
      }
    });

    for (int k = 0; k < n; k++) {
      const int i = first + k;
      if (i > 0 && beforeEach) beforeEach(name_of(i));
      group.paths.push_back(paths[k]);
      const char *path = group.paths.back().c_str();
      if (!ReportSegmentIdsRead(loads[k].read, meshPath, path, nfaces, reports)) {
        group.failure = loads[k].read.status == SegmentIdsRead::CANNOT_OPEN ? SegmentationGroup::UNOPENED
                                                                              : SegmentationGroup::UNREADABLE;
        return group;
      }
      // The first file's report times the mesh read as well.
      if (reports.Verbose())
        ReportSegmentedMeshRead(meshPath, path, loads[k].readSeconds + (i == 0 ? mesh_seconds : 0), reports);
      if (loads[k].outOfMemory) {
        group.failure = SegmentationGroup::NO_SEGMENTATION;
        return group;
      }
      const SegmentLabels &labels = loads[k].labels;
      if (reports.Verbose()) {
        std::string report;
        AppendSegmentationReport(report, loads[k].groupSeconds, labels);
        reports.Message(ReportStream::output, report);
      }
      group.segmentations.push_back(std::move(loads[k].labels));
    }
  }
  return group;
}

}  // namespace mora
