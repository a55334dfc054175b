#include "StatsCommon.h"

#include <charconv>
#include <cstring>

StatsOptions stats_options;

std::string BuildStatPath(const std::string &directory, const std::string &name, const std::string &extension)
{
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  return path + name + extension;
}

std::string StatPath(const char *extension)
{
  return BuildStatPath(stats_options.dirStat, stats_options.modelId, extension);
}

std::vector<unsigned char> MarkTrivialSegments(const Segmentation &segmentation)
{
  std::vector<unsigned char> trivial(segmentation.segments.NEntries());
  for (int i = 0; i < segmentation.segments.NEntries(); i++) {
    const Segment *segment = segmentation.segments.Kth(i);
    trivial[i] = segment->faces.NEntries() < 3 || segment->area / segmentation.area < 0.0001;
  }
  return trivial;
}

bool IsBoundaryEdge(const R3MeshEdge *edge)
{
  return edge->face[0] && edge->face[1] && SegmentOfFace(edge->face[0]) != SegmentOfFace(edge->face[1]);
}

bool IsCutEdge(const R3MeshEdge *edge, const std::vector<unsigned char> &trivial)
{
  return IsBoundaryEdge(edge) && !trivial[SegmentOfFace(edge->face[0])->index] &&
         !trivial[SegmentOfFace(edge->face[1])->index];
}

double EdgeLength(R3Mesh *mesh, R3MeshEdge *edge)
{
  if (!(edge->flags & R3MeshEdge::LengthValidFlag)) mesh->RefreshEdgeLength(edge);
  return edge->length;
}

namespace {
const size_t buffer_size = 1 << 16;
}

StatFile::StatFile(const std::string &path) : path(path), file(std::fopen(path.c_str(), "w"))
{
  if (file) buffer.resize(buffer_size);
}

bool StatFile::Close()
{
  if (!file) return true;
  if (std::fwrite(buffer.data(), 1, used, file) != used) failed = true;
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  if (failed) {
    std::fprintf(stderr, "Cannot write %s in full: the file is removed\n", path.c_str());
    std::remove(path.c_str());
  }
  return !failed;
}

void StatFile::Room(size_t bytes)
{
  if (used + bytes <= buffer.size()) return;
  if (std::fwrite(buffer.data(), 1, used, file) != used) failed = true;
  used = 0;
}

// std::to_chars with the general format and precision 6 prints exactly what
// "%g" (the stream's default) prints, without the cost of a format parse.
void StatFile::Number(double value)
{
  if (!file) return;
  Room(64);
  std::to_chars_result result =
      std::to_chars(buffer.data() + used, buffer.data() + buffer.size(), value, std::chars_format::general, 6);
  used = result.ptr - buffer.data();
}

void StatFile::Integer(long long value)
{
  if (!file) return;
  Room(32);
  std::to_chars_result result = std::to_chars(buffer.data() + used, buffer.data() + buffer.size(), value);
  used = result.ptr - buffer.data();
}

void StatFile::Char(char c)
{
  if (!file) return;
  Room(1);
  buffer[used++] = c;
}

bool WriteNumberLines(const std::string &path, const std::vector<double> &values)
{
  StatFile out(path);
  if (!out.IsOpen()) return false;
  for (double value : values) {
    out.Number(value);
    out.Char('\n');
  }
  return out.Close();
}
