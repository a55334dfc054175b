// The VRML reader: the points of "Coordinate3" nodes and the coordinate
// indices of "IndexedFaceSet" nodes; everything else is passed over.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

namespace {

// What atof gives: the number at the start of the word, 0 when there is none.
double WordValue(const char *word)
{
  double value;
  return ScanDouble(word, value) ? value : 0;
}

}  // namespace

int ReadWrlFile(R3Mesh &mesh, const char *path, ReportSink &reports)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    PrintMessage(reports, ReportStream::error, "Unable to open file %s\n", path);
    return 0;
  }
  LineReader reader(file, path, reports);
  bool seen_coordinates = false, in_face_set = false, reading_points = false, reading_indices = false;
  FileVertices vertices;
  std::vector<char *> words;
  std::vector<R3MeshVertex *> polygon;
  double coordinates[3];
  int ncoordinates = 0;
  char *line;
  int line_number = 0;
  bool failed = false;
  while (!failed && (line = reader.Next())) {
    line_number++;
    char *text = line;
    while (std::isspace(static_cast<unsigned char>(*text))) text++;
    if (*text == '\0' || *text == '#') continue;
    SplitWords(text, " \t,", words);
    if (words.empty()) break;

    if (reading_points) {
      if (words[0][0] == ']') {
        reading_points = false;
        ncoordinates = 0;
        continue;
      }
      for (const char *word : words) {
        if (std::isspace(static_cast<unsigned char>(word[0]))) continue;
        coordinates[ncoordinates++] = WordValue(word);
        if (ncoordinates == 3) {
          vertices.Add(mesh.NewVertex(R3Point(coordinates[0], coordinates[1], coordinates[2])));
          ncoordinates = 0;
        }
      }
    } else if (reading_indices) {
      if (words[0][0] == ']') {
        // The last polygon of a list needs no closing -1.
        AddFan(mesh, polygon.data(), polygon.size());
        polygon.clear();
        reading_indices = in_face_set = false;
        continue;
      }
      for (const char *word : words) {
        // Read wide: an index too large for an int names no vertex.
        long long index = PrefixLong(word);
        if (index < 0) {
          AddFan(mesh, polygon.data(), polygon.size());
          polygon.clear();
        } else if (R3MeshVertex *vertex = vertices.At(index)) {
          polygon.push_back(vertex);
        } else {
          ReportError(reports, "Bogus vertex index on line %d in file %s", line_number, path);
          failed = true;
          break;
        }
      }
    } else if (std::strcmp(words[0], "Coordinate3") == 0) {
      seen_coordinates = true;
    } else if (std::strcmp(words[0], "IndexedFaceSet") == 0) {
      in_face_set = true;
    } else if (std::strcmp(words[0], "point") == 0 && seen_coordinates) {
      reading_points = true;
    } else if (std::strcmp(words[0], "coordIndex") == 0 && in_face_set) {
      reading_indices = true;
    }
  }
  std::fclose(file);
  if (failed || reader.Failed()) return 0;
  errno = 0;  // the warning is about the file, not a system call
  if (reading_indices && !polygon.empty())
    ReportWarning(reports, "VRML file %s ends inside a coordIndex list: its last polygon, of %d corners, was dropped", path,
                  static_cast<int>(polygon.size()));
  return FaceCount(mesh, path, reports);
}

}  // namespace mora
