// A libFuzzer target for one point-file reader (regionTidy -points,
// mora.transfer_points): every input is read through ReadPointFile from a
// file with the reader's extension and through a pipe (FuzzInput.h), a PLY
// file with its labels and without. Built once per extension
// (MORA_FUZZ_EXTENSION: .npy or .ply).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <mora/PointFiles.h>
#include <mora/Report.h>

#include "FuzzInput.h"

using namespace mora;

namespace {

std::string path, pipe_path;

// What a read gave: its result, and the points' bytes (not-a-number
// coordinates compare as the bytes they are) and labels.
struct Read {
  bool ok = false;
  std::vector<unsigned char> points;
  std::vector<int> labels;
  bool operator==(const Read &other) const
  {
    return ok == other.ok && points == other.points && labels == other.labels;
  }
};

Read ReadAs(const std::string &name, bool wantLabels)
{
  SilentReports reports;
  PointSet set;
  Read read;
  read.ok = ReadPointFile(name.c_str(), wantLabels, set, reports);
  // A set that was read holds points, each with its label when asked for.
  if (read.ok && (set.points.empty() || set.labels.size() != (wantLabels ? set.points.size() : 0))) std::abort();
  if (read.ok) {
    read.points.resize(set.points.size() * sizeof(R3Point));
    std::memcpy(read.points.data(), set.points.data(), read.points.size());
    read.labels = set.labels;
  }
  return read;
}

Read WithoutLabels(const std::string &name) { return ReadAs(name, false); }
Read WithLabels(const std::string &name) { return ReadAs(name, true); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzz::MakePaths(MORA_FUZZ_EXTENSION, path, pipe_path);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  // A pipe is read once: each way of reading gets a file and a pipe of its
  // own. A .npy file holds no labels.
  fuzz::ReadFromFileAndPipe(data, size, path, pipe_path, WithoutLabels);
  if (std::strcmp(MORA_FUZZ_EXTENSION, ".ply") == 0) fuzz::ReadFromFileAndPipe(data, size, path, pipe_path, WithLabels);
  return 0;
}
