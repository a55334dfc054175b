// Writes n segment files model_0.seg ... of a mesh, each with about 20
// segments grown from random seed faces over shared edges (a breadth-first
// race from all seeds at once), seeded so that every run writes the same files.
//   make_segmentations <mesh> <directory> <model> <n>
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <mora/Segmentation.h>

#include "ConsoleReports.h"

using namespace mora;

namespace {

// The library's reports, printed as the programs print them.
ConsoleReports reports;

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 5) {
    std::fprintf(stderr, "Usage: make_segmentations mesh directory model n\n");
    return 1;
  }
  std::unique_ptr<R3Mesh> mesh = LoadMesh(argv[1], reports);
  if (!mesh) return 1;
  const int nfaces = mesh->faces.NEntries(), nsegs = std::atoi(argv[4]);
  for (int s = 0; s < nsegs; s++) {
    std::mt19937 random(1000 + s);
    std::vector<int> label(nfaces, -1);
    std::deque<int> frontier;
    for (int k = 0; k < 20; k++) {
      int f = static_cast<int>(random() % nfaces);
      if (label[f] >= 0) continue;
      label[f] = k;
      frontier.push_back(f);
    }
    while (!frontier.empty()) {
      // Taking a random end now and then keeps the borders from being
      // straight Voronoi lines.
      int f;
      if (random() % 4 == 0) {
        f = frontier.back();
        frontier.pop_back();
      } else {
        f = frontier.front();
        frontier.pop_front();
      }
      const R3MeshFace *face = mesh->faces.Kth(f);
      for (const R3MeshEdge *edge : face->edge) {
        for (const R3MeshFace *other : edge->face) {
          if (other && label[other->id] < 0) {
            label[other->id] = label[f];
            frontier.push_back(other->id);
          }
        }
      }
    }
    std::string path = std::string(argv[2]) + "/" + argv[3] + "_" + std::to_string(s) + ".seg";
    std::ofstream out(path);
    for (int id : label) out << id << "\n";
    if (!out) {
      std::fprintf(stderr, "Cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
