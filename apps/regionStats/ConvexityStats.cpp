// The convexity statistic's file: convexity and compactness of the segments
// against prepared convex hulls.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <mora/Convexity.h>
#include <mora/JoinPath.h>
#include <mora/SegmentFilters.h>
#include <mora/Segmentation.h>

#include "StatsCommon.h"

namespace mora {

namespace {

// The values of one segment: area and volume are read from the prepared text file, the other two
// are computed later and stay 0 for a segment that is passed over.
struct HullRecord {
  double hullArea = 0;
  double hullVol = 0;
  double convexity = 0;
  double compactness = 0;
};

// Reads "k area volume" for every segment k in order; false on a record
// out of order or unreadable.
bool ReadAreaVolumes(std::ifstream &in, int nsegments, const char *model, int g, bool verbose,
                     std::vector<HullRecord> &records)
{
  // Drops old contents and sizes the list first, so that records[k] is valid for each segment read
  // below.
  records.assign(nsegments, HullRecord());
  for (int k = 0; k < nsegments; k++) {
    int index;
    // The index is compared before the numbers are read, so a skipped or repeated segment stops
    // the reading at once. For k = 2, a line starting with 3 gives false.
    if (!(in >> index) || index != k || !(in >> records[k].hullArea >> records[k].hullVol)) return false;
    if (verbose)
      std::printf("   semgentation %s_%d segment %d: hullArea = %4f, hullVol = %4f\n", model, g, k,
                  records[k].hullArea, records[k].hullVol);
  }
  return true;
}

}  // namespace

// For each segmentation, reads the hull areas and volumes, then loads the hull mesh of each
// segment worth measuring and computes its two measures. Returns 1 on success and 0 after a
// message. The output file is opened only after the last segmentation, so unreadable hull data
// ends the run before that file is touched.
int ConvexityStats(const StatsOptions &options, const R3Mesh &mesh, const std::vector<SegmentLabels> &segmentations,
                   ReportSink &reports)
{
  const bool verbose = options.verbose;
  const char *model = options.modelId;
  if (verbose) std::printf("Processing convexity/compactness info \n");

  // Collects across all segmentations; the file has one line per entry and nothing that tells
  // which segment it came from.
  std::vector<HullRecord> measured;
  for (size_t gi = 0; gi < segmentations.size(); gi++) {
    const int g = static_cast<int>(gi);
    const SegmentLabels &segmentation = segmentations[gi];
    const int nsegments = segmentation.NSegments();
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    // With model "m" and g = 0 the directory is m_0 under hullDir; it holds AreaVol.txt and the
    // hulls 0.off, 1.off and so on, numbered by segment position.
    const std::string directory = JoinPath(options.hullDir, std::string(model) + "_" + std::to_string(g));
    if (verbose) std::printf("  ConvHull info in %s\n", directory.c_str());

    std::ifstream area_volumes(JoinPath(directory, "AreaVol", ".txt"));
    if (!area_volumes) {
      std::fprintf(stderr, "  Cannot locate hull's area & volume info!\n");
      return 0;
    }
    std::vector<HullRecord> records;
    if (!ReadAreaVolumes(area_volumes, nsegments, model, g, verbose, records)) {
      std::fprintf(stderr, "  Mismatch of the segment's info!\n");
      return 0;
    }
    area_volumes.close();
    if (verbose) std::printf("  %d convexity info acquired for segmentation %s_%d\n", nsegments, model, g);

    // The model's mean radius is the same for every segment.
    double mean_radius = 0;
    // Computed when the first segment of a segmentation gets this far, so a segmentation with
    // nothing to measure does not pay for it.
    bool have_radius = false;
    for (int k = 0; k < nsegments; k++) {
      HullRecord &record = records[k];
      // Passed-over segments get no output line, and their hull meshes are not loaded, so those
      // files may be absent. AreaVol.txt still needs a record for them.
      if (trivial[k] || !HasUsableHull(record.hullArea, record.hullVol)) continue;
      record.compactness = Compactness(record.hullArea, record.hullVol);

      const std::string hull_path = JoinPath(directory, std::to_string(k), ".off");
      std::unique_ptr<R3Mesh> hull = LoadMesh(hull_path.c_str(), reports);
      if (!hull) {
        std::fprintf(stderr, "  Cannot read hull from%s\n", hull_path.c_str());
        return 0;
      }
      if (!have_radius) {
        mean_radius = mesh.MeanCentroidDistance();
        have_radius = true;
      }
      SegmentDepth depth;
      {
        // Built on the raw pointer of hull, so it must not outlive it; the block ends its life as
        // soon as the depth is known.
        HullTriangles triangles(hull.get());
        depth = SegmentConvexity(mesh, segmentation, k, mean_radius, triangles);
      }
      record.convexity = depth.convexity;
      // Misses are reported even without verbose but do not fail the run: the record is kept.
      if (depth.misses > 0)
        std::fprintf(stderr,
                     "  %d faces of segment %d of segmentation %s_%d meet no hull triangle: their depth counts as 0\n",
                     depth.misses, k, model, g);
      if (verbose)
        std::printf("  %s_%d segment %d: convexity = %4f, compactness = %4f\n", model, g, k, record.convexity,
                    record.compactness);
      measured.push_back(record);
    }
  }

  OutputFile out(StatPath(options, ".convexity"));
  // Each line holds convexity, compactness, hull area and hull volume, with spaces after the first
  // three and a line end after the fourth.
  for (const HullRecord &record : measured) {
    const double values[] = {record.convexity, record.compactness, record.hullArea, record.hullVol};
    for (int k = 0; k < 4; k++) {
      out.Number(values[k]);
      out.Char(k < 3 ? ' ' : '\n');
    }
  }
  // A file that did not open is caught first, and CloseReporting is then not called.
  if (!out.IsOpen() || !CloseReporting(out)) {
    std::fprintf(stderr, "Cannot dump convexity/compactness info\n");
    return 0;
  }
  if (verbose) {
    std::printf("Convexity/Compactness info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}

}  // namespace mora
