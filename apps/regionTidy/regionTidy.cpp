// regionTidy: carries the segmentation of a source mesh over to a target
// mesh by closest faces, splits every segment into its edge-connected pieces,
// numbers the segments densely 0 .. k-1 and writes the target's segment file
// (with -keepSegments: the carried ids, unsplit and unrenumbered).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/FaceSearchTree.h>
#include <mora/MeshGraph.h>
#include <mora/OutputFile.h>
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
};

// The options, or false when the program is to end (with status, after its
// message).
bool ParseArgs(int argc, char **argv, const ProgramInfo &info, Options &options, int &status)
{
  status = 0;
  const char **positional[] = {&options.fnMeshIn, &options.fnSegIn, &options.fnSegOut, &options.fnMeshOut};
  int filled = 0;
  // "-debug" and every other option word are accepted and do nothing.
  CommandLine line;
  line.Flag("-v", options.verbose)
      .Flag("-keepSegments", options.keepSegments)
      .IgnoreUnknownOptions()
      .Positional([&](const char *word) {
        if (filled == 4) return false;
        *positional[filled++] = word;
        return true;
      });
  const CommandLine::Result result =
      line.Start(argc, argv, info, 2, "Usage: regionTidy fnMeshIn fnSegIn fnSegOut fnMeshOut [options]\n");
  if (result.kind != CommandLine::Result::OK) {
    if (result.Refused()) status = 1;
    return false;
  }
  status = 1;
  if (filled < 4) {
    std::fprintf(stderr, "missing input!\n");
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
    "Carries the segmentation fnSegIn of the mesh fnMeshIn onto the mesh fnMeshOut\n"
    "(every face takes the segment of the source face closest to its centroid),\n"
    "splits every segment into its edge-connected pieces, numbers the pieces\n"
    "0 .. k-1 and writes fnSegOut, one id per line. fnMeshOut is read, not written.\n"
    "  -keepSegments   write the carried ids as they are: no splitting, no renumbering\n"
    "  -v              progress reports on standard output\n"
    "  -debug          accepted, no effect\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n"
    "Other words beginning with \"-\" are ignored.\n"
    "Exit status: 0 when fnSegOut is written; 1 for a missing or extra argument or a\n"
    "segment file that cannot be opened; 255 when a mesh cannot be read (a PLY file\n"
    "that ends inside an element too), fnSegIn has too few ids, or fnSegOut cannot be\n"
    "written in full (one cut short is removed).\n"};

}  // namespace

int main(int argc, char **argv)
{
  Options options;
  int status = 0;
  if (!ParseArgs(argc, argv, program_info, options, status)) return status;
  ConsoleReports reports(options.verbose);

  bool unopened = false;
  std::unique_ptr<R3Mesh> source = LoadSegmentedMesh(options.fnMeshIn, options.fnSegIn, reports, &unopened);
  if (reports.Stopped()) return reports.StopStatus();
  if (unopened) return 1;  // the loader has said why
  if (!source) return -1;
  std::unique_ptr<R3Mesh> target = LoadMesh(options.fnMeshOut, reports);
  if (reports.Stopped()) return reports.StopStatus();
  if (!target) return -1;

  // Every target face takes the id of the source face closest to it.
  ElapsedTimer timer;
  std::vector<int> ids;
  {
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
    timer.Start();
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
