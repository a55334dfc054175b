// A mesh built from arrays of vertex coordinates and face corners the way
// the file readers build one: the vertices in order, then every triangle
// under the readers' rules (AddTriangle: corners that are not three
// different vertices skip the face, a face the mesh refuses is re-created
// on three new vertices at the same places).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <mora/R3Mesh.h>
#include <mora/Report.h>

namespace mora {

// points holds x, y, z of each of the nvertices vertices; corners the three
// vertex indices of each of the nfaces faces. Null, with why in a message,
// for an index outside the vertices, more than 2^29 vertices or faces, or
// a mesh without faces; how many faces were refused or skipped is said in
// warnings.
std::unique_ptr<R3Mesh> MeshFromArrays(const double *points, size_t nvertices, const int64_t *corners, size_t nfaces,
                                       ReportSink &reports);

}  // namespace mora
