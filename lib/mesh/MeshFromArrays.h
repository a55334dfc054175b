// A mesh built from arrays of vertex coordinates and face corners the way
// the file readers build one: the vertices in order, then every triangle
// under the readers' rules (AddTriangle: corners that are not three
// different vertices skip the face, a face the mesh refuses is re-created
// on three new vertices at the same places).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <mora/R3Mesh.h>

namespace mora {

struct MeshFromArraysResult {
  std::unique_ptr<R3Mesh> mesh;  // null on failure
  std::string failure;           // why there is no mesh
  std::vector<std::string> warnings;
};

// points holds x, y, z of each of the nvertices vertices; corners the three
// vertex indices of each of the nfaces faces. Fails for an index outside
// the vertices, more than 2^29 vertices or faces, or a mesh without faces;
// says in a warning how many faces were refused or skipped.
MeshFromArraysResult MeshFromArrays(const double *points, size_t nvertices, const int64_t *corners, size_t nfaces);

}  // namespace mora
