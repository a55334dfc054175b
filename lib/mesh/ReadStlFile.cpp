// The STL reader, ASCII form (the binary form is in ReadStlBinary.cpp).
// Every "vertex" line makes a vertex of its own, so facets share no
// vertices: the mesh is a set of separate triangles.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

namespace {

// What is left of input of unknown size after its first bytes were read:
// those bytes again, then the rest.
struct Replay {
  std::vector<char> head;
  size_t at = 0;
  FILE *rest;
};

ssize_t ReplayRead(void *cookie, char *to, size_t n)
{
  Replay *replay = static_cast<Replay *>(cookie);
  if (replay->at < replay->head.size()) {
    size_t take = std::min(n, replay->head.size() - replay->at);
    std::memcpy(to, replay->head.data() + replay->at, take);
    replay->at += take;
    return static_cast<ssize_t>(take);
  }
  size_t got = std::fread(to, 1, n, replay->rest);
  return std::ferror(replay->rest) ? -1 : static_cast<ssize_t>(got);
}

int ReplayClose(void *cookie)
{
  Replay *replay = static_cast<Replay *>(cookie);
  std::fclose(replay->rest);
  delete replay;
  return 0;
}

// The binary form is told by the file's size, which input of unknown size
// (a pipe) does not have. Such input is read as far as its header's facet
// count says a binary file ends (when that is within the bound on such
// input): if it ends exactly there, those bytes are read from a temporary
// file like any binary file; otherwise the bytes read and the rest of the
// input are read as text. Takes over the file; null after a message.
FILE *ReadableCopy(FILE *file, const char *path, ReportSink &reports)
{
  const long long header = 84, facet = 50;
  auto replay = std::make_unique<Replay>();
  std::vector<char> &head = replay->head;
  head.resize(header);
  head.resize(std::fread(head.data(), 1, head.size(), file));
  if (static_cast<long long>(head.size()) == header) {
    const unsigned char *count_bytes = reinterpret_cast<const unsigned char *>(head.data()) + 80;
    const long long count =
        count_bytes[0] | count_bytes[1] << 8 | count_bytes[2] << 16 | static_cast<long long>(count_bytes[3]) << 24;
    const long long binary_size = header + facet * count;
    std::vector<char> chunk(1 << 16);
    while (binary_size <= UnknownSizeInputLimit() && static_cast<long long>(head.size()) <= binary_size) {
      size_t want = static_cast<size_t>(std::min<long long>(static_cast<long long>(chunk.size()), binary_size + 1 - static_cast<long long>(head.size())));
      size_t got = std::fread(chunk.data(), 1, want, file);
      if (got == 0) break;
      head.insert(head.end(), chunk.data(), chunk.data() + got);
    }
    if (static_cast<long long>(head.size()) == binary_size) {
      std::fclose(file);
      FILE *copy = std::tmpfile();
      if (!copy || std::fwrite(head.data(), 1, head.size(), copy) != head.size() || std::fseek(copy, 0, SEEK_SET) != 0) {
        ReportError(reports, "Unable to read file %s", path);
        if (copy) std::fclose(copy);
        return nullptr;
      }
      return copy;
    }
  }
  replay->rest = file;
  FILE *text = fopencookie(replay.get(), "r", cookie_io_functions_t{ReplayRead, nullptr, nullptr, ReplayClose});
  if (!text) {
    std::fclose(file);
    ReportError(reports, "Unable to read file %s", path);
    return nullptr;
  }
  replay.release();
  return text;
}

}  // namespace

int ReadStlFile(R3Mesh &mesh, const char *path, ReportSink &reports)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    ReportError(reports, "Unable to open file %s", path);
    return 0;
  }
  if (FileSize(file) < 0) {
    if (!(file = ReadableCopy(file, path, reports))) return 0;
    errno = 0;  // telling the size of the copy is no failure
  }
  if (IsBinaryStl(file)) {
    int result = ReadBinaryStl(mesh, file, path, reports);
    std::fclose(file);
    return result;
  }
  LineReader reader(file, path, reports);
  std::vector<R3MeshVertex *> corners;
  std::string keyword;
  char *line;
  int line_number = 0;
  // A loop without "endloop" runs on into the next facet's corners, and the
  // corners after a loop's first triangle make no face: both are counted for
  // one warning.
  int unclosed_loops = 0, unused_corners = 0;
  bool runs_on = false;  // the current corner list began in an unclosed loop
  bool failed = false;
  while ((line = reader.Next())) {
    line_number++;
    const char *rest = NextWord(line, keyword);
    if (!rest) continue;
    if (keyword == "vertex") {
      double x, y, z;
      if (!ScanDouble(rest, x) || !ScanDouble(rest, y) || !ScanDouble(rest, z)) {
        ReportError(reports, "Error in vertex of STL file %s on line %d", path, line_number);
        failed = true;
        break;
      }
      corners.push_back(mesh.NewVertex(R3Point(x, y, z)));
    } else if (keyword == "endloop") {
      // Only the first triangle of the loop with three different corners.
      size_t used = 0;
      for (size_t k = 2; k < corners.size() && !used; k++)
        if (AddTriangle(mesh, corners[0], corners[k - 1], corners[k])) used = 3;
      if (runs_on) unused_corners += static_cast<int>(corners.size() - used);
      corners.clear();
      runs_on = false;
    } else if (keyword == "outer" && !corners.empty()) {
      unclosed_loops++;
      runs_on = true;
    }
  }
  // Binary data read as text gives no facets; say why the file is not read.
  const bool unreadable_binary =
      !failed && !reader.Failed() && mesh.faces.NEntries() == 0 && ReportUnreadableBinaryStl(file, path, reports);
  std::fclose(file);
  if (failed || reader.Failed() || unreadable_binary) return 0;
  if (!corners.empty()) {
    unclosed_loops++;
    unused_corners += static_cast<int>(corners.size());
  }
  errno = 0;  // the warning is about the file, not a system call
  if (unclosed_loops > 0)
    ReportWarning(reports, "STL file %s has %d loops without \"endloop\": %d of their vertices were dropped", path,
                  unclosed_loops, unused_corners);
  return FaceCount(mesh, path, reports);
}

}  // namespace mora
