#include "SegmentationTransfer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/FaceSearchTree.h>
#include <mora/Parallel.h>
#include <mora/Report.h>
#include <mora/Segmentation.h>

namespace mora {

namespace {

const double TRANSFER_MAX_DISTANCE = 1000000;

}  // namespace

int TransferSegmentation(R3Mesh *target, R3Mesh *source)
{
  ElapsedTimer timer;
  const FaceSearchTree tree(source);

  // Queries in chunks of faces, so that a thread keeps its record of tested
  // faces for many queries; the ids are set after all have been answered.
  const int nfaces = target->faces.NEntries();
  const int chunk = 4096;
  std::vector<const R3MeshFace *> closest(nfaces);
  ParallelFor((nfaces + chunk - 1) / chunk, [&](int c) {
    for (int i = c * chunk; i < std::min(nfaces, (c + 1) * chunk); i++)
      closest[i] = tree.FindClosest(target->FaceCentroid(target->faces.Kth(i)), 0, TRANSFER_MAX_DISTANCE).face;
  });
  int far_faces = 0;
  for (int i = 0; i < nfaces; i++) {
    R3MeshFace *face = target->faces.Kth(i);
    if (closest[i]) {
      face->segment = closest[i]->segment;
    } else {
      face->segment = -1;
      far_faces++;
    }
  }

  if (print_verbose) {
    std::printf("Transfered segmentation ...\n");
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::printf("  # Tree Nodes = %d\n", tree.NodeCount());
    std::fflush(stdout);
  }
  if (far_faces > 0)
    PrintMessage(stderr, "%d target faces lie 1000000 or more from every source face: they get segment id -1\n",
                 far_faces);
  return 1;
}

}  // namespace mora
