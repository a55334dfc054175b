// Loads a segmented mesh through an installed MORA and prints its counts.
#include <cstdio>
#include <memory>

#include <mora/Segmentation.h>
#include <mora/StandardOptions.h>

int main(int argc, char **argv)
{
  if (argc != 3) return 2;
  std::unique_ptr<mora::R3Mesh> mesh(mora::LoadSegmentedMesh(argv[1], argv[2]));
  if (!mesh) return 1;
  std::unique_ptr<mora::SegmentLabels> segmentation = mora::BuildSegmentation(*mesh);
  if (!segmentation) return 1;
  std::printf("MORA %s: %d faces, %d segments\n", mora::MoraVersion(), mesh->faces.NEntries(),
              segmentation->NSegments());
  return 0;
}
