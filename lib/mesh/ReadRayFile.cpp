// The RAY reader: a stream of commands, "#vertex" with eight numbers and
// "#shape_triangle" with a material and three vertex indices; every other
// word is ignored.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "MeshReaders.h"
#include "ReaderSupport.h"
#include "Report.h"
#include "TextScan.h"

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Reads the whole file as one text and scans it the way fscanf does; a
// conversion stops at white space, so the word being converted is cut off
// there while it is scanned.
class CommandStream {
public:
  explicit CommandStream(char *text) : p(text) {}

  bool Word(char *word, size_t size)
  {
    const char *rest = NextWord(p, word, size);
    if (!rest) return false;
    p = const_cast<char *>(rest);
    return true;
  }
  bool Double(double &value) { return Scan([&](const char *&q) { return ScanDouble(q, value); }); }
  bool Int(int &value) { return Scan([&](const char *&q) { return ScanInt(q, value); }); }

private:
  template <class Convert>
  bool Scan(Convert convert)
  {
    while (IsSpace(*p)) p++;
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
  char *p;
};

}  // namespace

int ReadRayFile(R3Mesh &mesh, const char *path)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    ReportError("Unable to open file %s", path);
    return 0;
  }
  std::vector<char> text;
  bool read = ReadRest(file, text);
  std::fclose(file);
  if (!read) {
    ReportError("Unable to open file %s", path);
    return 0;
  }

  CommandStream in(text.data());
  FileVertices vertices;
  std::vector<char> word(text.size() + 1);
  int command_number = 1;
  while (in.Word(word.data(), word.size())) {
    if (std::strcmp(word.data(), "#vertex") == 0) {
      double v[8];
      for (double &value : v) {
        if (!in.Double(value)) {
          ReportError("Unable to read vertex at command %d in file %s", command_number, path);
          return 0;
        }
      }
      R3Point position(v[0], v[1], v[2]);
      R3Vector normal(v[3], v[4], v[5]);
      if (v[3] != 0 || v[4] != 0 || v[5] != 0) vertices.Add(mesh.NewVertex(position, normal));
      else vertices.Add(mesh.NewVertex(position));
    } else if (std::strcmp(word.data(), "#shape_triangle") == 0) {
      int material, index[3];
      R3MeshVertex *corner[3];
      bool ok = in.Int(material);
      for (int i = 0; i < 3 && ok; i++) ok = in.Int(index[i]) && (corner[i] = vertices.At(index[i]));
      if (!ok) {
        ReportError("Unable to read triangle at command %d in file %s", command_number, path);
        return 0;
      }
      // A skipped triangle is not counted as a command.
      if (corner[0] == corner[1] || corner[1] == corner[2] || corner[2] == corner[0]) continue;
      R3MeshFace *face = AddTriangle(mesh, corner[0], corner[1], corner[2]);
      face->material = material;
      face->segment = material;
    }
    command_number++;
  }
  return mesh.faces.NEntries();
}
