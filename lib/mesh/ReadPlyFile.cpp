// The PLY mesh reader: the "vertex" element gives the vertices (with normals
// when it has "nx"), the "face" element polygons with per-face material and
// segment ids; other elements are read past.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <mora/MeshReaders.h>
#include <mora/ReaderSupport.h>
#include <mora/Report.h>
#include <mora/ply.h>

namespace mora {

namespace {

struct PlyVertex {
  float x, y, z, nx, ny, nz;
};

struct PlyFace {
  unsigned char nverts;
  int *verts;
  int material;
  int segment;
  double segment_value;  // a segment_id of a floating type, as written
};

// Where the first property of the name stands; -1 when there is none.
int FindProperty(const std::vector<PlyPropertyInfo> &props, const char *name)
{
  for (size_t k = 0; k < props.size(); k++)
    if (props[k].name == name) return static_cast<int>(k);
  return -1;
}

bool HasProperty(const std::vector<PlyPropertyInfo> &props, const char *name) { return FindProperty(props, name) >= 0; }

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

// Room for the face records that can make faces: a record of three or more
// corners takes at least the bytes of its values with three indices (in
// text, a character and a separator a value), so that a short file that
// declares many records, most of them empty, gets room for the faces it can
// hold rather than for every record it declares. More room is made as
// faces arrive.
size_t FaceRoom(const PlyReadState *state, int n, const std::vector<PlyPropertyInfo> &props, const char *list_name)
{
  const size_t room = Room(state, n);
  const long long remaining = state->RemainingBytes();
  if (remaining < 0) return room;
  const int corners = FindProperty(props, list_name);
  long long bytes = 0;
  for (size_t k = 0; k < props.size(); k++) {
    const PlyPropertyInfo &prop = props[k];
    const long long values = (static_cast<int>(k) == corners && prop.is_list) ? 4 : 1;
    if (state->file_type == PLY_ASCII) {
      bytes += 2 * values;
    } else {
      bytes += prop.is_list ? ply_type_size(prop.count_external) : ply_type_size(prop.external_type);
      if (values > 1) bytes += (values - 1) * ply_type_size(prop.external_type);
    }
  }
  if (bytes <= 0) return room;
  return std::min(room, static_cast<size_t>(remaining / bytes));
}

// The usual binary layouts are read straight from the module's buffer
// instead of value by value through ply_get_element, which is most of the
// parsing time of a large file. They give the same records, values and
// messages; any other layout (ASCII, big-endian, input of unknown size,
// other types of the values used, more than one list) is read the general
// way.
bool DirectLayout(const PlyReadState *state)
{
  return state->file_type == PLY_BINARY_LE && state->RemainingBytes() >= 0;
}

// The byte offset of each property in a record whose properties are all
// scalars of known types; false when the record has a list.
bool ScalarOffsets(const std::vector<PlyPropertyInfo> &props, size_t first, size_t last, std::vector<size_t> &offsets,
                   size_t &size)
{
  size = 0;
  for (size_t k = first; k < last; k++) {
    const int bytes = ply_type_size(props[k].external_type);
    if (props[k].is_list || bytes == 0) return false;
    offsets[k] = size;
    size += static_cast<size_t>(bytes);
  }
  return true;
}

// A vertex record of scalars with x, y and z as floats and no normal;
// the other scalars are read past.
struct VertexLayout {
  size_t size = 0;
  size_t position[3] = {0, 0, 0};
};

bool DirectVertexLayout(const PlyReadState *state, const std::vector<PlyPropertyInfo> &props, VertexLayout &layout)
{
  if (!DirectLayout(state) || HasProperty(props, "nx") || HasProperty(props, "ny") || HasProperty(props, "nz"))
    return false;
  std::vector<size_t> offsets(props.size());
  if (!ScalarOffsets(props, 0, props.size(), offsets, layout.size)) return false;
  static const char *const names[] = {"x", "y", "z"};
  for (int k = 0; k < 3; k++) {
    int at = FindProperty(props, names[k]);
    if (at < 0 || props[static_cast<size_t>(at)].external_type != PLY_FLOAT) return false;
    layout.position[k] = offsets[static_cast<size_t>(at)];
  }
  return true;
}

// Makes the vertices of whole records in the buffer, a large piece at a
// time; the input ending inside the element fails as ply_get_element does.
bool ReadDirectVertices(R3Mesh &mesh, PlyReadState *state, int n, const VertexLayout &layout, int &nread)
{
  const size_t count = static_cast<size_t>(n);
  const size_t piece = layout.size > (size_t(1) << 20) ? layout.size : (size_t(1) << 20);
  size_t i = 0;
  while (i < count) {
    const size_t want = (count - i) * layout.size < piece ? (count - i) * layout.size : piece;
    size_t available = 0;
    const unsigned char *bytes = state->Window(want, available);
    size_t records = available / layout.size;
    if (records > count - i) records = count - i;
    for (size_t r = 0; r < records; r++, i++) {
      const unsigned char *record = bytes + r * layout.size;
      float xyz[3];
      for (int k = 0; k < 3; k++) std::memcpy(&xyz[k], record + layout.position[k], sizeof(float));
      mesh.NewVertex(R3Point(xyz[0], xyz[1], xyz[2]), &mesh.vertexBlock[i]);
    }
    nread = static_cast<int>(i);
    state->Skip(records * layout.size);
    if (i < count && available < want) {
      if (!state->Failed()) PrintMessage(state->reports, ReportStream::error, "ply_get_element: unexpected end of file\n");
      return false;
    }
  }
  return true;
}

bool ReadVertices(R3Mesh &mesh, PlyReadState *state, int &nread)
{
  int n = 0;
  std::vector<PlyPropertyInfo> props = *ply_element_info(state, "vertex", &n, nullptr);
  VertexLayout layout;
  const bool direct = DirectVertexLayout(state, props, layout);
  if (!direct) {
    static const char *const names[] = {"x", "y", "z", "nx", "ny", "nz"};
    for (int k = 0; k < 6; k++)
      if (HasProperty(props, names[k]))
        ply_request_property(state, "vertex", Scalar(names[k], PLY_FLOAT, static_cast<int>(k * sizeof(float))));
  }
  if (!ply_select_element(state, "vertex")) return false;
  const bool normals = HasProperty(props, "nx");

  // One block of records when the file holds them all; otherwise the mesh
  // allocates them (in blocks of its own) as they are read.
  const bool block = state->RemainingBytes() >= 0;
  if (block) mesh.NewVertexBlock(static_cast<size_t>(n));
  mesh.vertices.Resize(static_cast<int>(Room(state, n)));
  if (direct) return ReadDirectVertices(mesh, state, n, layout, nread);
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

// The polygons of the face element in file order: their corner indices,
// where each one ends among them, and their material and segment ids.
struct FacePolygons {
  std::vector<int> corner_ids, polygon_end, materials, segments;

  void Reserve(size_t n)
  {
    corner_ids.reserve(3 * n);
    polygon_end.reserve(n);
    materials.reserve(n);
    segments.reserve(n);
  }
  // Indices name the vertex element's records (nvertices of them); a
  // polygon with one that names none is not kept, and the reading ends.
  bool Add(int face, const int *verts, int nverts, int material, int segment, int nvertices, ReportSink &reports)
  {
    for (int k = 0; k < nverts; k++) {
      int index = verts[k];
      if (index < 0 || index >= nvertices) {
        PrintMessage(reports, ReportStream::error, "Bad vertex index %d in face %d\n", index, face);
        corner_ids.resize(polygon_end.empty() ? 0 : static_cast<size_t>(polygon_end.back()));
        return false;
      }
      corner_ids.push_back(index);
    }
    polygon_end.push_back(static_cast<int>(corner_ids.size()));
    materials.push_back(material);
    segments.push_back(segment);
    return true;
  }
};

// A face record of scalars and one list of int or uint indices under an
// integer count; material and segment ids, where the record has them, are
// ints. The other scalars are read past.
struct FaceLayout {
  size_t before = 0, after = 0;  // bytes of the scalars before and after the list
  int count_type = PLY_INVALID, index_type = PLY_INVALID;
  std::string list_name;
  // Offsets of the ids: in the scalars before the list, or (after) from its end.
  struct Field {
    bool present = false, after = false;
    size_t offset = 0;
  } material, segment;
};

bool IntegerType(int type) { return type >= PLY_CHAR && type <= PLY_UINT; }

long long IntegerAt(const unsigned char *bytes, int type)
{
  switch (type) {
    case PLY_CHAR: { signed char v; std::memcpy(&v, bytes, 1); return v; }
    case PLY_UCHAR: return bytes[0];
    case PLY_SHORT: { short v; std::memcpy(&v, bytes, 2); return v; }
    case PLY_USHORT: { unsigned short v; std::memcpy(&v, bytes, 2); return v; }
    case PLY_INT: { int v; std::memcpy(&v, bytes, 4); return v; }
    default: { unsigned v; std::memcpy(&v, bytes, 4); return v; }
  }
}

bool DirectFaceLayout(const PlyReadState *state, const std::vector<PlyPropertyInfo> &props, const char *list_name,
                      FaceLayout &layout)
{
  if (!DirectLayout(state)) return false;
  const int list = FindProperty(props, list_name);
  if (list < 0) return false;
  const PlyPropertyInfo &corners = props[static_cast<size_t>(list)];
  if (!corners.is_list || !IntegerType(corners.count_external) ||
      (corners.external_type != PLY_INT && corners.external_type != PLY_UINT))
    return false;
  std::vector<size_t> offsets(props.size());
  const size_t at = static_cast<size_t>(list);
  if (!ScalarOffsets(props, 0, at, offsets, layout.before) ||
      !ScalarOffsets(props, at + 1, props.size(), offsets, layout.after))
    return false;
  layout.count_type = corners.count_external;
  layout.index_type = corners.external_type;
  layout.list_name = corners.name;
  auto field = [&](const char *name, FaceLayout::Field &field) {
    int k = FindProperty(props, name);
    if (k < 0) return true;
    field.present = true;
    field.after = k > list;
    field.offset = offsets[static_cast<size_t>(k)];
    return props[static_cast<size_t>(k)].external_type == PLY_INT;
  };
  return field("material_id", layout.material) && field("segment_id", layout.segment);
}

// Reads the face records from the buffer with the checks, in the order and
// with the messages, of ply_get_element; false when a record fails.
bool ReadDirectFaces(PlyReadState *state, int n, const FaceLayout &layout, int nvertices, FacePolygons &polygons)
{
  const size_t count_bytes = static_cast<size_t>(ply_type_size(layout.count_type));
  const size_t index_bytes = 4;
  const long long most_corners = 255;  // what the record's uchar count holds
  const size_t largest = layout.before + count_bytes + most_corners * index_bytes + layout.after;
  const unsigned char *bytes = nullptr;
  size_t available = 0, used = 0;
  int verts[most_corners];
  auto end_of_file = [state]() {
    if (!state->Failed()) PrintMessage(state->reports, ReportStream::error, "ply_get_element: unexpected end of file\n");
    return false;
  };
  auto id = [&](const unsigned char *record, size_t list_end, const FaceLayout::Field &field, int missing) {
    if (!field.present) return missing;
    int v;
    std::memcpy(&v, record + (field.after ? list_end + field.offset : field.offset), sizeof(v));
    return v;
  };
  bool read = true;
  for (int i = 0; read && i < n; i++) {
    if (available - used < largest) {
      state->Skip(used);
      used = 0;
      bytes = state->Window(largest, available);
    }
    const unsigned char *record = bytes + used;
    const size_t left = available - used;
    if (left < layout.before + count_bytes) return end_of_file();
    const long long corners = IntegerAt(record + layout.before, layout.count_type);
    if (corners < 0 || corners > most_corners) {
      PrintMessage(state->reports, ReportStream::error, "ply_get_element: bad list count %lld for property '%s' of element 'face'\n", corners,
                   layout.list_name.c_str());
      return false;
    }
    const size_t items = layout.before + count_bytes;
    const size_t list_end = items + static_cast<size_t>(corners) * index_bytes;
    if (left < list_end) return end_of_file();
    for (long long k = 0; k < corners; k++) {
      long long index = IntegerAt(record + items + k * index_bytes, layout.index_type);
      if (index > INT_MAX) {
        PrintMessage(state->reports, ReportStream::error, "ply_get_element: %lld does not fit in type int, property '%s' in record %d of element 'face'\n",
                     index, layout.list_name.c_str(), i);
        read = false;
        break;
      }
      verts[k] = static_cast<int>(index);
    }
    if (!read) break;
    if (left < list_end + layout.after) return end_of_file();
    read = polygons.Add(i, verts, static_cast<int>(corners), id(record, list_end, layout.material, -1),
                        id(record, list_end, layout.segment, 0), nvertices, state->reports);
    used += list_end + layout.after;
  }
  state->Skip(used);
  return read;
}

bool ReadFaces(R3Mesh &mesh, PlyReadState *state, int nvertices, const char *path)
{
  int n = 0;
  std::vector<PlyPropertyInfo> props = *ply_element_info(state, "face", &n, nullptr);
  // The published format's own example names the list "vertex_index".
  const char *list_name = (!HasProperty(props, "vertex_indices") && HasProperty(props, "vertex_index")) ? "vertex_index" : "vertex_indices";
  FaceLayout layout;
  const bool direct = DirectFaceLayout(state, props, list_name, layout);
  const int segment_property = FindProperty(props, "segment_id");
  const bool floating_ids = !direct && segment_property >= 0 &&
                            (props[static_cast<size_t>(segment_property)].external_type == PLY_FLOAT ||
                             props[static_cast<size_t>(segment_property)].external_type == PLY_DOUBLE);
  if (!direct) {
    PlyPropertyInfo corners = Scalar(list_name, PLY_INT, offsetof(PlyFace, verts));
    corners.is_list = true;
    corners.count_external = corners.count_internal = PLY_UCHAR;
    corners.count_offset = offsetof(PlyFace, nverts);
    if (HasProperty(props, list_name)) ply_request_property(state, "face", corners);
    if (HasProperty(props, "material_id")) ply_request_property(state, "face", Scalar("material_id", PLY_INT, offsetof(PlyFace, material)));
    // A segment_id of a floating type is read as written, to say where one
    // is no whole number in the int range: cut to one, as the conversion to
    // int always did, distinct values could become one segment.
    if (floating_ids)
      ply_request_property(state, "face", Scalar("segment_id", PLY_DOUBLE, offsetof(PlyFace, segment_value)));
    else if (HasProperty(props, "segment_id"))
      ply_request_property(state, "face", Scalar("segment_id", PLY_INT, offsetof(PlyFace, segment)));
  }
  long long not_whole = 0;
  int first_not_whole = -1;
  double first_value = 0;
  if (!ply_select_element(state, "face")) return false;

  // A closed triangle mesh has one and a half edges per face.
  // Counted wide: a count near the int range would overflow in the sum.
  const size_t room = FaceRoom(state, n, props, list_name);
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
  FacePolygons polygons;
  polygons.Reserve(room);
  bool all_read = true;
  if (direct) {
    all_read = ReadDirectFaces(state, n, layout, nvertices, polygons);
  } else {
    for (int i = 0; all_read && i < n; i++) {
      PlyFace face = {0, nullptr, -1, 0, 0};
      all_read = ply_get_element(state, &face);
      if (all_read && floating_ids) {
        const double value = face.segment_value;
        face.segment = ply_saturated_int(value);
        if (!(value == std::trunc(value) && value >= INT_MIN && value <= INT_MAX) && not_whole++ == 0) {
          first_not_whole = i;
          first_value = value;
        }
      }
      all_read = all_read &&
                 polygons.Add(i, face.verts, face.nverts, face.material, face.segment, nvertices, state->reports);
      std::free(face.verts);
    }
  }
  if (not_whole > 0)
    ReportWarning(state->reports,
                  "PLY file %s: %lld face records have a segment_id that is no whole number in the int range (the "
                  "first, record %d counted from 0, has %.17g): each was cut to a whole number in it",
                  path, not_whole, first_not_whole, first_value);
  // The records before a failed one still make their faces.
  const std::vector<int> &corner_ids = polygons.corner_ids, &polygon_end = polygons.polygon_end;
  const std::vector<int> &materials = polygons.materials, &segments = polygons.segments;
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

int ReadPlyFile(R3Mesh &mesh, const char *path, ReportSink &reports)
{
  FILE *file = std::fopen(path, "rb");
  if (!file) {
    ReportError(reports, SystemError{errno}, "Unable to open file: %s", path);
    return 0;
  }
  std::vector<std::string> names;
  std::unique_ptr<PlyReadState> state = ply_begin_reading(file, &names, reports);
  if (!state) {
    ReportError(reports, "Unable to read ply file: %s", path);
    std::fclose(file);
    return 0;
  }
  bool ok = true;
  int nvertices = 0;  // records of the vertex element read
  for (size_t e = 0; ok && e < names.size(); e++) {
    const char *name = names[e].c_str();
    if (names[e] == "vertex") ok = ReadVertices(mesh, state.get(), nvertices);
    else if (names[e] == "face") ok = ReadFaces(mesh, state.get(), nvertices, path);
    else ok = ply_get_other_element(state.get(), name, state->elements[e].num);
  }
  state.reset();
  std::fclose(file);
  if (!ok) {
    ReportError(reports, "Unable to read ply file: %s", path);
    return 0;
  }
  return FaceCount(mesh, path, reports);
}

}  // namespace mora
