// Loads a segmented mesh through an installed MORA and prints its counts.
#include <cstdio>
#include <memory>

#include "Segmentation.h"
#include "StandardOptions.h"

int main(int argc, char **argv)
{
  if (argc != 3) return 2;
  std::unique_ptr<R3Mesh> mesh(LoadSegmentedMesh(argv[1], argv[2]));
  if (!mesh) return 1;
  std::unique_ptr<Segmentation> segmentation(BuildSegmentation(mesh.get()));
  if (!segmentation) return 1;
  std::printf("MORA %s: %d faces, %d segments\n", MoraVersion(), mesh->faces.NEntries(),
              segmentation->segments.NEntries());
  return 0;
}
