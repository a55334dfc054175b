// Loads a segmented mesh through an installed MORA and prints its counts.
#include <cstdio>
#include <memory>

#include <mora/Segmentation.h>
#include <mora/Version.h>

int main(int argc, char **argv)
{
  if (argc != 3) return 2;
  // The library's reports are kept, and said here if the loading fails.
  mora::CapturedReports reports;
  std::unique_ptr<mora::R3Mesh> mesh = mora::LoadSegmentedMesh(argv[1], argv[2], reports);
  std::unique_ptr<mora::SegmentLabels> segmentation = mesh ? mora::BuildSegmentation(*mesh, reports) : nullptr;
  if (!segmentation) {
    std::fprintf(stderr, "%s\n", reports.Messages().c_str());
    return 1;
  }
  std::printf("MORA %s: %d faces, %d segments\n", mora::MoraVersion(), mesh->faces.NEntries(),
              segmentation->NSegments());
  return 0;
}
