// Pieces the mesh readers other than OFF share: word splitting that matches
// the C library's "%s", fans of triangles, and the table of the vertices a
// file has listed.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <mora/R3Mesh.h>
#include <mora/Report.h>

namespace mora {

// The vertices in the order the file listed them. A refused face is
// re-created on new mesh vertices, so once vertex and face records
// interleave, a file index is no longer a mesh id: indices are resolved
// here, and one outside the vertices read so far names none (null).
class FileVertices {
public:
  void Add(R3MeshVertex *vertex) { list.push_back(vertex); }
  long long Count() const { return static_cast<long long>(list.size()); }
  R3MeshVertex *At(long long index) const
  {
    return (index >= 0 && index < Count()) ? list[static_cast<size_t>(index)] : nullptr;
  }
  void Reserve(size_t n) { list.reserve(n); }

private:
  std::vector<R3MeshVertex *> list;
};

// Copies the next word (what "%s" reads: white space skipped, then every
// character up to the next white space) into word; returns the text after
// it, or null when there is no word.
const char *NextWord(const char *text, std::string &word);

// Splits a line in place at the given separator characters; the line's own
// line break always separates, so it is never a word.
void SplitWords(char *line, const char *separators, std::vector<char *> &words);

// Makes the fan of triangles (first, k-th, (k+1)-th corner), k = 2 ... n-1,
// each under the shared rules; returns how many faces it made.
int AddFan(R3Mesh &mesh, R3MeshVertex *const *corners, size_t n);

// The mesh's face count at the end of a read that went well; a file that
// gave no faces is a failed read, and says so.
int FaceCount(const R3Mesh &mesh, const char *path, ReportSink &reports);

}  // namespace mora
