/*
 * Carries segment ids across meshes in two stages: a parallel search finds a source face id per
 * target face, then a serial lookup turns these into segment ids for grouping. The search needs no
 * segmentation, so one result can serve several segmentations of the same source mesh. Index i
 * means the target's i-th face throughout.
 */
#include <mora/SegmentationTransfer.h>

#include <algorithm>

#include <mora/Parallel.h>
#include <mora/Report.h>

namespace mora {

namespace {

// The message in TransferSegmentIds spells this distance out, so change both together.
const double TRANSFER_MAX_DISTANCE = 1000000;

}  // namespace

std::vector<int> ClosestFaces(const FaceSearchTree &source, const R3Mesh &target)
{
  // Queries in chunks of faces, so that a thread keeps its record of tested
  // faces for many queries.
  const int nfaces = target.faces.NEntries();
  const int chunk = 4096;
  std::vector<int> closest(nfaces);
  // Rounds up to cover a partial last chunk: 10000 faces give 3 chunks, the last taking 8192 to
  // 9999.
  ParallelFor((nfaces + chunk - 1) / chunk, [&](int c) {
    for (int i = c * chunk; i < std::min(nfaces, (c + 1) * chunk); i++) {
      const R3MeshFace *face = source.FindClosest(target.FaceCentroid(target.faces.Kth(i)), 0, TRANSFER_MAX_DISTANCE).face;
      closest[i] = face ? face->id : -1;
    }
  });
  return closest;
}

std::vector<int> TransferSegmentIds(const std::vector<int> &closest, const std::vector<int> &sourceIds,
                                    ReportSink &reports)
{
  std::vector<int> ids(closest.size());
  int far_faces = 0;
  for (size_t i = 0; i < closest.size(); i++) {
    // The face id is the index, so sourceIds must describe the mesh that was searched.
    ids[i] = closest[i] >= 0 ? sourceIds[closest[i]] : -1;
    far_faces += closest[i] < 0;
  }
  if (far_faces > 0)
    PrintMessage(reports, ReportStream::error, "%d target faces lie 1000000 or more from every source face: they get segment id -1\n",
                 far_faces);
  return ids;
}

SegmentLabels TransferSegmentation(const std::vector<int> &closest, const SegmentLabels &source,
                                   const std::vector<double> &targetFaceArea, ReportSink &reports)
{
  return MakeSegmentLabels(targetFaceArea, TransferSegmentIds(closest, FaceIds(source), reports));
}

}  // namespace mora
