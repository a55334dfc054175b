#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <strings.h>
#include <sys/stat.h>

#include <mora/MeshReaders.h>
#include <mora/Report.h>

namespace mora {

namespace {

// Says once per file which faces the reader left out: segment ids are
// taken by position, so theirs are skipped and every other face keeps its
// own.
void ReportLeftOutFaces(const FacePositions &positions, const char *path, ReportSink &reports)
{
  const std::vector<long long> &left_out = positions.leftOut;
  if (left_out.empty()) return;
  const size_t shown = 10;
  std::string list;
  for (size_t k = 0; k < left_out.size() && k < shown; k++) list += (k ? ", " : "") + std::to_string(left_out[k]);
  if (left_out.size() > shown) list += ", ...";
  if (left_out.size() == 1)
    ReportWarning(reports,
                  "Mesh file %s: 1 of its %lld faces is left out (corners not three different vertices): position "
                  "%lld, counted from 0; its segment id is skipped",
                  path, positions.count, left_out[0]);
  else
    ReportWarning(reports,
                  "Mesh file %s: %lld of its %lld faces are left out (corners not three different vertices): "
                  "positions %s, counted from 0; their segment ids are skipped",
                  path, static_cast<long long>(left_out.size()), positions.count, list.c_str());
}

}  // namespace

int R3Mesh::LoadFile(const char *path, ReportSink &reports)
{
  const char *extension = std::strrchr(path, '.');
  if (!extension) {
    PrintMessage(reports, ReportStream::output, "Filename %s has no extension (e.g., .ply)\n", path);
    return 0;
  }

  static const struct {
    const char *extension;
    int (*read)(R3Mesh &, const char *, ReportSink &);
  } readers[] = {
      {".obj", ReadObjFile}, {".off", ReadOffFile}, {".ray", ReadRayFile}, {".ply", ReadPlyFile},
      {".cat", ReadCatFile}, {".ifs", ReadIfsFile}, {".stl", ReadStlFile}, {".wrl", ReadWrlFile},
  };
  int result = -1;
  // Extensions match regardless of case: ".OFF" and ".Ply" are common.
  for (const auto &reader : readers) {
    if (strncasecmp(extension, reader.extension, 4) == 0) {
      // A directory opens as a file that reads nothing.
      struct stat info;
      if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
        ReportError(reports, SystemError{EISDIR}, "Unable to read file %s: it is a directory, not a regular file",
                    path);
        result = 0;
      } else {
        result = reader.read(*this, path, reports);
      }
      break;
    }
  }
  if (result < 0) {
    ReportError(reports, "Unable to read file %s (unrecognized extension: %s)\n", path, extension);
    result = 0;
  }
  if (result > 0) {
    // The mesh is kept as read; results computed from such coordinates
    // come out as "nan".
    int not_finite = 0;
    for (int i = 0; i < vertices.NEntries(); i++) {
      const R3Point &p = vertices[i]->position;
      not_finite += !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
    if (not_finite > 0) ReportWarning(reports, "%d vertices of %s have coordinates that are not finite numbers", not_finite, path);
    ReportLeftOutFaces(facePositions, path, reports);
  }

  if (name[0] == '\0') {
    std::strncpy(name, path, sizeof(name) - 1);
    name[sizeof(name) - 1] = '\0';
  }
  return result;
}

R3MeshFace *AddTriangle(R3Mesh &mesh, R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c)
{
  const bool degenerate = a == b || b == c || c == a;
  mesh.facePositions.Add(!degenerate);
  if (degenerate) return nullptr;
  R3MeshFace *face = mesh.NewFace(a, b, c);
  if (face) return face;
  R3MeshVertex *a2 = mesh.NewVertex(a->position);
  R3MeshVertex *b2 = mesh.NewVertex(b->position);
  R3MeshVertex *c2 = mesh.NewVertex(c->position);
  return mesh.NewFace(a2, b2, c2);
}

}  // namespace mora
