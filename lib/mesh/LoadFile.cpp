#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include <mora/MeshReaders.h>
#include <mora/Report.h>

namespace mora {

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
        errno = EISDIR;
        ReportError(reports, "Unable to read file %s: it is a directory, not a regular file", path);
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
    errno = 0;  // the report is about the file, not about a system call
    if (not_finite > 0) ReportWarning(reports, "%d vertices of %s have coordinates that are not finite numbers", not_finite, path);
  }

  if (name[0] == '\0') {
    std::strncpy(name, path, sizeof(name) - 1);
    name[sizeof(name) - 1] = '\0';
  }
  return result;
}

R3MeshFace *AddTriangle(R3Mesh &mesh, R3MeshVertex *a, R3MeshVertex *b, R3MeshVertex *c)
{
  if (a == b || b == c || c == a) return nullptr;
  R3MeshFace *face = mesh.NewFace(a, b, c);
  if (face) return face;
  R3MeshVertex *a2 = mesh.NewVertex(a->position);
  R3MeshVertex *b2 = mesh.NewVertex(b->position);
  R3MeshVertex *c2 = mesh.NewVertex(c->position);
  return mesh.NewFace(a2, b2, c2);
}

}  // namespace mora
