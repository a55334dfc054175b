// Everything a mesh holds, record by record (which records, in which order,
// linked to which, and every field the library sets), so that a test can
// tell whether an operation changed anything at all.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <mora/R3Mesh.h>

namespace mora {

// Flattens a mesh into one list of 64-bit words, so that comparing two meshes is comparing two
// lists. The constructor walks vertices, edges, faces and the mesh's box in a fixed order; Begin
// marks where a record starts and the Add overloads turn each field into a word. Difference finds
// the first unequal word and uses the marks to name its record. Links are stored as addresses, so
// only snapshots of the same live records can match.
class MeshSnapshot {
public:
  explicit MeshSnapshot(const R3Mesh &mesh)
  {
    const size_t nv = static_cast<size_t>(mesh.vertices.NEntries()), ne = static_cast<size_t>(mesh.edges.NEntries()),
                 nf = static_cast<size_t>(mesh.faces.NEntries());
    // A vertex takes 10 words plus one per listed edge, an edge 8 plus its listing at two end
    // points, a face 21 and the mesh 7; the rest is slack.
    words.reserve(10 * nv + 11 * ne + 25 * nf + 8);
    marks.reserve(nv + ne + nf + 1);
    for (int i = 0; i < mesh.vertices.NEntries(); i++) {
      const R3MeshVertex *v = mesh.vertices[i];
      Begin("vertex", i, v);
      Add(v->position.x, v->position.y, v->position.z, v->normal.x, v->normal.y, v->normal.z);
      Add(v->id, v->flags, v->edges.NEntries());
      for (int k = 0; k < v->edges.NEntries(); k++) Add(v->edges[k]);
    }
    for (int i = 0; i < mesh.edges.NEntries(); i++) {
      const R3MeshEdge *e = mesh.edges[i];
      Begin("edge", i, e);
      Add(e->vertex[0], e->vertex[1], e->face[0], e->face[1]);
      Add(e->length, e->id, e->flags);
    }
    for (int i = 0; i < mesh.faces.NEntries(); i++) {
      const R3MeshFace *f = mesh.faces[i];
      Begin("face", i, f);
      Add(f->vertex[0], f->vertex[1], f->vertex[2], f->edge[0], f->edge[1], f->edge[2]);
      Add(f->plane.a, f->plane.b, f->plane.c, f->plane.d);
      Add(f->bbox.min.x, f->bbox.min.y, f->bbox.min.z, f->bbox.max.x, f->bbox.max.y, f->bbox.max.z);
      Add(f->material, f->segment, f->id, f->flags);
    }
    Begin("mesh", 0, nullptr);
    Add(mesh.bbox.min.x, mesh.bbox.min.y, mesh.bbox.min.z, mesh.bbox.max.x, mesh.bbox.max.y, mesh.bbox.max.z);
  }

  // Empty when the two are the same, else the first record that differs.
  std::string Difference(const MeshSnapshot &other) const
  {
    size_t n = words.size() < other.words.size() ? words.size() : other.words.size();
    size_t i = 0;
    while (i < n && words[i] == other.words[i]) i++;
    if (i == n && words.size() == other.words.size()) return "";
    std::string where = "the end";
    // Marks are in rising order, so the last one at or before i wins: with marks at 0, 12 and 24,
    // word 15 belongs to the record at 12.
    for (const Mark &mark : marks)
      if (mark.at <= i) where = std::string(mark.kind) + " " + std::to_string(mark.index);
    return "differs at " + where;
  }

private:
  struct Mark {
    size_t at;
    const char *kind;
    int index;
  };

  void Begin(const char *kind, int i, const void *record)
  {
    marks.push_back({words.size(), kind, i});
    Add(record);
  }
  void Put(unsigned long long word) { words.push_back(word); }
  void Add(double x)
  {
    // Copying the bits makes the comparison exact: a NaN matches the same NaN, while 0.0 and -0.0
    // differ.
    unsigned long long bits;
    std::memcpy(&bits, &x, sizeof bits);
    Put(bits);
  }
  void Add(int x) { Put(static_cast<unsigned long long>(static_cast<long long>(x))); }
  void Add(unsigned x) { Put(x); }
  void Add(const void *p) { Put(reinterpret_cast<unsigned long long>(p)); }
  template <class First, class Second, class... Rest>
  void Add(First first, Second second, Rest... rest)
  {
    Add(first);
    Add(second, rest...);
  }

  std::vector<unsigned long long> words;
  std::vector<Mark> marks;
};

}  // namespace mora
