/*
 * The steps of a pick chain by their results: ChooseSelectionHit gives a name, PickedFace turns it
 * into a face, and NearestCorner picks from that face. A miss passes along as 0 and then null.
 */
#include "VertexPick.h"

#include <climits>
#include <cstdio>

namespace mora {

bool PickPointInsideWindow(int x, int y, int width, int height)
{
  if (x < 0 || x >= width || y < 0 || y >= height) {
    std::printf("Pick point outside viewport\n");
    return false;
  }
  return true;
}

unsigned int ChooseSelectionHit(const unsigned int *buffer, int bufferSize, int nhits)
{
  unsigned int name = 0;
  unsigned int key = UINT_MAX;
  // Lets the first named hit in even when its minimum depth equals UINT_MAX, which is not below
  // the starting key.
  bool kept = false;
  int k = 0;
  for (int hit = 0; hit < nhits; hit++) {
    if (k + 3 > bufferSize) return 0;
    const unsigned int nnames = buffer[k], minDepth = buffer[k + 1], maxDepth = buffer[k + 2];
    // The check above keeps this difference from going negative, which the cast would turn into a
    // huge limit.
    if (nnames > static_cast<unsigned int>(bufferSize - k - 3)) return 0;
    // Halving each depth first keeps the sum within the unsigned range.
    if (nnames > 0 && (!kept || minDepth < key)) {
      kept = true;
      name = buffer[k + 3 + nnames - 1];
      // Depths 100 and 300 give 200: a later hit starting at 150 replaces this one, one at 250
      // does not.
      key = minDepth / 2 + maxDepth / 2;
    }
    k += 3 + static_cast<int>(nnames);
  }
  return name;
}

R3MeshFace *PickedFace(const R3Mesh &mesh, unsigned int name)
{
  if (name == 0 || name > static_cast<unsigned int>(mesh.faces.NEntries())) return nullptr;
  return mesh.faces.Kth(static_cast<int>(name - 1));
}

R3MeshVertex *NearestCorner(R3MeshFace *face, const R2Point corners[3], double x, double y)
{
  if (!face) return nullptr;
  const R2Point pointer(x, y);
  int best = 0;
  double bestDistance = R2Distance(corners[0], pointer);
  for (int k = 1; k < 3; k++) {
    const double distance = R2Distance(corners[k], pointer);
    if (distance < bestDistance) {
      best = k;
      bestDistance = distance;
    }
  }
  return face->vertex[best];
}

}  // namespace mora
