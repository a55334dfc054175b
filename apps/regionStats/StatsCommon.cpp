#include "StatsCommon.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "JoinPath.h"

StatsOptions stats_options;

std::string StatPath(const char *extension) { return JoinPath(stats_options.dirStat, stats_options.modelId, extension); }

void PrepareMesh(R3Mesh &mesh)
{
  for (int k = 0; k < mesh.edges.NEntries(); k++) EdgeLength(&mesh, mesh.edges.Kth(k));
  for (int k = 0; k < mesh.faces.NEntries(); k++) {
    R3MeshFace *face = mesh.faces.Kth(k);
    if (!(face->flags & R3MeshFace::PlaneValidFlag)) mesh.RefreshFacePlane(face);
  }
}

std::vector<unsigned char> MarkTrivialSegments(const SegmentLabels &segmentation)
{
  std::vector<unsigned char> trivial(segmentation.NSegments());
  for (int i = 0; i < segmentation.NSegments(); i++)
    trivial[i] = segmentation.segmentFaceCount[i] < 3 || segmentation.segmentArea[i] / segmentation.area < 0.0001;
  return trivial;
}

std::vector<EdgeEnds> EdgeEndsOf(const R3Mesh &mesh)
{
  std::vector<EdgeEnds> ends(mesh.edges.NEntries());
  for (int k = 0; k < mesh.edges.NEntries(); k++) {
    const R3MeshEdge *edge = mesh.edges.Kth(k);
    for (int j = 0; j < 2; j++) {
      ends[k].face[j] = edge->face[j] ? edge->face[j]->id : -1;
      ends[k].vertex[j] = edge->vertex[j]->id;
    }
  }
  return ends;
}

double EdgeLength(R3Mesh *mesh, R3MeshEdge *edge)
{
  if (!(edge->flags & R3MeshEdge::LengthValidFlag)) mesh->RefreshEdgeLength(edge);
  return edge->length;
}

// std::to_chars with the general format and precision 6 prints exactly what
// "%g" (the stream's default) prints, without the cost of a format parse.
int FormatNumber(char *out, double value)
{
  return static_cast<int>(std::to_chars(out, out + 13, value, std::chars_format::general, 6).ptr - out);
}

void StatText::Number(double value)
{
  char buffer[16];
  text.append(buffer, FormatNumber(buffer, value));
}

void StatText::Integer(long long value)
{
  char buffer[32];
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  text.append(buffer, result.ptr);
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

void StatFile::Number(double value)
{
  if (!file) return;
  Room(16);
  used += FormatNumber(buffer.data() + used, value);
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

void StatFile::Text(const StatText &text) { Bytes(text.Text().data(), text.Text().size()); }

void StatFile::Bytes(const char *data, size_t size)
{
  if (!file) return;
  if (size < buffer.size()) {
    Room(size);
    std::copy(data, data + size, buffer.begin() + used);
    used += size;
    return;
  }
  Room(buffer.size());
  if (std::fwrite(data, 1, size, file) != size) failed = true;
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
