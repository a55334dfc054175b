// The STL reader, ASCII form (the binary form is in ReadStlBinary.cpp).
// Every "vertex" line makes a vertex of its own, so facets share no
// vertices: the mesh is a set of separate triangles.
#include <cstdio>
#include <cstring>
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
  LineReader reader(file);
  std::vector<R3MeshVertex *> corners;
  char line[1024], keyword[1024];
  int line_number = 0;
  bool failed = false;
  while (reader.Next(line, sizeof(line))) {
    line_number++;
    const char *rest = NextWord(line, keyword, sizeof(keyword));
    if (!rest) continue;
    if (std::strcmp(keyword, "vertex") == 0) {
      double x, y, z;
      if (!ScanDouble(rest, x) || !ScanDouble(rest, y) || !ScanDouble(rest, z)) {
        ReportError("Error in vertex of STL file %s on line %d", path, line_number);
        failed = true;
        break;
      }
      corners.push_back(mesh.NewVertex(R3Point(x, y, z)));
    } else if (std::strcmp(keyword, "endloop") == 0) {
      // Only the first triangle of the loop with three different corners.
      for (size_t k = 2; k < corners.size(); k++)
        if (AddTriangle(mesh, corners[0], corners[k - 1], corners[k])) break;
      corners.clear();
    }
  }
  // Binary data read as text gives no facets; say why the file is not read.
  if (!failed && mesh.faces.NEntries() == 0) ReportUnreadableBinaryStl(file, path);
  std::fclose(file);
  return failed ? 0 : mesh.faces.NEntries();
}
