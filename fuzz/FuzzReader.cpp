// A libFuzzer target for one mesh reader: every input is written to a file
// with the reader's extension and read through R3Mesh::LoadFile. Built once
// per extension (MORA_FUZZ_EXTENSION).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "MeshInvariants.h"
#include "R3Mesh.h"
#include "Report.h"
#include "ply.h"

namespace {

std::string path;

// Where the program would end, the read fails instead, so that one run
// covers what comes after.
void KeepRunning(int) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  const char *dir = std::getenv("TMPDIR");
  path = std::string(dir && *dir ? dir : "/tmp") + "/mora-fuzz-" + std::to_string(getpid()) + MORA_FUZZ_EXTENSION;
  SetErrorStream(nullptr);
  ply_exit_handler = KeepRunning;
  std::atexit([] { std::remove(path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  R3Mesh mesh;
  mesh.LoadFile(path.c_str());
  // Whatever the input, the mesh that was read must be consistent.
  if (!BrokenMeshInvariant(mesh).empty()) std::abort();
  return 0;
}
