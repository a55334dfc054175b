// Renumbering a segmentation densely and splitting its segments into their
// edge-connected pieces.
#include "SeparateParts.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/Segmentation.h>

namespace mora {

namespace {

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

}  // namespace

int SeparateParts(R3Mesh *mesh)
{
  ElapsedTimer timer;
  std::unique_ptr<Segmentation> segmentation(BuildSegmentation(mesh));
  if (!segmentation) return 0;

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
    if (!separated) return 0;
    std::printf("  # Segments new = %d\n", separated->segments.NEntries());
    PrintSegmentTable(*separated, nfaces);
    std::fflush(stdout);
  }
  return split ? 2 : 1;
}

}  // namespace mora
