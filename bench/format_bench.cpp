// Times one load of a mesh file in its own process:
//   format_bench ours|openmesh FILE
// Prints "<seconds> <faces>". Tearing the mesh down is not timed.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include "ElapsedTimer.h"
#include "Segmentation.h"

int main(int argc, char **argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "Usage: format_bench ours|openmesh FILE\n");
    return 1;
  }
  std::string mode = argv[1];
  const char *path = argv[2];
  ElapsedTimer timer;
  long faces = 0;
  if (mode == "ours") {
    R3Mesh *mesh = LoadMesh(path);
    if (!mesh) return 1;
    faces = mesh->faces.NEntries();
  } else if (mode == "openmesh") {
    auto *mesh = new OpenMesh::TriMesh_ArrayKernelT<>;
    if (!OpenMesh::IO::read_mesh(*mesh, path)) return 1;
    faces = static_cast<long>(mesh->n_faces());
  } else {
    std::fprintf(stderr, "Usage: format_bench ours|openmesh FILE\n");
    return 1;
  }
  std::printf("%.6f %ld\n", timer.Elapsed(), faces);
  std::fflush(stdout);
  std::_Exit(0);
}
