// A libFuzzer target for one mesh reader: every input is read through
// R3Mesh::LoadFile from a file with the reader's extension and through a
// pipe (FuzzInput.h). Built once per extension (MORA_FUZZ_EXTENSION).
#include <cstdint>
#include <cstdlib>
#include <string>

#include <mora/R3Mesh.h>
#include <mora/Report.h>

#include "FuzzInput.h"
#include "MeshInvariants.h"

using namespace mora;

namespace {

std::string path, pipe_path;

// Reads the path and checks the mesh; the reader's result. The reports are
// forgotten; where the programs would end, the read fails, so that one run
// covers what comes after.
int Load(const std::string &name)
{
  SilentReports reports;
  R3Mesh mesh;
  int result = mesh.LoadFile(name.c_str(), reports);
  // Whatever the input, the mesh that was read must be consistent, and a
  // mesh read well must know where each of its faces stands in the file.
  if (!BrokenMeshInvariant(mesh).empty()) std::abort();
  if (result > 0 && !mesh.facePositions.Describe(result)) std::abort();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::MakePaths(MORA_FUZZ_EXTENSION, path, pipe_path);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  fuzz::ReadFromFileAndPipe(data, size, path, pipe_path, Load);
  return 0;
}
