#include <mora/SeparateParts.h>

#include <vector>

#include <mora/AppendFormat.h>
#include <mora/ElapsedTimer.h>

namespace mora {

namespace {

// The edge-connected piece of the start face's segment that holds it, among
// the faces not yet placed; every face of the piece is marked placed.
void CollectPart(const MeshGraph &mesh, const SegmentLabels &segmentation, int start, std::vector<unsigned char> &placed,
                 std::vector<int> &piece, std::vector<int> &stack)
{
  const int segment = segmentation.faceSegment[start];
  piece.clear();
  stack.clear();
  stack.push_back(start);
  while (!stack.empty()) {
    const int face = stack.back();
    stack.pop_back();
    // A face can be pushed several times; it is placed when first popped.
    if (placed[face]) continue;
    piece.push_back(face);
    for (int k = 0; k < 3; k++) {
      const int neighbour = mesh.across[3 * static_cast<size_t>(face) + k];
      if (neighbour >= 0 && segmentation.faceSegment[neighbour] == segment) stack.push_back(neighbour);
    }
    placed[face] = 1;
  }
}

}  // namespace

SegmentLabels SeparateParts(const MeshGraph &mesh, const SegmentLabels &segmentation, std::string *report)
{
  ElapsedTimer timer;
  const int nsegments = segmentation.NSegments();
  // Segments are numbered by position, in order of first appearance.
  std::vector<int> ids = segmentation.faceSegment;
  std::vector<unsigned char> placed(ids.size(), 0);
  int next_id = nsegments;
  std::vector<int> piece, stack;
  for (int i = 0; i < nsegments; i++) {
    const int begin = segmentation.segmentStart[i], end = segmentation.segmentStart[i + 1];
    CollectPart(mesh, segmentation, segmentation.segmentFaces[begin], placed, piece, stack);
    int nplaced = static_cast<int>(piece.size());
    // The first face not yet placed starts the next piece. Faces are only
    // ever placed, so the search resumes where the last one stopped.
    int cursor = begin;
    while (nplaced < end - begin) {
      while (cursor < end && placed[segmentation.segmentFaces[cursor]]) cursor++;
      if (cursor == end) break;
      CollectPart(mesh, segmentation, segmentation.segmentFaces[cursor], placed, piece, stack);
      for (int face : piece) ids[face] = next_id;
      next_id++;
      nplaced += static_cast<int>(piece.size());
    }
  }

  const double seconds = timer.Elapsed();
  timer.Start();
  SegmentLabels separated = MakeSegmentLabels(mesh.faceArea, ids);
  if (report) {
    AppendFormat(*report, "Separate parts ...\n");
    AppendFormat(*report, "  Time = %.2f seconds\n", seconds);
    AppendFormat(*report, "  # Segments old = %d\n", nsegments);
    AppendSegmentRows(*report, segmentation, 3, 5);
    AppendSegmentationReport(*report, timer.Elapsed(), separated);
    AppendFormat(*report, "  # Segments new = %d\n", separated.NSegments());
    AppendSegmentRows(*report, separated, 3, 5);
  }
  return separated;
}

}  // namespace mora
