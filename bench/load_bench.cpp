// Times one way of loading a mesh file, in its own process so that peak
// memory can be read:  load_bench ours|mesh|openmesh|floor FILE
// ours: LoadMesh + BuildSegmentation; mesh: LoadMesh alone; openmesh:
// OpenMesh's read_mesh into a TriMesh; floor: reading the file and
// converting every number on it. Tearing down is not timed.
// Prints "<seconds> <faces> <peak resident bytes> <user seconds> <system seconds>".
#include <sys/resource.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <mora/ElapsedTimer.h>
#include <mora/Segmentation.h>

#include "ConsoleReports.h"

using namespace mora;

namespace {

// The library's reports, printed as the programs print them.
ConsoleReports reports;

}  // namespace

namespace {

void Report(double seconds, long faces)
{
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  auto to_seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec * 1e-6; };
  std::printf("%.6f %ld %ld %.6f %.6f\n", seconds, faces, usage.ru_maxrss * 1024L, to_seconds(usage.ru_utime),
              to_seconds(usage.ru_stime));
  std::fflush(stdout);
}

// The floor: read the whole file and convert every number on it.
long FloorLoad(const char *path)
{
  FILE *file = std::fopen(path, "rb");
  if (!file) return -1;
  std::vector<char> text;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.insert(text.end(), buffer, buffer + n);
  std::fclose(file);
  text.push_back('\0');
  const char *p = text.data(), *end = text.data() + text.size() - 1;
  double sum = 0;
  long numbers = 0;
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r')) p++;
    if (p >= end) break;
    double value;
    auto result = std::from_chars(p, end, value);
    if (result.ec == std::errc()) {
      sum += value;
      numbers++;
      p = result.ptr;
    } else {
      while (p < end && *p != ' ' && *p != '\n') p++;  // a word such as "OFF"
    }
  }
  return sum == 12345.678 ? 0 : numbers;  // keep the sum alive
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "Usage: load_bench ours|mesh|openmesh|floor FILE\n");
    return 1;
  }
  std::string mode = argv[1];
  const char *path = argv[2];
  ElapsedTimer timer;
  long faces = 0;
  if (mode == "ours") {
    std::unique_ptr<R3Mesh> mesh = LoadMesh(path, reports);
    if (!mesh) return 1;
    std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh, reports);
    faces = mesh->faces.NEntries();
    Report(timer.Elapsed(), faces);
    std::_Exit(segmentation ? 0 : 1);  // tearing down is not part of loading
  } else if (mode == "mesh") {
    std::unique_ptr<R3Mesh> mesh = LoadMesh(path, reports);
    if (!mesh) return 1;
    faces = mesh->faces.NEntries();
  } else if (mode == "openmesh") {
    OpenMesh::TriMesh_ArrayKernelT<> mesh;
    if (!OpenMesh::IO::read_mesh(mesh, path)) return 1;
    faces = static_cast<long>(mesh.n_faces());
  } else if (mode == "floor") {
    faces = FloorLoad(path);
    if (faces < 0) return 1;
  } else {
    return 1;
  }
  Report(timer.Elapsed(), faces);
  std::_Exit(0);
}
