#include <mora/SegmentationTransfer.h>

#include <algorithm>
#include <cmath>

#include <mora/Parallel.h>
#include <mora/PointSearchTree.h>
#include <mora/Report.h>

namespace mora {

namespace {

const double TRANSFER_MAX_DISTANCE = 1000000;
// Queries are handed out in chunks, so that a thread keeps its record of
// tested faces for many queries.
const int QUERY_CHUNK = 4096;

bool Finite(const R3Point &p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Runs work(i) for i in 0 .. n-1 on all threads, in chunks.
template <class Work>
void ParallelChunks(size_t n, const Work &work)
{
  const size_t chunk = QUERY_CHUNK;
  ParallelFor(static_cast<int>((n + chunk - 1) / chunk), [&](int c) {
    const size_t end = std::min(n, (static_cast<size_t>(c) + 1) * chunk);
    for (size_t i = static_cast<size_t>(c) * chunk; i < end; i++) work(i);
  });
}

}  // namespace

std::vector<int> ClosestFaces(const FaceSearchTree &source, const R3Mesh &target)
{
  std::vector<int> closest(target.faces.NEntries());
  ParallelChunks(closest.size(), [&](size_t i) {
    const int f = static_cast<int>(i);
    const R3MeshFace *face = source.FindClosest(target.FaceCentroid(target.faces.Kth(f)), 0, TRANSFER_MAX_DISTANCE).face;
    closest[i] = face ? face->id : -1;
  });
  return closest;
}

std::vector<int> TransferSegmentIds(const std::vector<int> &closest, const std::vector<int> &sourceIds,
                                    ReportSink &reports)
{
  std::vector<int> ids(closest.size());
  int far_faces = 0;
  for (size_t i = 0; i < closest.size(); i++) {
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

bool TransferPointLabels(const FaceSearchTree &tree, const R3Mesh &mesh, const R3Point *points, const int64_t *labels,
                         size_t npoints, PointLabelTransfer &result, ReportSink &reports)
{
  const size_t nfaces = static_cast<size_t>(mesh.faces.NEntries());
  result = PointLabelTransfer();

  // The closest face of every point: -1 for one left out.
  std::vector<int> closest(npoints);
  ParallelChunks(npoints, [&](size_t i) {
    closest[i] = -1;
    if (!Finite(points[i])) return;
    const R3MeshFace *face = tree.FindClosest(points[i], 0, TRANSFER_MAX_DISTANCE).face;
    if (face) closest[i] = face->id;
  });
  for (size_t i = 0; i < npoints; i++) {
    if (closest[i] >= 0) continue;
    if (Finite(points[i])) result.farPoints++;
    else result.notFinitePoints++;
  }
  if (result.notFinitePoints > 0)
    ReportWarning(reports, "%lld points have coordinates that are not finite numbers: they were left out",
                  result.notFinitePoints);
  if (result.notFinitePoints == static_cast<long long>(npoints)) {
    PrintMessage(reports, ReportStream::error, "No point with finite coordinates to carry a label from\n");
    return false;
  }
  if (result.farPoints > 0)
    ReportWarning(reports, "%lld points lie 1000000 or more from every face of the mesh: no face takes their labels "
                  "as its points' majority", result.farPoints);

  // The points of every face, in point order (a counting sort).
  std::vector<size_t> start(nfaces + 1, 0);
  for (size_t i = 0; i < npoints; i++)
    if (closest[i] >= 0) start[static_cast<size_t>(closest[i]) + 1]++;
  for (size_t f = 0; f < nfaces; f++) start[f + 1] += start[f];
  std::vector<size_t> byFace(start[nfaces]);
  {
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < npoints; i++)
      if (closest[i] >= 0) byFace[next[static_cast<size_t>(closest[i])]++] = i;
  }
  closest = std::vector<int>();

  // Each face's majority label, or the label of the point closest to its
  // centroid.
  result.faceLabel.assign(nfaces, 0);
  result.faceReached.assign(nfaces, 0);
  const PointSearchTree pointTree(points, npoints);
  ParallelFor(static_cast<int>((nfaces + QUERY_CHUNK - 1) / QUERY_CHUNK), [&](int c) {
    std::vector<int64_t> faceLabels;
    const size_t end = std::min(nfaces, (static_cast<size_t>(c) + 1) * QUERY_CHUNK);
    for (size_t f = static_cast<size_t>(c) * QUERY_CHUNK; f < end; f++) {
      if (start[f] == start[f + 1]) {
        const long long nearest = pointTree.Closest(mesh.FaceCentroid(mesh.faces.Kth(static_cast<int>(f))));
        result.faceLabel[f] = labels[nearest];
        continue;
      }
      result.faceReached[f] = 1;
      faceLabels.clear();
      for (size_t k = start[f]; k < start[f + 1]; k++) faceLabels.push_back(labels[byFace[k]]);
      std::sort(faceLabels.begin(), faceLabels.end());
      // The longest run of one label; the first (smallest) of equally long ones.
      int64_t best = faceLabels[0];
      size_t bestCount = 0;
      for (size_t k = 0; k < faceLabels.size();) {
        size_t run = k + 1;
        while (run < faceLabels.size() && faceLabels[run] == faceLabels[k]) run++;
        if (run - k > bestCount) {
          bestCount = run - k;
          best = faceLabels[k];
        }
        k = run;
      }
      result.faceLabel[f] = best;
    }
  });
  for (size_t f = 0; f < nfaces; f++) result.unreachedFaces += !result.faceReached[f];
  return true;
}

}  // namespace mora
