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
#include <mora/IncompleteOutput.h>
#include <mora/MeshGraph.h>
#include <mora/Segmentation.h>
#include <mora/SegmentationTransfer.h>
#include <mora/SeparateParts.h>
#include <mora/StandardOptions.h>

using namespace mora;

namespace {

const char *fnMeshIn = nullptr;   // source mesh
const char *fnSegIn = nullptr;    // source segment file
const char *fnSegOut = nullptr;   // segment file to write
const char *fnMeshOut = nullptr;  // target mesh (read)
// The carried ids are written as they are, for moving a ground truth onto a
// remeshed model without changing its numbering.
bool keep_segments = false;

bool ParseArgs(int argc, char **argv)
{
  if (argc == 1) {
    std::printf("Usage: regionTidy fnMeshIn fnSegIn fnSegOut fnMeshOut [options]\n");
    std::exit(0);
  }
  const char **positional[] = {&fnMeshIn, &fnSegIn, &fnSegOut, &fnMeshOut};
  int filled = 0;
  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    if (word[0] == '-') {
      // "-debug" and every other option word are accepted and do nothing.
      if (std::strcmp(word, "-v") == 0) print_verbose = 1;
      else if (std::strcmp(word, "-keepSegments") == 0) keep_segments = true;
    } else if (filled < 4) {
      *positional[filled++] = word;
    } else {
      std::fprintf(stderr, "Invalid program argument: %s", word);
      std::exit(1);
    }
  }
  if (filled < 4) {
    std::fprintf(stderr, "missing input!\n");
    return false;
  }
  return true;
}

// One segment id per line in face order; 0, after a message, when the file
// cannot be opened or written in full. A file that was opened but could not
// be completed (a full disk) is removed, so that no cut-short segment file
// stays behind.
int WriteSegmentFile(const std::vector<int> &ids)
{
  FILE *file = std::fopen(fnSegOut, "w");
  if (!file) {
    std::fprintf(stderr, "Cannot write segment file %s\n", fnSegOut);
    return 0;
  }
  bool ok = true;
  for (size_t i = 0; i < ids.size() && ok; i++) ok = std::fprintf(file, "%d\n", ids[i]) > 0;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "Cannot write segment file %s\n", fnSegOut);
    if (RemoveIncompleteOutput(fnSegOut)) std::fprintf(stderr, "Removed the incomplete file %s\n", fnSegOut);
  }
  return ok ? 1 : 0;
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
  AnswerStandardOptions(argc, argv, program_info);
  if (!ParseArgs(argc, argv)) std::exit(1);

  bool unopened = false;
  std::unique_ptr<R3Mesh> source(LoadSegmentedMesh(fnMeshIn, fnSegIn, &unopened));
  if (unopened) std::exit(1);  // the loader has said why
  if (!source) std::exit(-1);
  std::unique_ptr<R3Mesh> target(LoadMesh(fnMeshOut));
  if (!target) std::exit(-1);

  // Every target face takes the id of the source face closest to it.
  ElapsedTimer timer;
  std::vector<int> ids;
  {
    const FaceSearchTree tree(source.get());
    const std::vector<int> closest = ClosestFaces(tree, *target);
    if (print_verbose) {
      std::printf("Transfered segmentation ...\n");
      std::printf("  Time = %.2f seconds\n", timer.Elapsed());
      std::printf("  # Tree Nodes = %d\n", tree.NodeCount());
      std::fflush(stdout);
    }
    std::vector<int> source_ids(source->faces.NEntries());
    for (int f = 0; f < source->faces.NEntries(); f++) source_ids[f] = source->faces.Kth(f)->segment;
    ids = TransferSegmentIds(closest, source_ids);
  }

  if (!keep_segments) {
    // The carried ids grouped as a segment file of them would be, then every
    // segment split into its pieces and the pieces numbered 0 .. k-1.
    timer.Start();
    const MeshGraph graph(*target, MeshGraph::FACE_AREAS | MeshGraph::FACE_NEIGHBOURS);
    const SegmentLabels carried = MakeSegmentLabels(graph.faceArea, ids);
    std::string report;
    if (print_verbose) AppendSegmentationReport(report, timer.Elapsed(), carried);
    ids = FaceIds(SeparateParts(graph, carried, print_verbose ? &report : nullptr));
    std::fputs(report.c_str(), stdout);
    std::fflush(stdout);
  }
  if (!WriteSegmentFile(ids)) std::exit(-1);
  return 0;
}
