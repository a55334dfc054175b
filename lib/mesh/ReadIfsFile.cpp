// The binary indexed-face-set reader: a little-endian header of strings,
// then the vertex coordinates and the triangles' vertex indices.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

namespace {

class IfsReader {
public:
  IfsReader(FILE *file, const char *path, long long size, ReportSink &reports)
      : file(file), path(path), reports(reports), remaining(size)
  {
  }

  bool Bytes(void *to, size_t n)
  {
    // Input of unknown size ends at its limit, so that an endless stream
    // cannot fill the memory with records.
    if (remaining < 0 && taken + static_cast<long long>(n) > UnknownSizeInputLimit()) {
      errno = 0;  // a bound of ours, not a failed system call
      if (!stopped)
        ReportError(reports, "Input of unknown size from %s goes past %lld bytes: reading stopped", path, UnknownSizeInputLimit());
      stopped = true;
      return false;
    }
    if (std::fread(to, 1, n, file) != n) return false;
    taken += static_cast<long long>(n);
    if (remaining >= 0) remaining -= static_cast<long long>(n);
    return true;
  }
  bool UInt(uint32_t &value)
  {
    unsigned char b[4];
    if (!Bytes(b, 4)) return false;
    value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return true;
  }
  bool Float(float &value)
  {
    uint32_t bits;
    if (!UInt(bits)) return false;
    std::memcpy(&value, &bits, sizeof(value));
    return true;
  }
  // A 32-bit length, then that many bytes ending in a zero byte; at most
  // 1024 bytes are read.
  bool String(char (&text)[1025])
  {
    uint32_t bits;
    if (!UInt(bits)) {
      ReportError(reports, "Unable to read string length");
      return false;
    }
    int32_t length = static_cast<int32_t>(bits);
    if (length < 0 || length > 1024 || !Bytes(text, static_cast<size_t>(length))) {
      ReportError(reports, "Unable to read string characters");
      return false;
    }
    text[length] = '\0';
    return true;
  }
  // Whether the rest of the file can hold count records of the given size;
  // an unknown size never refuses.
  bool Holds(uint32_t count, long long bytes_each) const
  {
    return remaining < 0 || static_cast<long long>(count) * bytes_each <= remaining;
  }
  long long Remaining() const { return remaining; }
  bool SizeKnown() const { return remaining >= 0; }

private:
  FILE *file;
  const char *path;
  ReportSink &reports;
  long long remaining;  // -1 when the size is unknown
  long long taken = 0;
  bool stopped = false;
};

}  // namespace

int ReadIfsFile(R3Mesh &mesh, const char *path, ReportSink &reports)
{
  FILE *file = std::fopen(path, "rb");
  if (!file) {
    PrintMessage(reports, ReportStream::error, "Unable to open file %s\n", path);
    return 0;
  }
  IfsReader in(file, path, FileSize(file), reports);
  auto fail = [file, &reports](const char *format, auto... args) {
    ReportError(reports, format, args...);
    std::fclose(file);
    return 0;
  };

  char text[1025];
  float version;
  if (!in.String(text)) return fail("Unable to read header of %s", path);
  if (std::strcmp(text, "IFS") != 0) return fail("Bad magic string in file header of %s", path);
  if (!in.Float(version)) return fail("Unable to read version of %s", path);
  if (version != 1.0f) return fail("Bad version number in file header of %s", path);
  if (!in.String(text)) return fail("Unable to read model name of %s", path);
  if (!in.String(text)) return fail("Unable to read vertex header of %s", path);
  if (std::strcmp(text, "VERTICES") != 0) return fail("Bad vertex header in %s", path);
  uint32_t nvertices;
  if (!in.UInt(nvertices)) return fail("Unable to read number of vertices in %s", path);
  // A count the file cannot hold fails at the first vertex it lacks, before
  // anything is allocated for it.
  if (!in.Holds(nvertices, 12)) return fail("Unable to read vertex %d in %s", static_cast<int>(in.Remaining() / 12), path);

  // Of input whose size is unknown the records are made as they arrive
  // (the mesh allocates them in blocks), never from the announced count.
  const bool blocks = in.SizeKnown();
  if (blocks) {
    mesh.NewVertexBlock(nvertices);
    mesh.vertices.Resize(static_cast<int>(nvertices));
  }
  for (uint32_t i = 0; i < nvertices; i++) {
    float x, y, z;
    if (!in.Float(x) || !in.Float(y) || !in.Float(z)) return fail("Unable to read vertex %d in %s", static_cast<int>(i), path);
    mesh.NewVertex(R3Point(x, y, z), blocks ? &mesh.vertexBlock[i] : nullptr);
  }

  if (!in.String(text)) return fail("Unable to read vertex header of %s", path);
  if (std::strcmp(text, "TRIANGLES") != 0) return fail("Bad triangle header in %s", path);
  uint32_t nfaces;
  if (!in.UInt(nfaces)) return fail("Unable to read number of faces in %s", path);
  if (!in.Holds(nfaces, 12))
    return fail("Unable to read vertex index in triangle %d of %s", static_cast<int>(in.Remaining() / 12), path);

  if (blocks) {
    mesh.NewFaceBlock(nfaces);
    mesh.faces.Resize(static_cast<int>(nfaces));
  }
  for (uint32_t i = 0; i < nfaces; i++) {
    R3MeshVertex *corner[3];
    for (R3MeshVertex *&vertex : corner) {
      uint32_t index;
      if (!in.UInt(index) || index >= nvertices)
        return fail("Unable to read vertex index in triangle %d of %s", static_cast<int>(i), path);
      vertex = mesh.vertices.Kth(static_cast<int>(index));
    }
    if (corner[0] == corner[1] || corner[1] == corner[2] || corner[2] == corner[0]) continue;
    if (!mesh.NewFace(corner[0], corner[1], corner[2], blocks ? &mesh.faceBlock[i] : nullptr)) {
      // The block record stays out of the mesh; the face gets a record of its own.
      R3MeshVertex *a = mesh.NewVertex(corner[0]->position);
      R3MeshVertex *b = mesh.NewVertex(corner[1]->position);
      R3MeshVertex *c = mesh.NewVertex(corner[2]->position);
      mesh.NewFace(a, b, c);
    }
  }
  std::fclose(file);
  return FaceCount(mesh, path, reports);
}

}  // namespace mora
