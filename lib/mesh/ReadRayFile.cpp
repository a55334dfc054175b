// The RAY reader: a stream of commands, "#vertex" with eight numbers and
// "#shape_triangle" with a material and three vertex indices; every other
// word is ignored.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Scans the file the way fscanf does, line by line: a conversion stops at
// white space, so the word being converted is cut off there while it is
// scanned, and what it leaves of the word is the next word.
class CommandStream {
public:
  CommandStream(FILE *file, const char *path, ReportSink &reports) : lines(file, path, reports) {}

  bool Word(std::string &word)
  {
    if (!SkipSpace()) return false;
    char *start = p;
    while (*p && !IsSpace(*p)) p++;
    word.assign(start, p);
    return true;
  }
  bool Double(double &value) { return Scan([&](const char *&q) { return ScanDouble(q, value); }); }
  bool Long(long long &value) { return Scan([&](const char *&q) { return ScanLong(q, value); }); }
  bool Failed() const { return lines.Failed(); }

private:
  // Moves to the next character that is not white space, reading lines as
  // needed; false at the end of the input.
  bool SkipSpace()
  {
    for (;;) {
      while (p && IsSpace(*p)) p++;
      if (p && *p) return true;
      if (!(p = lines.Next())) return false;
    }
  }
  template <class Convert>
  bool Scan(Convert convert)
  {
    if (!SkipSpace()) return false;
    char *end = p;
    while (*end && !IsSpace(*end)) end++;
    char saved = *end;
    *end = '\0';
    const char *q = p;
    bool ok = convert(q);
    *end = saved;
    p = const_cast<char *>(q);
    return ok;
  }
  LineReader lines;
  char *p = nullptr;
};

}  // namespace

int ReadRayFile(R3Mesh &mesh, const char *path, ReportSink &reports)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    ReportError(reports, "Unable to open file %s", path);
    return 0;
  }
  CommandStream in(file, path, reports);
  FileVertices vertices;
  std::string word;
  int command_number = 1;
  auto fail = [&](const char *format) {
    if (!in.Failed()) ReportError(reports, format, command_number, path);
    std::fclose(file);
    return 0;
  };
  while (in.Word(word)) {
    if (word == "#vertex") {
      double v[8];
      for (double &value : v)
        if (!in.Double(value)) return fail("Unable to read vertex at command %d in file %s");
      R3Point position(v[0], v[1], v[2]);
      R3Vector normal(v[3], v[4], v[5]);
      if (v[3] != 0 || v[4] != 0 || v[5] != 0) vertices.Add(mesh.NewVertex(position, normal));
      else vertices.Add(mesh.NewVertex(position));
    } else if (word == "#shape_triangle") {
      // A material that does not fit an int, or an index past the vertices,
      // is refused rather than wrapped round to another one.
      long long material, index[3];
      R3MeshVertex *corner[3];
      bool ok = in.Long(material) && material >= INT_MIN && material <= INT_MAX;
      for (int i = 0; i < 3 && ok; i++) ok = in.Long(index[i]) && (corner[i] = vertices.At(index[i]));
      if (!ok) return fail("Unable to read triangle at command %d in file %s");
      // A skipped triangle is not counted as a command.
      if (corner[0] == corner[1] || corner[1] == corner[2] || corner[2] == corner[0]) continue;
      R3MeshFace *face = AddTriangle(mesh, corner[0], corner[1], corner[2]);
      face->material = static_cast<int>(material);
      face->segment = static_cast<int>(material);
    }
    command_number++;
  }
  std::fclose(file);
  if (in.Failed()) return 0;
  return FaceCount(mesh, path, reports);
}

}  // namespace mora
