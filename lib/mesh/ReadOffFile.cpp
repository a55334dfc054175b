// The OFF reader: a keyword line, a counts line, one line per vertex, one
// polygon per face line (cut into a fan of triangles).
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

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

int ReadOffFile(R3Mesh &mesh, const char *path, ReportSink &reports)
{
  FILE *file = std::fopen(path, "r");
  if (!file) {
    PrintMessage(reports, ReportStream::error, "Unable to open file %s\n", path);
    return 0;
  }
  const long long file_size = FileSize(file);
  LineReader reader(file, path, reports);

  // The shortest vertex line is "0 0 0" and the shortest face line "3 0 1 2",
  // so a count the file cannot hold is never reserved; of input whose size
  // is unknown, the records are taken as they come.
  auto bounded = [file_size](long long count, long long bytes_each) {
    if (file_size < 0) return count < (1 << 16) ? count : (1 << 16);
    long long most = file_size / bytes_each + 1;
    return count < most ? count : most;
  };
  // Three counts that fit an int; a count past that range is no count.
  auto scan_counts = [](const char *p, long long counts[3]) {
    for (int k = 0; k < 3; k++)
      if (!ScanLong(p, counts[k])) return k;
    for (int k = 0; k < 3; k++)
      if (counts[k] < INT_MIN || counts[k] > INT_MAX) return -1;
    return 3;
  };

  char *line;
  int line_number = 0, header_lines = 0;
  int nverts = 0, nfaces = 0, vertices_read = 0, faces_read = 0;
  std::string keyword;
  std::vector<char *> tokens;
  std::vector<int> corner_ids;
  std::vector<int> triangles;  // corner indices, three per triangle, in file order
  bool failed = false;
  while ((line = reader.Next())) {
    line_number++;
    char *text = line;
    while (IsCSpace(*text)) text++;
    if (*text == '\0' || *text == '#') continue;

    if (nverts == 0) {
      header_lines++;
      long long counts[3];
      bool bad_counts = false;
      if (std::strstr(text, "OFF")) {
        const char *rest = NextWord(text, keyword);
        int fields = scan_counts(rest, counts);
        if (fields == 3) {
          nverts = static_cast<int>(counts[0]);
          nfaces = static_cast<int>(counts[1]);
        }
        bad_counts = fields < 0;
      } else if (header_lines > 1) {
        bad_counts = scan_counts(text, counts) != 3 || counts[0] == 0;
        if (!bad_counts) {
          nverts = static_cast<int>(counts[0]);
          nfaces = static_cast<int>(counts[1]);
        }
      }
      if (bad_counts || nverts < 0 || nfaces < 0) {
        ReportError(reports, "Syntax error reading header on line %d in file %s\n", line_number, path);
        failed = true;
        break;
      }
      if (nverts != 0) {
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
        ReportError(reports, "Syntax error with vertex coordinates on line %d in file %s\n", line_number, path);
        failed = true;
        break;
      }
      mesh.NewVertex(R3Point(x, y, z));
      vertices_read++;
    } else if (faces_read < nfaces) {
      // Split at blanks and tabs; the line's own line break is no token.
      SplitWords(text, " \t", tokens);
      // Numbers are read wide: a count or an index too large for an int is
      // one the line cannot hold, not one wrapped round to a small number.
      long long n = tokens.empty() ? 0 : PrefixLong(tokens[0]);
      // The corners are checked before any triangle is made, so a line that
      // fails leaves no part of its polygon behind.
      corner_ids.clear();
      for (long long k = 0; k < n; k++) {
        long long index = static_cast<size_t>(k) + 1 < tokens.size() ? PrefixLong(tokens[k + 1]) : -1;
        if (index < 0 || index >= vertices_read) {
          ReportError(reports, "Syntax error with face on line %d in file %s\n", line_number, path);
          failed = true;
          break;
        }
        corner_ids.push_back(static_cast<int>(index));
      }
      if (failed) break;
      // The fan (first, k-th, (k+1)-th corner) for k = 2 .. n - 1.
      for (size_t k = 2; k < corner_ids.size(); k++) {
        triangles.push_back(corner_ids[0]);
        triangles.push_back(corner_ids[k - 1]);
        triangles.push_back(corner_ids[k]);
      }
      faces_read++;
    } else {
      ReportError(reports, "Found extra text starting at line %d in file %s\n", line_number, path);
      break;
    }
  }

  std::fclose(file);
  // The faces of the lines read before a failure stay in the mesh.
  MakeTriangles(mesh, triangles);
  if (failed || reader.Failed()) return 0;
  errno = 0;  // the warning is about the file, not a system call
  if (vertices_read < nverts || faces_read < nfaces)
    ReportWarning(reports, "OFF file %s announces %d vertices and %d faces, but holds %d vertices and %d faces", path, nverts,
                  nfaces, vertices_read, faces_read);
  return FaceCount(mesh, path, reports);
}

}  // namespace mora
