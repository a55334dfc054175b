// Everything a mesh holds, record by record (which records, in which order,
// linked to which, and every field the library sets), so that a test can
// tell whether an operation changed anything at all.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "R3Mesh.h"

class MeshSnapshot {
public:
  explicit MeshSnapshot(const R3Mesh &mesh)
  {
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
    for (const Mark &mark : marks)
      if (mark.at <= i) where = mark.what;
    return "differs at " + where;
  }

private:
  struct Mark {
    size_t at;
    std::string what;
  };

  void Begin(const char *kind, int i, const void *record)
  {
    marks.push_back({words.size(), std::string(kind) + " " + std::to_string(i)});
    Add(record);
  }
  template <class... Rest>
  void Add(double x, Rest... rest)
  {
    unsigned long long bits;
    std::memcpy(&bits, &x, sizeof bits);
    words.push_back(bits);
    Add(rest...);
  }
  template <class... Rest>
  void Add(int x, Rest... rest)
  {
    words.push_back(static_cast<unsigned long long>(static_cast<long long>(x)));
    Add(rest...);
  }
  template <class... Rest>
  void Add(unsigned x, Rest... rest)
  {
    words.push_back(x);
    Add(rest...);
  }
  template <class... Rest>
  void Add(const void *p, Rest... rest)
  {
    words.push_back(reinterpret_cast<unsigned long long>(p));
    Add(rest...);
  }
  void Add() {}

  std::vector<unsigned long long> words;
  std::vector<Mark> marks;
};
