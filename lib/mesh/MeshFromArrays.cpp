/*
 * Turns plain coordinate and index arrays into a mesh in two passes: the corner indices are
 * checked and narrowed to int before any mesh exists, then vertices and triangles are added in
 * array order. AddTriangle decides what becomes of an awkward face, and the loop here only counts
 * the outcomes for the closing warnings.
 */
#include <mora/MeshFromArrays.h>

#include <cerrno>

#include <mora/MeshReaders.h>

namespace mora {

std::unique_ptr<R3Mesh> MeshFromArrays(const double *points, size_t nvertices, const int64_t *corners, size_t nfaces,
                                       ReportSink &reports)
{
  // With both counts at most 2^29, the largest number derived from them, 3 * nfaces = 1610612736,
  // still fits a 32-bit int.
  if (nvertices > (1u << 29) || nfaces > (1u << 29)) {
    PrintMessage(reports, ReportStream::error, "the mesh has too many vertices or faces\n");
    return nullptr;
  }
  std::vector<int> ids(3 * nfaces);
  for (size_t k = 0; k < 3 * nfaces; k++) {
    if (corners[k] < 0 || corners[k] >= static_cast<int64_t>(nvertices)) {
      PrintMessage(reports, ReportStream::error, "face %zu names vertex %lld, outside 0 .. %lld\n", k / 3,
                   static_cast<long long>(corners[k]), static_cast<long long>(nvertices) - 1);
      return nullptr;
    }
    ids[k] = static_cast<int>(corners[k]);
  }

  auto mesh = std::make_unique<R3Mesh>();
  mesh->vertices.Resize(static_cast<int>(nvertices));
  mesh->faces.Resize(static_cast<int>(nfaces));
  // In a closed triangle mesh each edge is shared by two faces, so there are 3/2 edges per face: 4
  // faces give 6. Open meshes can have more.
  mesh->edges.Resize(static_cast<int>(nfaces + nfaces / 2));
  mesh->ReserveRecords(nvertices, nfaces + nfaces / 2, nfaces);
  for (size_t i = 0; i < nvertices; i++) mesh->NewVertex(R3Point(points[3 * i], points[3 * i + 1], points[3 * i + 2]));
  mesh->ReserveEdgeLists(ids.data(), ids.size());
  // Refused faces add vertices (and may move the array), so vertices are
  // looked up anew each time; the given indices stay valid.
  int refused = 0, skipped = 0;
  for (size_t t = 0; t < ids.size(); t += 3) {
    // A re-created face is recognised by the vertex count alone, since AddTriangle adds vertices
    // only after a refusal; a skipped face returns null and leaves the count as it was.
    const int before = mesh->vertices.NEntries();
    if (!AddTriangle(*mesh, mesh->vertices.Kth(ids[t]), mesh->vertices.Kth(ids[t + 1]), mesh->vertices.Kth(ids[t + 2])))
      skipped++;
    else if (mesh->vertices.NEntries() != before)
      refused++;
  }
  if (mesh->faces.NEntries() == 0) {
    PrintMessage(reports, ReportStream::error, "the mesh has no faces\n");
    return nullptr;
  }
  errno = 0;  // the warnings are about the arrays, not a system call
  if (refused > 0)
    ReportWarning(reports,
                  "%d faces were refused by the mesh (a third face on an edge, or a second one running along it the "
                  "same way) and re-created on three new vertices each",
                  refused);
  if (skipped > 0)
    ReportWarning(reports, "%d faces whose corners are not three different vertices were skipped", skipped);
  return mesh;
}

}  // namespace mora
