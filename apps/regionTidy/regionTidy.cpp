// regionTidy: carries the segmentation of a source mesh over to a target
// mesh by closest faces, splits every segment into its edge-connected pieces,
// numbers the segments densely 0 .. k-1 and writes the target's segment file
// (with -keepSegments: the carried ids, unsplit and unrenumbered).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ElapsedTimer.h"
#include "SegmentationTransfer.h"
#include "Segmentation.h"
#include "StandardOptions.h"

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

// The first face of the segment not yet placed in a piece, or null.
// Marks only go from 0 to 1, so the search resumes where the last one
// stopped: the same answer as a scan from the start, without rescanning
// the placed faces of a segment that falls into many pieces.
R3MeshFace *FirstUnvisitedFace(const Segment *segment, int &cursor)
{
  while (cursor < segment->faces.NEntries()) {
    R3MeshFace *face = segment->faces.Kth(cursor);
    if (face->mark == 0) return face;
    cursor++;
  }
  return nullptr;
}

// The edge-connected piece of the start face's segment that holds it, among
// the faces not yet placed; every face of the piece is marked placed.
void CollectPart(R3MeshFace *start, std::vector<R3MeshFace *> &piece, std::vector<R3MeshFace *> &stack)
{
  const int id = start->segment;
  piece.clear();
  stack.clear();
  stack.push_back(start);
  while (!stack.empty()) {
    R3MeshFace *face = stack.back();
    stack.pop_back();
    // A face can be pushed several times; it is placed when first popped.
    if (face->mark != 0) continue;
    piece.push_back(face);
    for (R3MeshEdge *edge : face->edge) {
      R3MeshFace *neighbour = (edge->face[0] == face) ? edge->face[1] : edge->face[0];
      if (neighbour && neighbour->segment == id) stack.push_back(neighbour);
    }
    face->mark = 1;
  }
}

void PrintSegmentTable(const Segmentation &segmentation, int nfaces)
{
  for (int i = 0; i < segmentation.segments.NEntries(); i++) {
    const Segment *segment = segmentation.segments.Kth(i);
    const int count = segment->faces.NEntries();
    const double area_percent = segmentation.area > 0 ? segment->area * 100 / segmentation.area : 0;
    std::printf("    %3d : %5d (%.2f%%) %g (%.2f%%)\n", i, count, count * 100.0 / nfaces, segment->area,
                area_percent);
  }
}

// Renumbers the segments in order of first appearance and gives every
// edge-connected piece but the first of a segment a new id; 2 when some
// segment was split, else 1.
int SeparateParts(R3Mesh *mesh)
{
  ElapsedTimer timer;
  std::unique_ptr<Segmentation> segmentation(BuildSegmentation(mesh));
  if (!segmentation) std::exit(-1);

  const int nsegments = segmentation->segments.NEntries();
  for (int i = 0; i < nsegments; i++) {
    const Segment *segment = segmentation->segments.Kth(i);
    for (int f = 0; f < segment->faces.NEntries(); f++) {
      R3MeshFace *face = segment->faces.Kth(f);
      face->segment = i;
      face->mark = 0;
    }
  }

  int next_id = nsegments;
  bool split = false;
  std::vector<R3MeshFace *> piece, stack;
  for (int i = 0; i < nsegments; i++) {
    const Segment *segment = segmentation->segments.Kth(i);
    const int n = segment->faces.NEntries();
    CollectPart(segment->faces.Kth(0), piece, stack);
    int placed = static_cast<int>(piece.size());
    int cursor = 0;
    while (placed < n) {
      split = true;
      R3MeshFace *start = FirstUnvisitedFace(segment, cursor);
      if (!start) break;
      CollectPart(start, piece, stack);
      for (R3MeshFace *face : piece) face->segment = next_id;
      next_id++;
      placed += static_cast<int>(piece.size());
    }
  }

  if (print_verbose) {
    const int nfaces = mesh->faces.NEntries();
    std::printf("Separate parts ...\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::printf("  # Segments old = %d\n", nsegments);
    PrintSegmentTable(*segmentation, nfaces);
    std::unique_ptr<Segmentation> separated(BuildSegmentation(mesh));
    if (!separated) std::exit(-1);
    std::printf("  # Segments new = %d\n", separated->segments.NEntries());
    PrintSegmentTable(*separated, nfaces);
    std::fflush(stdout);
  }
  return split ? 2 : 1;
}

// One segment id per line in face order; 0, after a message, when the file
// cannot be opened or written in full. A file that was opened but could not
// be completed (a full disk) is removed, so that no cut-short segment file
// stays behind.
int WriteSegmentFile(const R3Mesh *mesh)
{
  FILE *file = std::fopen(fnSegOut, "w");
  if (!file) {
    std::fprintf(stderr, "Cannot write segment file %s\n", fnSegOut);
    return 0;
  }
  bool ok = true;
  for (int i = 0; i < mesh->faces.NEntries() && ok; i++)
    ok = std::fprintf(file, "%d\n", mesh->faces.Kth(i)->segment) > 0;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "Cannot write segment file %s\n", fnSegOut);
    std::remove(fnSegOut);
    std::fprintf(stderr, "Removed the incomplete file %s\n", fnSegOut);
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

  std::unique_ptr<R3Mesh> source(LoadSegmentedMesh(fnMeshIn, fnSegIn));
  if (!source) std::exit(-1);
  std::unique_ptr<R3Mesh> target(LoadMesh(fnMeshOut));
  if (!target) std::exit(-1);

  TransferSegmentation(target.get(), source.get());
  if (!keep_segments) SeparateParts(target.get());
  if (!WriteSegmentFile(target.get())) std::exit(-1);
  return 0;
}
