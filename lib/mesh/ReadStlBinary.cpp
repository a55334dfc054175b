// The binary form of STL, which ReadStlFile reads beside the ASCII form: an
// 80-byte header, a little-endian 32-bit facet count, then 50 bytes per
// facet (normal and three corners as 32-bit floats, a 16-bit attribute).
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

namespace {

constexpr long long header_bytes = 84, facet_bytes = 50;

uint32_t LittleEndianUInt(const unsigned char *b)
{
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

float LittleEndianFloat(const unsigned char *b)
{
  uint32_t bits = LittleEndianUInt(b);
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

// The facet count of the header, false when the file is shorter than one.
bool HeaderCount(FILE *file, uint32_t &count)
{
  unsigned char header[header_bytes];
  bool read = std::fseek(file, 0, SEEK_SET) == 0 && std::fread(header, 1, sizeof(header), file) == sizeof(header);
  std::fseek(file, 0, SEEK_SET);
  if (read) count = LittleEndianUInt(header + 80);
  return read;
}

}  // namespace

bool IsBinaryStl(FILE *file)
{
  // Text cannot pass for binary: the count's four bytes would be text too,
  // asking for a file of at least 7 GB of that exact size.
  long long size = FileSize(file);
  uint32_t count;
  return size >= header_bytes && HeaderCount(file, count) && size == header_bytes + facet_bytes * count;
}

int ReadBinaryStl(R3Mesh &mesh, FILE *file, const char *path, ReportSink &reports)
{
  uint32_t count = 0;
  HeaderCount(file, count);
  // Every facet has three vertices and three edges of its own.
  if (count > static_cast<uint32_t>(INT_MAX / 3)) {
    errno = 0;
    ReportError(reports, "Too many facets (%u) in STL file %s", count, path);
    return 0;
  }
  std::fseek(file, header_bytes, SEEK_SET);
  const int n = static_cast<int>(count);
  mesh.ReserveRecords(3 * static_cast<size_t>(n), 3 * static_cast<size_t>(n), static_cast<size_t>(n));
  mesh.vertices.Resize(mesh.vertices.NEntries() + 3 * n);
  mesh.edges.Resize(mesh.edges.NEntries() + 3 * n);
  mesh.faces.Resize(mesh.faces.NEntries() + n);

  // Facets are read in large blocks; each makes its three vertices and
  // then its face, as the lines of the ASCII form do.
  const int block = 1 << 14;
  std::vector<unsigned char> bytes(static_cast<size_t>(block * facet_bytes));
  for (int first = 0; first < n; first += block) {
    const int facets = n - first < block ? n - first : block;
    const size_t got = std::fread(bytes.data(), static_cast<size_t>(facet_bytes), static_cast<size_t>(facets), file);
    if (got != static_cast<size_t>(facets)) {
      ReportError(reports, "Unable to read facet %d of STL file %s", first + static_cast<int>(got), path);
      return 0;
    }
    for (int i = 0; i < facets; i++) {
      // The normal (the first 12 bytes) is not read.
      const unsigned char *corner = bytes.data() + i * facet_bytes + 12;
      R3MeshVertex *v[3];
      for (int k = 0; k < 3; k++, corner += 12) {
        v[k] = mesh.NewVertex(R3Point(LittleEndianFloat(corner), LittleEndianFloat(corner + 4), LittleEndianFloat(corner + 8)));
        // Each vertex gets the two edges of its facet: sized once, not grown twice.
        v[k]->edges.Resize(2);
      }
      AddTriangle(mesh, v[0], v[1], v[2]);
    }
  }
  return FaceCount(mesh, path, reports);
}

bool ReportUnreadableBinaryStl(FILE *file, const char *path, ReportSink &reports)
{
  // Text has no zero bytes; binary STL nearly always has some (the high
  // bytes of its count, its attributes).
  if (std::fseek(file, 0, SEEK_SET) != 0) return false;
  unsigned char header[header_bytes];
  std::vector<char> chunk(1 << 16);
  long long size = 0;
  bool binary = false;
  for (size_t got; (got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0; size += static_cast<long long>(got)) {
    if (size < header_bytes) std::memcpy(header + size, chunk.data(), static_cast<size_t>(std::min<long long>(header_bytes - size, got)));
    binary = binary || std::memchr(chunk.data(), '\0', got) != nullptr;
  }
  if (!binary) return false;
  errno = 0;
  if (size < header_bytes) {
    ReportError(reports, "STL file %s is neither ASCII nor binary STL: it has %lld bytes, fewer than a binary header's %lld", path,
                size, header_bytes);
    return true;
  }
  const uint32_t count = LittleEndianUInt(header + 80);
  ReportError(reports, "STL file %s is neither ASCII nor binary STL: it has %lld bytes, but its binary facet count %u asks for %lld", path,
              size, count, header_bytes + facet_bytes * count);
  return true;
}

}  // namespace mora
