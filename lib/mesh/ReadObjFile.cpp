// The OBJ reader: "v" lines make vertices, "f" lines triangles from their
// first three corners; every other record is ignored.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "MeshReaders.h"
#include "ReaderSupport.h"
#include "Report.h"
#include "TextScan.h"

namespace {

// A corner word such as 7, 7/3/2 or 7//2: the index before the first "/",
// counted from 1, or back from the latest vertex when negative.
R3MeshVertex *Corner(const FileVertices &vertices, char *word)
{
  char *slash = std::strchr(word, '/');
  if (slash) *slash = '\0';
  long long index = PrefixInt(word);
  if (index > 0) return vertices.At(index - 1);
  if (index < 0) return vertices.At(vertices.Count() + index);
  return nullptr;
}

}  // namespace

int ReadObjFile(R3Mesh &mesh, const char *path)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    ReportError("Unable to open file %s", path);
    return 0;
  }
  LineReader reader(file);
  FileVertices vertices;
  char line[1023], keyword[1023], words[3][1023];
  int line_number = 0, triangles = 0;
  bool failed = false;
  while (reader.Next(line, sizeof(line))) {
    line_number++;
    const char *rest = NextWord(line, keyword, sizeof(keyword));
    if (!rest || keyword[0] == '#') continue;
    if (std::strcmp(keyword, "v") == 0) {
      double x, y, z;
      if (!ScanDouble(rest, x) || !ScanDouble(rest, y) || !ScanDouble(rest, z)) {
        failed = true;
      } else {
        vertices.Add(mesh.NewVertex(R3Point(x, y, z)));
      }
    } else if (std::strcmp(keyword, "f") == 0) {
      R3MeshVertex *corners[3] = {nullptr, nullptr, nullptr};
      for (int i = 0; i < 3 && !failed; i++) {
        rest = NextWord(rest, words[i], sizeof(words[i]));
        if (!rest || !(corners[i] = Corner(vertices, words[i]))) failed = true;
      }
      if (!failed && AddTriangle(mesh, corners[0], corners[1], corners[2])) triangles++;
    }
    if (failed) {
      ReportError("Syntax error on line %d in file %s", line_number, path);
      break;
    }
  }
  std::fclose(file);
  return failed ? 0 : triangles;
}
