// regionTidy: carries the segmentation of a source mesh over to a target
// mesh by closest faces, splits every segment into its edge-connected pieces,
// numbers the segments densely 0 .. k-1 and writes the target's segment file
// (with -keepSegments: the carried ids, unsplit and unrenumbered). With
// -points the source is a set of labelled points instead: every face takes
// the majority label of the points whose closest face it is.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/FaceSearchTree.h>
#include <mora/MeshGraph.h>
#include <mora/OutputFile.h>
#include <mora/PointFiles.h>
#include <mora/Segmentation.h>
#include <mora/SegmentationTransfer.h>
#include <mora/SeparateParts.h>

#include "CommandLine.h"
#include "ConsoleReports.h"

using namespace mora;

namespace {

// The command line.
struct Options {
  const char *fnMeshIn = nullptr;   // source mesh
  const char *fnSegIn = nullptr;    // source segment file
  const char *fnSegOut = nullptr;   // segment file to write
  const char *fnMeshOut = nullptr;  // target mesh (read)
  bool verbose = false;
  // The carried ids are written as they are, for moving a ground truth onto
  // a remeshed model without changing its numbering.
  bool keepSegments = false;
  // Labelled points in place of the source mesh and its segment file: the
  // point file, and the segment file of its labels (else the PLY file's
  // vertex property "label").
  const char *fnPoints = nullptr;
  const char *fnLabels = nullptr;
};

const char *const usage_line = "Usage: regionTidy fnMeshIn fnSegIn fnSegOut fnMeshOut [options]\n";

// The options, or false when the program is to end (with status, after its
// message).
bool ParseArgs(int argc, char **argv, const ProgramInfo &info, Options &options, int &status)
{
  status = 0;
  // The words are placed once the whole line is read: with -points (which
  // may come anywhere) the two of them are fnSegOut and fnMeshOut.
  std::vector<const char *> words;
  // "-debug" and every other option word are accepted and do nothing.
  CommandLine line;
  line.Flag("-v", options.verbose)
      .Flag("-keepSegments", options.keepSegments)
      .Value("-points", [&options](const char *value) { options.fnPoints = value; })
      .Value("-labels", [&options](const char *value) { options.fnLabels = value; })
      .IgnoreUnknownOptions()
      .Positional([&words](const char *word) {
        if (words.size() == 4) return false;
        words.push_back(word);
        return true;
      });
  const CommandLine::Result result = line.Start(argc, argv, info, 2, usage_line);
  if (result.kind != CommandLine::Result::OK) {
    if (result.Refused()) status = 1;
    return false;
  }
  status = 1;
  if (options.fnLabels && !options.fnPoints) {
    std::fprintf(stderr, "-labels goes with -points: the labels of a point file\n");
    return false;
  }
  const char **positional[] = {&options.fnMeshIn, &options.fnSegIn, &options.fnSegOut, &options.fnMeshOut};
  const size_t first = options.fnPoints ? 2 : 0;
  if (words.size() > 4 - first) {
    std::fprintf(stderr, "Invalid program argument: %s", words[4 - first]);
    return false;
  }
  for (size_t k = 0; k < words.size(); k++) *positional[first + k] = words[k];
  if (words.size() < 4 - first) {
    std::fprintf(stderr, "missing input!\n");
    return false;
  }
  if (options.fnPoints && IsNpyPath(options.fnPoints) && !options.fnLabels) {
    std::fprintf(stderr, "The .npy file %s holds no labels: give their segment file with -labels\n", options.fnPoints);
    return false;
  }
  return true;
}

// One segment id per line in face order; false, after a message, when the
// file cannot be opened or written in full. A file that was opened but
// could not be completed (a full disk) leaves nothing behind.
bool WriteSegmentFile(const char *path, const std::vector<int> &ids)
{
  OutputFile out(path);
  if (!out.IsOpen()) {
    std::fprintf(stderr, "Cannot write segment file %s\n", path);
    return false;
  }
  for (int id : ids) {
    out.Integer(id);
    out.Char('\n');
  }
  if (out.Close()) return true;
  std::fprintf(stderr, "Cannot write segment file %s\n", path);
  // A device named as the file stays.
  if (out.Removed()) std::fprintf(stderr, "Removed the incomplete file %s\n", path);
  return false;
}

const ProgramInfo program_info = {
    "regionTidy",
    "Usage: regionTidy fnMeshIn fnSegIn fnSegOut fnMeshOut [options]\n"
    "       regionTidy -points fnPoints [-labels fnLabels] fnSegOut fnMeshOut [options]\n"
    "Carries the segmentation fnSegIn of the mesh fnMeshIn onto the mesh fnMeshOut\n"
    "(every face takes the segment of the source face closest to its centroid),\n"
    "splits every segment into its edge-connected pieces, numbers the pieces\n"
    "0 .. k-1 and writes fnSegOut, one id per line. fnMeshOut is read, not written.\n"
    "With -points the labels of points are carried instead: every face takes the\n"
    "label most of the points whose closest face it is carry (of equally many, the\n"
    "smallest), and a face that is no point's closest face the label of the point\n"
    "closest to its centroid; -v says how many faces those are.\n"
    "  -points fnPoints  labelled points: a .ply file (its vertices, with an integer\n"
    "                    vertex property label) or a .npy file of an N x 3 array\n"
    "  -labels fnLabels  the labels of the points, one per point as in a segment file\n"
    "                    (needed for .npy; for .ply in place of its label property)\n"
    "  -keepSegments     write the carried ids as they are: no splitting, no renumbering\n"
    "  -v                progress reports on standard output\n"
    "  -debug            accepted, no effect\n"
    "  -h, --help        print this help and exit\n"
    "  --version         print the version and exit\n"
    "Other words beginning with \"-\" are ignored.\n"
    "Exit status: 0 when fnSegOut is written; 1 for a missing or extra argument, a\n"
    "segment file that cannot be opened (fnSegIn, fnLabels), or a .npy file without\n"
    "-labels; 255 when a mesh or point file cannot be read (a PLY file that ends\n"
    "inside an element too), fnSegIn has too few ids, fnLabels more or fewer than\n"
    "the points, or fnSegOut cannot be written in full (one cut short is removed,\n"
    "but a device named as the file stays).\n"};

// The labels of the point file carried onto the target mesh, which is read
// into target: false, with status, when the program is to end (after the
// reports' messages).
bool TransferPoints(const Options &options, ConsoleReports &reports, std::unique_ptr<R3Mesh> &target,
                    std::vector<int> &ids, int &status)
{
  status = -1;
  PointSet set;
  if (!ReadPointFile(options.fnPoints, !options.fnLabels, set, reports)) {
    if (reports.Stopped()) status = reports.StopStatus();
    return false;
  }
  if (options.fnLabels) {
    bool unopened = false;
    if (!ReadPointLabels(options.fnLabels, options.fnPoints, set.points.size(), set.labels, reports, &unopened)) {
      if (unopened) status = 1;
      return false;
    }
  }
  if (options.verbose) {
    std::printf("Read %zu points from %s%s%s\n", set.points.size(), options.fnPoints, options.fnLabels ? " and " : "",
                options.fnLabels ? options.fnLabels : "");
    std::fflush(stdout);
  }
  target = LoadMesh(options.fnMeshOut, reports);
  if (reports.Stopped()) status = reports.StopStatus();
  if (!target || reports.Stopped()) return false;

  ElapsedTimer timer;
  const FaceSearchTree tree(target.get());
  const std::vector<int64_t> labels(set.labels.begin(), set.labels.end());
  PointLabelTransfer carried;
  if (!TransferPointLabels(tree, *target, set.points.data(), labels.data(), set.points.size(), carried, reports))
    return false;
  const int nfaces = target->faces.NEntries();
  if (options.verbose) {
    std::printf("Transfered labels of points ...\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::printf("  # Tree Nodes = %d\n", tree.NodeCount());
    std::printf("  # Faces without a point = %lld of %d (%.2f%%)\n", carried.unreachedFaces, nfaces,
                nfaces > 0 ? 100.0 * static_cast<double>(carried.unreachedFaces) / nfaces : 0.0);
    std::fflush(stdout);
  }
  // The labels came from ints.
  ids.assign(carried.faceLabel.begin(), carried.faceLabel.end());
  return true;
}

}  // namespace

int main(int argc, char **argv)
{
  Options options;
  int status = 0;
  if (!ParseArgs(argc, argv, program_info, options, status)) return status;
  ConsoleReports reports(options.verbose);

  std::vector<int> ids;
  std::unique_ptr<R3Mesh> target;
  if (options.fnPoints) {
    if (!TransferPoints(options, reports, target, ids, status)) return status;
  } else {
    bool unopened = false;
    std::unique_ptr<R3Mesh> source = LoadSegmentedMesh(options.fnMeshIn, options.fnSegIn, reports, &unopened);
    if (reports.Stopped()) return reports.StopStatus();
    if (unopened) return 1;  // the loader has said why
    if (!source) return -1;
    target = LoadMesh(options.fnMeshOut, reports);
    if (reports.Stopped()) return reports.StopStatus();
    if (!target) return -1;

    // Every target face takes the id of the source face closest to it.
    ElapsedTimer timer;
    const FaceSearchTree tree(source.get());
    const std::vector<int> closest = ClosestFaces(tree, *target);
    if (options.verbose) {
      std::printf("Transfered segmentation ...\n");
      std::printf("  Time = %.2f seconds\n", timer.Elapsed());
      std::printf("  # Tree Nodes = %d\n", tree.NodeCount());
      std::fflush(stdout);
    }
    std::vector<int> source_ids(source->faces.NEntries());
    for (int f = 0; f < source->faces.NEntries(); f++) source_ids[f] = source->faces.Kth(f)->segment;
    ids = TransferSegmentIds(closest, source_ids, reports);
  }

  if (!options.keepSegments) {
    // The carried ids grouped as a segment file of them would be, then every
    // segment split into its pieces and the pieces numbered 0 .. k-1.
    ElapsedTimer timer;
    const MeshGraph graph(*target, MeshGraph::FACE_AREAS | MeshGraph::FACE_NEIGHBOURS);
    const SegmentLabels carried = MakeSegmentLabels(graph.faceArea, ids);
    std::string report;
    if (options.verbose) AppendSegmentationReport(report, timer.Elapsed(), carried);
    ids = FaceIds(SeparateParts(graph, carried, options.verbose ? &report : nullptr));
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
  }
  // One id per face position of fnMeshOut, as segment files are read.
  if (!WriteSegmentFile(options.fnSegOut, IdsByFilePosition(*target, ids))) return -1;
  return 0;
}
