// The CAT reader: a "%CORNERS" section of numbered corners and a "%PLANES"
// section of polygons, each a header line "<n> / /RIGID" followed by a line
// of corner numbers counted from 1.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

// Builds a mesh from a line-based text file in one pass, with the latest "%" line deciding how the
// lines after it are read. Corners become mesh vertices at once and are also listed in file order,
// which is how polygon lines find them, so a polygon can use only corners that stand above it. A
// failure returns 0 but leaves what was already made in the mesh.
int ReadCatFile(R3Mesh &mesh, const char *path, ReportSink &reports)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    ReportError(reports, "Unable to open file %s", path);
    return 0;
  }
  LineReader reader(file, path, reports);
  enum { None, Corners, Polygons } section = None;
  FileVertices vertices;
  std::vector<char *> words;
  std::vector<R3MeshVertex *> polygon;
  std::string word, slash, rigid;
  char *line;
  int line_number = 0;
  bool failed = false;
  while (!failed && (line = reader.Next())) {
    line_number++;
    const char *rest = NextWord(line, word);
    if (!rest) continue;
    if (word[0] == '%') {
      if (word == "%EOF") break;
      // An unknown section name gives None, so its lines are skipped without an error.
      section = word == "%CORNERS" ? Corners : word == "%PLANES" ? Polygons : None;
      continue;
    }
    if (section == Corners) {
      const char *p = line;
      long long number;
      double x, y, z;
      // The corner's own number must parse but is not kept; its place in the file counts.
      if (!ScanLong(p, number) || !ScanDouble(p, x) || !ScanDouble(p, y) || !ScanDouble(p, z)) {
        ReportError(reports, "Syntax error on line %d in file %s", line_number, path);
        failed = true;
        break;
      }
      vertices.Add(mesh.NewVertex(R3Point(x, y, z)));
    } else if (section == Polygons) {
      const char *p = line;
      long long number;
      if (!ScanLong(p, number) || !(p = NextWord(p, slash)) || !NextWord(p, rigid) || slash != "/" ||
          rigid != "/RIGID") {
        ReportError(reports, "Syntax error on line %d in file %s", line_number, path);
        failed = true;
        break;
      }
      // Input that ends right after a polygon header is no syntax error: failed stays false.
      if (!(line = reader.Next())) break;
      line_number++;
      SplitWords(line, " \t", words);
      polygon.clear();
      for (char *corner : words) {
        // Read wide: a number too large for an int names no vertex.
        long long corner_number = PrefixLong(corner);
        // Corner number 1 looks up entry 0; 0 and negative numbers are refused before the lookup.
        R3MeshVertex *vertex = corner_number > 0 ? vertices.At(corner_number - 1) : nullptr;
        if (!vertex) {
          ReportError(reports, "Bogus vertex index on line %d in file %s", line_number, path);
          failed = true;
          break;
        }
        polygon.push_back(vertex);
      }
      // One bad corner drops the whole polygon.
      if (!failed) AddFan(mesh, polygon.data(), polygon.size());
    }
  }
  std::fclose(file);
  if (failed || reader.Failed()) return 0;
  return FaceCount(mesh, path, reports);
}

}  // namespace mora
