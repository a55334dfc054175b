// A libFuzzer target for one mesh reader: every input is written to a file
// with the reader's extension and read through R3Mesh::LoadFile, then the
// same bytes are read again from a pipe, whose size the reader cannot tell
// (the path that allocates as records arrive). Built once per extension
// (MORA_FUZZ_EXTENSION).
//
// The pipe is an anonymous one, filled and closed for writing before it is
// read, and reached through a link with the reader's extension to its
// /proc/self/fd entry: opening that never waits for a writer, so the
// fuzzer's timer signal cannot interrupt a blocking open or read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <mora/R3Mesh.h>
#include <mora/Report.h>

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
  // Whatever the input, the mesh that was read must be consistent.
  if (!BrokenMeshInvariant(mesh).empty()) std::abort();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  const char *dir = std::getenv("TMPDIR");
  std::string base = std::string(dir && *dir ? dir : "/tmp") + "/mora-fuzz-" + std::to_string(getpid());
  path = base + MORA_FUZZ_EXTENSION;
  pipe_path = base + "-pipe" + MORA_FUZZ_EXTENSION;
  std::atexit([] {
    std::remove(path.c_str());
    std::remove(pipe_path.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  int from_file = Load(path);

  // Inputs longer than the pipe holds are read from the file only.
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  bool fits = true;
  for (size_t done = 0; done < size && fits;) {
    ssize_t n = write(fds[1], data + done, size - done);
    fits = n > 0;
    if (fits) done += static_cast<size_t>(n);
  }
  close(fds[1]);
  if (fits) {
    unlink(pipe_path.c_str());
    if (symlink(("/proc/self/fd/" + std::to_string(fds[0])).c_str(), pipe_path.c_str()) != 0) std::abort();
    int from_pipe = Load(pipe_path);
    // The same bytes give the same faces, whether or not the size is known.
    if (from_pipe != from_file) std::abort();
  }
  close(fds[0]);
  return 0;
}
