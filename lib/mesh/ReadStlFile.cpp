// The STL reader, ASCII form (the binary form is in ReadStlBinary.cpp).
// Every "vertex" line makes a vertex of its own, so facets share no
// vertices: the mesh is a set of separate triangles.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MeshReaders.h"
#include "ReaderSupport.h"
#include "Report.h"
#include "TextScan.h"

int ReadStlFile(R3Mesh &mesh, const char *path)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    ReportError("Unable to open file %s", path);
    return 0;
  }
  if (IsBinaryStl(file)) {
    int result = ReadBinaryStl(mesh, file, path);
    std::fclose(file);
    return result;
  }
  LineReader reader(file, path);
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
        ReportError("Error in vertex of STL file %s on line %d", path, line_number);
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
      !failed && !reader.Failed() && mesh.faces.NEntries() == 0 && ReportUnreadableBinaryStl(file, path);
  std::fclose(file);
  if (failed || reader.Failed() || unreadable_binary) return 0;
  if (!corners.empty()) {
    unclosed_loops++;
    unused_corners += static_cast<int>(corners.size());
  }
  errno = 0;  // the warning is about the file, not a system call
  if (unclosed_loops > 0)
    ReportWarning("STL file %s has %d loops without \"endloop\": %d of their vertices were dropped", path,
                  unclosed_loops, unused_corners);
  return FaceCount(mesh, path);
}
