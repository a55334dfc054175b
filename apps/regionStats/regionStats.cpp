// regionStats: reads N segmentations of one mesh and writes statistics about
// them, one file per measured quantity.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/LeadingInt.h>

#include "CommandLine.h"
#include "ConsoleReports.h"
#include "StatsCommon.h"

using namespace mora;

namespace {

bool Missing(const char *text) { return !text || text[0] == '\0'; }

// The options, or false when the program is to end (with status, after its
// message).
bool ParseStatsArgs(int argc, char **argv, const ProgramInfo &info, StatsOptions &options, int &status)
{
  status = 1;
  // A value option as the last word has no value: it clears what an earlier
  // one gave, so the checks below name what is missing.
  auto set = [](const char *&setting) { return [&setting](const char *value) { setting = value; }; };
  const CommandLine::MissingValue none = CommandLine::MissingValue::NONE;
  CommandLine line;
  line.Flag("-v", options.verbose)
      .Flag("-area", options.doArea)
      .Flag("-numSegments", options.doSegmentCount)
      .Flag("-length", options.doLength)
      .Flag("-angle", options.doAngle)
      .Value("-curv",
             [&options](const char *value) {
               options.curvaturePath = value;
               options.doCurvature = true;
             },
             none)
      .Value("-convexity",
             [&options](const char *value) {
               options.hullDir = value;
               options.doConvexity = true;
             },
             none)
      .Value("-dirIn", set(options.dirIn), none)
      .Value("-dirStat", set(options.dirStat), none)
      .Value("-id", set(options.modelId), none)
      .Value("-nFilesIn", [&options](const char *value) { options.fileCount = value ? LeadingInt(value) : 0; }, none)
      .Positional([&options](const char *word) {
        if (options.meshPath) return false;
        options.meshPath = word;
        return true;
      });
  const CommandLine::Result result = line.Start(
      argc, argv, info, 2, "Usage:regionStats fnMesh -id id -nFilesIn N -dirStat nameDirStat -dirIn nameDirIn [options]\n");
  // A second mesh's message alone ends its line.
  if (result.kind == CommandLine::Result::EXTRA_WORD) std::fputs("\n", stderr);
  if (result.kind == CommandLine::Result::HELP || result.kind == CommandLine::Result::VERSION) status = 0;
  if (result.kind != CommandLine::Result::OK) return false;

  const struct {
    bool failed;
    const char *message;
  } checks[] = {
      {options.fileCount <= 0, "Not enough files to analyze!\n"},
      {options.doCurvature && !options.curvaturePath, "Please give curvature info!\n"},
      // An empty hull directory would be looked for in the file system's root.
      {options.doConvexity && Missing(options.hullDir), "Please give convexity hull info!\n"},
      {!options.meshPath, "Please give the mesh file!\n"},
      {!options.modelId, "Please give the model id (-id)!\n"},
      // An empty directory would put the files in the file system's root.
      {Missing(options.dirIn), "Please give the directory of the segment files (-dirIn)!\n"},
      {Missing(options.dirStat), "Please give the directory of the statistics files (-dirStat)!\n"},
  };
  for (const auto &check : checks) {
    if (check.failed) {
      std::fprintf(stderr, "%s", check.message);
      return false;
    }
  }
  return true;
}

}  // namespace

namespace {

const ProgramInfo program_info = {
    "regionStats",
    // The help's usage line has the space of the other programs'; the bare
    // usage line printed without arguments stays as scripts know it.
    "Usage: regionStats fnMesh -id id -nFilesIn N -dirStat nameDirStat -dirIn nameDirIn [options]\n"
    "Reads the segmentations nameDirIn/id_0.seg .. nameDirIn/id_<N-1>.seg of the mesh\n"
    "fnMesh and writes one statistics file per selected quantity into nameDirStat.\n"
    "Segments of fewer than 3 faces or under 0.01 % of the area are left out.\n"
    "  -id id           model id: names the segment files and the statistics files\n"
    "  -nFilesIn N      the number of segment files\n"
    "  -dirIn dir       the directory of the segment files\n"
    "  -dirStat dir     the directory the statistics files are written to\n"
    "  -area            id.area and id.areaRatio: segment areas\n"
    "  -numSegments     id.nseg: segment counts\n"
    "  -length          id.length and id.lengthRatio: lengths of the cuts between segments\n"
    "  -angle           id.angleOnCut and id.angleNotOnCut: dihedral angles on and off the cuts\n"
    "  -curv file       id.curvOnCut and id.curvNotOnCut: curvature on and off the cuts, six numbers per vertex in file\n"
    "  -convexity dir   id.convexity: convexity, compactness, hull area and volume per segment, from dir/id_<i>/ (made by regionHulls)\n"
    "  -v               progress reports on standard output\n"
    "  -h, --help       print this help and exit\n"
    "  --version        print the version and exit\n"
    "Exit status: 1, after a complete run as for a wrong or missing argument or a\n"
    "segmentation that cannot be read; a statistic that fails says why on standard\n"
    "error and the others still run; 255 for a PLY file that ends inside an element.\n"};

}  // namespace

int main(int argc, char **argv)
{
  ElapsedTimer timer;
  StatsOptions options;
  int status = 1;
  if (!ParseStatsArgs(argc, argv, program_info, options, status)) return status;
  ConsoleReports reports(options.verbose);

  // The curvature numbers are read, where that is safe, while the mesh loads.
  CurvatureRead curvature_read;
  if (options.doCurvature) curvature_read = BeginCurvatureRead(options);

  // One mesh for the run; each segmentation keeps only its face labels.
  SegmentationGroup group = LoadSegmentationGroup(options.meshPath, options.dirIn, options.modelId, options.fileCount,
                                                  reports, [](const std::string &name) {
                                                    std::printf("%s\n", name.c_str());
                                                    std::fflush(stdout);
                                                  });
  if (reports.Stopped()) return reports.StopStatus();
  // The loader has said why a segment file could not be opened.
  if (group.failure == SegmentationGroup::UNOPENED) return 1;
  if (group.failure != SegmentationGroup::NONE) {
    // The reader has said why, except for a mesh without faces.
    std::fprintf(stderr, "Cannot read mesh %s with segment file %s\n", options.meshPath, group.paths.back().c_str());
    return 1;
  }
  const R3Mesh &mesh = *group.mesh;
  // The edges' faces and ends, which the angle and curvature statistics
  // sort into on a cut and elsewhere for every segmentation.
  const MeshGraph graph(mesh, (options.doAngle || options.doCurvature) ? MeshGraph::EDGES : 0u);

  if (options.verbose) {
    std::printf("Spend %.2f seconds to read in all %2d segmentations\n", timer.Elapsed(), options.fileCount);
    std::printf("There are %d input files from directory %s:\n", options.fileCount, options.dirIn);
    std::printf("Stat files will be put in %s\n", options.dirStat);
    std::printf("Stat items: %s%s%s%s%s%s\n", options.doArea ? "area " : "", options.doAngle ? "angle " : "",
                options.doCurvature ? "curvature " : "", options.doConvexity ? "convexity " : "",
                options.doLength ? "length " : "", options.doSegmentCount ? "numSegments  " : "");
    std::fflush(stdout);
  }

  // A failed statistic has said why; the others still run.
  const std::vector<SegmentLabels> &segmentations = group.segmentations;
  // The cuts are traced, and the angle and curvature files written, while
  // the statistics after them are computed; each statistic still says what
  // it has to say, and writes its small files, in this order.
  if (options.doArea) AreaStats(options, segmentations);
  PendingLengthStats length;
  if (options.doLength) length = BeginLengthStats(options, mesh, segmentations);
  // The curvature statistic is computed while the angle files are written,
  // when its input cannot be one of them; its files are written after them,
  // as in a run that does one statistic after the other.
  CutSplitFiles angle;
  if (options.doAngle) angle = BeginAngleStats(options, mesh, graph, segmentations);
  const bool curvature_meanwhile = options.doCurvature && curvature_read.ahead;
  PendingCurvatureStats curvature;
  auto begin_curvature = [&]() {
    curvature = BeginCurvatureStats(graph, segmentations, std::move(curvature_read.numbers));
  };
  if (curvature_meanwhile) begin_curvature();
  if (options.doAngle) EndAngleStats(options, angle);
  if (options.doCurvature) {
    if (!curvature_meanwhile) begin_curvature();
    EndCurvatureStats(options, curvature);
  }
  if (options.doConvexity) ConvexityStats(options, mesh, segmentations, reports);
  if (options.doLength) EndLengthStats(options, length);
  if (options.doSegmentCount) SegmentCountStats(options, segmentations);

  std::printf("%s\n", std::string(69, '*').c_str());
  std::printf("Statistics for model %s is acquired!\n", options.modelId);
  std::printf("Total time = %g\n", timer.Elapsed());
  return 1;
}
