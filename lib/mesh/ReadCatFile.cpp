// The CAT reader: a "%CORNERS" section of numbered corners and a "%PLANES"
// section of polygons, each a header line "<n> / /RIGID" followed by a line
// of corner numbers counted from 1.
#include <cstdio>
#include <cstring>
#include <vector>

#include "MeshReaders.h"
#include "ReaderSupport.h"
#include "Report.h"
#include "TextScan.h"

int ReadCatFile(R3Mesh &mesh, const char *path)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    ReportError("Unable to open file %s", path);
    return 0;
  }
  LineReader reader(file);
  enum { None, Corners, Polygons } section = None;
  FileVertices vertices;
  std::vector<char *> words;
  std::vector<R3MeshVertex *> polygon;
  char line[1023], word[1023], slash[1023], rigid[1023];
  int line_number = 0;
  bool failed = false;
  while (!failed && reader.Next(line, sizeof(line))) {
    line_number++;
    const char *rest = NextWord(line, word, sizeof(word));
    if (!rest) continue;
    if (word[0] == '%') {
      if (std::strcmp(word, "%EOF") == 0) break;
      section = std::strcmp(word, "%CORNERS") == 0 ? Corners : std::strcmp(word, "%PLANES") == 0 ? Polygons : None;
      continue;
    }
    if (section == Corners) {
      const char *p = line;
      int number;
      double x, y, z;
      if (!ScanInt(p, number) || !ScanDouble(p, x) || !ScanDouble(p, y) || !ScanDouble(p, z)) {
        ReportError("Syntax error on line %d in file %s", line_number, path);
        failed = true;
        break;
      }
      vertices.Add(mesh.NewVertex(R3Point(x, y, z)));
    } else if (section == Polygons) {
      const char *p = line;
      int number;
      if (!ScanInt(p, number) || !(p = NextWord(p, slash, sizeof(slash))) || !NextWord(p, rigid, sizeof(rigid)) ||
          std::strcmp(slash, "/") != 0 || std::strcmp(rigid, "/RIGID") != 0) {
        ReportError("Syntax error on line %d in file %s", line_number, path);
        failed = true;
        break;
      }
      if (!reader.Next(line, sizeof(line))) break;
      line_number++;
      SplitWords(line, " \t", words);
      polygon.clear();
      for (char *corner : words) {
        R3MeshVertex *vertex = vertices.At(static_cast<long long>(PrefixInt(corner)) - 1);
        if (!vertex) {
          ReportError("Bogus vertex index on line %d in file %s", line_number, path);
          failed = true;
          break;
        }
        polygon.push_back(vertex);
      }
      if (!failed) AddFan(mesh, polygon.data(), polygon.size());
    }
  }
  std::fclose(file);
  return failed ? 0 : mesh.faces.NEntries();
}
