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
#include <mora/StandardOptions.h>

#include "StatsCommon.h"

using namespace mora;

namespace {

bool Missing(const char *text) { return !text || text[0] == '\0'; }

}  // namespace

int mora::ParseStatsArgs(int argc, char **argv)
{
  if (argc < 2) {
    std::printf("Usage:regionStats fnMesh -id id -nFilesIn N -dirStat nameDirStat -dirIn nameDirIn [options]\n");
    return 0;
  }
  StatsOptions &options = stats_options;
  const struct {
    const char *word;
    bool StatsOptions::*flag;
  } flags[] = {
      {"-v", &StatsOptions::verbose},          {"-area", &StatsOptions::doArea},
      {"-numSegments", &StatsOptions::doSegmentCount}, {"-length", &StatsOptions::doLength},
      {"-angle", &StatsOptions::doAngle},
  };
  const struct {
    const char *word;
    const char *StatsOptions::*value;
  } values[] = {
      {"-curv", &StatsOptions::curvaturePath}, {"-convexity", &StatsOptions::hullDir},
      {"-dirIn", &StatsOptions::dirIn},        {"-dirStat", &StatsOptions::dirStat},
      {"-id", &StatsOptions::modelId},
  };

  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    if (word[0] != '-') {
      if (options.meshPath) {
        std::fprintf(stderr, "Invalid program argument: %s\n", word);
        return 0;
      }
      options.meshPath = word;
      continue;
    }
    // A value option as the last word has no value: it clears what an
    // earlier one gave, so the checks below name what is missing.
    const char *value = (i + 1 < argc) ? argv[i + 1] : nullptr;
    bool known = false;
    for (const auto &flag : flags) {
      if (std::strcmp(word, flag.word) == 0) {
        options.*flag.flag = true;
        known = true;
      }
    }
    for (const auto &option : values) {
      if (std::strcmp(word, option.word) == 0) {
        options.*option.value = value;
        known = true;
        i++;
      }
    }
    if (std::strcmp(word, "-nFilesIn") == 0) {
      options.fileCount = value ? LeadingInt(value) : 0;
      known = true;
      i++;
    }
    if (!known) {
      std::fprintf(stderr, "Invalid program argument: %s", word);
      return 0;
    }
    if (std::strcmp(word, "-curv") == 0) options.doCurvature = true;
    if (std::strcmp(word, "-convexity") == 0) options.doConvexity = true;
  }
  if (options.verbose) print_verbose = 1;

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
      return 0;
    }
  }
  return 1;
}

namespace {

const char *const value_options[] = {"-curv", "-convexity", "-dirIn", "-dirStat", "-id", "-nFilesIn", nullptr};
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
    "error and the others still run; 255 for a PLY file that ends inside an element.\n",
    value_options};

}  // namespace

int main(int argc, char **argv)
{
  AnswerStandardOptions(argc, argv, program_info);
  ElapsedTimer timer;
  if (!ParseStatsArgs(argc, argv)) return 1;
  const StatsOptions &options = stats_options;

  // The curvature numbers are read, where that is safe, while the mesh loads.
  CurvatureRead curvature_read;
  if (options.doCurvature) curvature_read = BeginCurvatureRead();

  // One mesh for the run; each segmentation keeps only its face labels.
  SegmentationGroup group = LoadSegmentationGroup(options.meshPath, options.dirIn, options.modelId, options.fileCount,
                                                  [](const std::string &name) {
                                                    std::printf("%s\n", name.c_str());
                                                    std::fflush(stdout);
                                                  });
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
  if (options.doArea) AreaStats(segmentations);
  PendingLengthStats length;
  if (options.doLength) length = BeginLengthStats(mesh, segmentations);
  // The curvature statistic is computed while the angle files are written,
  // when its input cannot be one of them; its files are written after them,
  // as in a run that does one statistic after the other.
  CutSplitFiles angle;
  if (options.doAngle) angle = BeginAngleStats(mesh, graph, segmentations);
  const bool curvature_meanwhile = options.doCurvature && curvature_read.ahead;
  PendingCurvatureStats curvature;
  auto begin_curvature = [&]() {
    curvature = BeginCurvatureStats(graph, segmentations, std::move(curvature_read.numbers));
  };
  if (curvature_meanwhile) begin_curvature();
  if (options.doAngle) EndAngleStats(angle);
  if (options.doCurvature) {
    if (!curvature_meanwhile) begin_curvature();
    EndCurvatureStats(curvature);
  }
  if (options.doConvexity) ConvexityStats(mesh, segmentations);
  if (options.doLength) EndLengthStats(length);
  if (options.doSegmentCount) SegmentCountStats(segmentations);

  std::printf("%s\n", std::string(69, '*').c_str());
  std::printf("Statistics for model %s is acquired!\n", options.modelId);
  std::printf("Total time = %g\n", timer.Elapsed());
  return 1;
}
