// The OFF reader: a keyword line, a counts line, one line per vertex, one
// polygon per face line (cut into a fan of triangles).
#include <cstdio>
#include <cstring>
#include <vector>

#include "MeshReaders.h"
#include "ReaderSupport.h"
#include "Report.h"
#include "TextScan.h"

namespace {

// Makes the triangles in file order.
void MakeTriangles(R3Mesh &mesh, const std::vector<int> &triangles)
{
  mesh.ReserveEdgeLists(triangles.data(), triangles.size());
  // Refused triangles add vertices (and may move the array), so the file's
  // vertices are looked up anew each time; their indices stay valid.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    AddTriangle(mesh, mesh.vertices.Kth(triangles[t]), mesh.vertices.Kth(triangles[t + 1]),
                mesh.vertices.Kth(triangles[t + 2]));
}

}  // namespace

int ReadOffFile(R3Mesh &mesh, const char *path)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    std::fprintf(stderr, "Unable to open file %s\n", path);
    return 0;
  }
  const long long file_size = FileSize(file);
  LineReader reader(file);

  // The shortest vertex line is "0 0 0" and the shortest face line "3 0 1 2",
  // so a count the file cannot hold is never reserved.
  auto bounded = [file_size](long long count, long long bytes_each) {
    if (file_size < 0) return count < (1 << 16) ? count : (1 << 16);
    long long most = file_size / bytes_each + 1;
    return count < most ? count : most;
  };

  char line[1023];  // as fgets with a 1023-character buffer: longer lines come in pieces
  int line_number = 0, header_lines = 0;
  int nverts = 0, nfaces = 0, vertices_read = 0, faces_read = 0;
  std::vector<char *> tokens;
  std::vector<int> corner_ids;
  std::vector<int> triangles;  // corner indices, three per triangle, in file order
  bool failed = false;
  while (reader.Next(line, sizeof(line))) {
    line_number++;
    char *text = line;
    while (IsCSpace(*text)) text++;
    if (*text == '\0' || *text == '#') continue;

    if (nverts == 0) {
      header_lines++;
      if (std::strstr(text, "OFF")) {
        char keyword[1024];
        int counts[3];
        if (std::sscanf(text, "%s%d%d%d", keyword, &counts[0], &counts[1], &counts[2]) == 4) {
          nverts = counts[0];
          nfaces = counts[1];
        }
      } else if (header_lines > 1) {
        int counts[3];
        if (std::sscanf(text, "%d%d%d", &counts[0], &counts[1], &counts[2]) != 3 || counts[0] == 0) {
          ReportError("Syntax error reading header on line %d in file %s\n", line_number, path);
          failed = true;
          break;
        }
        nverts = counts[0];
        nfaces = counts[1];
      }
      if (nverts != 0) {
        if (nverts < 0 || nfaces < 0) {
          ReportError("Syntax error reading header on line %d in file %s\n", line_number, path);
          failed = true;
          break;
        }
        long long reserve_vertices = bounded(nverts, 6);
        long long reserve_faces = bounded(nfaces, 8);
        mesh.vertices.Resize(static_cast<int>(reserve_vertices));
        mesh.faces.Resize(static_cast<int>(reserve_faces));
        mesh.edges.Resize(static_cast<int>(reserve_faces + reserve_faces / 2));
        mesh.ReserveRecords(reserve_vertices, reserve_faces + reserve_faces / 2, reserve_faces);
        triangles.reserve(static_cast<size_t>(3 * reserve_faces));
      }
    } else if (vertices_read < nverts) {
      const char *p = text;
      double x, y, z;
      if (!ScanDouble(p, x) || !ScanDouble(p, y) || !ScanDouble(p, z)) {
        ReportError("Syntax error with vertex coordinates on line %d in file %s\n", line_number, path);
        failed = true;
        break;
      }
      mesh.NewVertex(R3Point(x, y, z));
      vertices_read++;
    } else if (faces_read < nfaces) {
      // Split at blanks and tabs; the line's own line break is no token.
      SplitWords(text, " \t", tokens);
      int n = tokens.empty() ? 0 : PrefixInt(tokens[0]);
      // The corners are checked before any triangle is made, so a line that
      // fails leaves no part of its polygon behind.
      corner_ids.clear();
      for (int k = 0; k < n; k++) {
        int index = static_cast<size_t>(k) + 1 < tokens.size() ? PrefixInt(tokens[k + 1]) : -1;
        if (index < 0 || index >= vertices_read) {
          ReportError("Syntax error with face on line %d in file %s\n", line_number, path);
          failed = true;
          break;
        }
        corner_ids.push_back(index);
      }
      if (failed) break;
      // The fan (first, k-th, (k+1)-th corner) for k = 2 .. n - 1.
      for (int k = 2; k < n; k++) {
        triangles.push_back(corner_ids[0]);
        triangles.push_back(corner_ids[k - 1]);
        triangles.push_back(corner_ids[k]);
      }
      faces_read++;
    } else {
      ReportError("Found extra text starting at line %d in file %s\n", line_number, path);
      break;
    }
  }

  std::fclose(file);
  // The faces of the lines read before a failure stay in the mesh.
  MakeTriangles(mesh, triangles);
  return failed ? 0 : mesh.faces.NEntries();
}
