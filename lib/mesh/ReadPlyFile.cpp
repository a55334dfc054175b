// The PLY mesh reader: the "vertex" element gives the vertices (with normals
// when it has "nx"), the "face" element polygons with per-face material and
// segment ids; other elements are read past.
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "MeshReaders.h"
#include "ReaderSupport.h"
#include "Report.h"
#include "ply.h"

namespace {

struct PlyVertex {
  float x, y, z, nx, ny, nz;
};

struct PlyFace {
  unsigned char nverts;
  int *verts;
  int material;
  int segment;
};

bool HasProperty(const std::vector<PlyPropertyInfo> &props, const char *name)
{
  for (const PlyPropertyInfo &prop : props)
    if (prop.name == name) return true;
  return false;
}

PlyPropertyInfo Scalar(const char *name, int type, int offset)
{
  PlyPropertyInfo prop;
  prop.name = name;
  prop.external_type = prop.internal_type = type;
  prop.offset = offset;
  return prop;
}

// How many records to make room for ahead: all of them when the file is
// known to hold them (ply_select_element checked that), otherwise (input
// of unknown size) a first block, the rest growing as records arrive.
size_t Room(const PlyReadState *state, int n)
{
  const size_t first_block = 1 << 16;
  size_t count = static_cast<size_t>(n > 0 ? n : 0);
  return (state->RemainingBytes() < 0 && count > first_block) ? first_block : count;
}

bool ReadVertices(R3Mesh &mesh, PlyReadState *state, int &nread)
{
  int n = 0;
  std::vector<PlyPropertyInfo> props = *ply_element_info(state, "vertex", &n, nullptr);
  if (!ply_select_element(state, "vertex")) return false;
  static const char *const names[] = {"x", "y", "z", "nx", "ny", "nz"};
  for (int k = 0; k < 6; k++)
    if (HasProperty(props, names[k]))
      ply_request_property(state, "vertex", Scalar(names[k], PLY_FLOAT, static_cast<int>(k * sizeof(float))));
  const bool normals = HasProperty(props, "nx");

  // One block of records when the file holds them all; otherwise the mesh
  // allocates them (in blocks of its own) as they are read.
  const bool block = state->RemainingBytes() >= 0;
  if (block) mesh.NewVertexBlock(static_cast<size_t>(n));
  mesh.vertices.Resize(static_cast<int>(Room(state, n)));
  for (int i = 0; i < n; i++) {
    PlyVertex v = {0, 0, 0, 0, 0, 0};
    if (!ply_get_element(state, &v)) return false;
    R3Point position(v.x, v.y, v.z);
    R3MeshVertex *record = block ? &mesh.vertexBlock[i] : nullptr;
    if (normals) mesh.NewVertex(position, R3Vector(v.nx, v.ny, v.nz), record);
    else mesh.NewVertex(position, record);
    nread = i + 1;
  }
  return true;
}

bool ReadFaces(R3Mesh &mesh, PlyReadState *state, int nvertices)
{
  int n = 0;
  std::vector<PlyPropertyInfo> props = *ply_element_info(state, "face", &n, nullptr);
  if (!ply_select_element(state, "face")) return false;
  // The published format's own example names the list "vertex_index".
  const char *list_name = (!HasProperty(props, "vertex_indices") && HasProperty(props, "vertex_index")) ? "vertex_index" : "vertex_indices";
  PlyPropertyInfo corners = Scalar(list_name, PLY_INT, offsetof(PlyFace, verts));
  corners.is_list = true;
  corners.count_external = corners.count_internal = PLY_UCHAR;
  corners.count_offset = offsetof(PlyFace, nverts);
  if (HasProperty(props, list_name)) ply_request_property(state, "face", corners);
  if (HasProperty(props, "material_id")) ply_request_property(state, "face", Scalar("material_id", PLY_INT, offsetof(PlyFace, material)));
  if (HasProperty(props, "segment_id")) ply_request_property(state, "face", Scalar("segment_id", PLY_INT, offsetof(PlyFace, segment)));

  // A closed triangle mesh has one and a half edges per face.
  // Counted wide: a count near the int range would overflow in the sum.
  const size_t room = Room(state, n);
  const long long edge_room = mesh.edges.NEntries() + static_cast<long long>(room) + room / 2;
  if (edge_room <= INT_MAX) {
    mesh.faces.Resize(mesh.faces.NEntries() + static_cast<int>(room));
    mesh.edges.Resize(static_cast<int>(edge_room));
  }
  mesh.ReserveRecords(0, room + room / 2, room);
  // Indices name the vertex element's records (nvertices of them), which
  // come first in the mesh's vertices; vertices re-created for refused faces
  // come after them.
  // The polygons are read first, so that the vertices' edge lists can be
  // sized once before any face is made.
  std::vector<int> corner_ids, polygon_end, materials, segments;
  corner_ids.reserve(3 * room);
  polygon_end.reserve(room);
  materials.reserve(room);
  segments.reserve(room);
  bool all_read = true;
  for (int i = 0; i < n; i++) {
    PlyFace face = {0, nullptr, -1, 0};
    bool read = ply_get_element(state, &face);
    for (int k = 0; read && k < face.nverts; k++) {
      int index = face.verts[k];
      if (index < 0 || index >= nvertices) {
        PrintMessage(stderr, "Bad vertex index %d in face %d\n", index, i);
        read = false;
      } else {
        corner_ids.push_back(index);
      }
    }
    std::free(face.verts);
    if (!read) {
      // The records before this one still make their faces.
      corner_ids.resize(polygon_end.empty() ? 0 : static_cast<size_t>(polygon_end.back()));
      all_read = false;
      break;
    }
    polygon_end.push_back(static_cast<int>(corner_ids.size()));
    materials.push_back(face.material);
    segments.push_back(face.segment);
  }

  mesh.ReserveEdgeLists(corner_ids.data(), corner_ids.size());
  std::vector<R3MeshVertex *> polygon;
  size_t start = 0;
  for (size_t i = 0; i < polygon_end.size(); i++) {
    polygon.clear();
    for (size_t k = start; k < static_cast<size_t>(polygon_end[i]); k++) polygon.push_back(mesh.vertices.Kth(corner_ids[k]));
    start = static_cast<size_t>(polygon_end[i]);
    int first = mesh.faces.NEntries();
    AddFan(mesh, polygon.data(), polygon.size());
    for (int f = first; f < mesh.faces.NEntries(); f++) {
      mesh.faces[f]->material = materials[i];
      mesh.faces[f]->segment = segments[i];
    }
  }
  return all_read;
}

}  // namespace

int ReadPlyFile(R3Mesh &mesh, const char *path)
{
  FILE *file = std::fopen(path, "rb");
  if (!file) {
    ReportError("Unable to open file: %s", path);
    return 0;
  }
  std::vector<std::string> names;
  PlyReadState *state = ply_begin_reading(file, &names);
  if (!state) {
    ReportError("Unable to read ply file: %s", path);
    std::fclose(file);
    return 0;
  }
  bool ok = true;
  int nvertices = 0;  // records of the vertex element read
  for (size_t e = 0; ok && e < names.size(); e++) {
    const char *name = names[e].c_str();
    if (names[e] == "vertex") ok = ReadVertices(mesh, state, nvertices);
    else if (names[e] == "face") ok = ReadFaces(mesh, state, nvertices);
    else ok = ply_get_other_element(state, name, state->elements[e].num);
  }
  std::fclose(file);
  ply_end_reading(state);
  if (!ok) {
    ReportError("Unable to read ply file: %s", path);
    return 0;
  }
  return FaceCount(mesh, path);
}
