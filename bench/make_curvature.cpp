// Writes a curvature file for a mesh: six seeded random numbers per vertex,
// one vertex per line, the same file on every run.
//   make_curvature <mesh> <output>
#include <cstdio>
#include <memory>
#include <random>

#include <mora/Segmentation.h>

#include "ConsoleReports.h"

using namespace mora;

namespace {

// The library's reports, printed as the programs print them.
ConsoleReports reports;

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "Usage: make_curvature mesh output\n");
    return 1;
  }
  std::unique_ptr<R3Mesh> mesh = LoadMesh(argv[1], reports);
  if (!mesh) return 1;
  FILE *out = std::fopen(argv[2], "w");
  if (!out) return 1;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> number(-2, 2);
  for (int v = 0; v < mesh->vertices.NEntries(); v++)
    std::fprintf(out, "%.6g %.6g %.6g %.6g %.6g %.6g\n", number(random), number(random), number(random),
                 number(random), number(random), number(random));
  return std::fclose(out) == 0 ? 0 : 1;
}
