// The OBJ reader: "v" lines make vertices, "f" lines triangles from their
// first three corners (with one warning per file when lines have more);
// every other record is ignored.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

namespace {

// A corner word such as 7, 7/3/2 or 7//2: the index before the first "/",
// counted from 1, or back from the latest vertex when negative.
R3MeshVertex *Corner(const FileVertices &vertices, std::string &word)
{
  size_t slash = word.find('/');
  if (slash != std::string::npos) word.resize(slash);
  // Read wide: an index too large for an int names no vertex.
  long long index = PrefixLong(word.c_str());
  if (index > 0) return vertices.At(index - 1);
  if (index < 0) return vertices.At(vertices.Count() + index);
  return nullptr;
}

}  // namespace

int ReadObjFile(R3Mesh &mesh, const char *path, ReportSink &reports)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    ReportError(reports, "Unable to open file %s", path);
    return 0;
  }
  LineReader reader(file, path, reports);
  FileVertices vertices;
  std::string keyword, words[3];
  char *line;
  int line_number = 0, triangles = 0, long_face_lines = 0;
  bool failed = false;
  while ((line = reader.Next())) {
    line_number++;
    const char *rest = NextWord(line, keyword);
    if (!rest || keyword[0] == '#') continue;
    if (keyword == "v") {
      double x, y, z;
      if (!ScanDouble(rest, x) || !ScanDouble(rest, y) || !ScanDouble(rest, z)) {
        failed = true;
      } else {
        vertices.Add(mesh.NewVertex(R3Point(x, y, z)));
      }
    } else if (keyword == "f") {
      R3MeshVertex *corners[3] = {nullptr, nullptr, nullptr};
      for (int i = 0; i < 3 && !failed; i++) {
        rest = NextWord(rest, words[i]);
        if (!rest || !(corners[i] = Corner(vertices, words[i]))) failed = true;
      }
      if (!failed && AddTriangle(mesh, corners[0], corners[1], corners[2])) triangles++;
      // A comment after the corners is no corner.
      if (!failed && NextWord(rest, words[0]) && words[0][0] != '#') long_face_lines++;
    }
    if (failed) {
      ReportError(reports, "Syntax error on line %d in file %s", line_number, path);
      break;
    }
  }
  std::fclose(file);
  if (failed || reader.Failed()) return 0;
  // Stored segment files count one face per such line, so the corners stay
  // ignored; the warning says that the mesh is not all of the file's.
  if (long_face_lines > 0) {
    errno = 0;
    ReportWarning(reports, "Face lines with more than three corners in file %s: %d; only the first triangle of each was read, "
                  "the other corners were ignored",
                  path, long_face_lines);
  }
  return triangles > 0 ? triangles : FaceCount(mesh, path, reports);
}

}  // namespace mora
