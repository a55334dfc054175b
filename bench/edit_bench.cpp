// Times one kind of mesh edit on a whole mesh, ours or OpenMesh's TriMesh,
// in its own process:   edit_bench divide|rotate|contract ours|openmesh FILE
// divide: every face of the file divided at its centroid (our DivideFace,
//   OpenMesh's face split at the same point);
// rotate: every edge in id order (our RotateEdge, OpenMesh's flip where
//   is_flip_ok);
// contract: 100,000 seeded random edges contracted at their midpoint (our
//   ContractEdge, OpenMesh's collapse where is_collapse_ok, followed by its
//   garbage collection).
// Loading and tearing down are not timed.
// Prints "<seconds> <done> <refused> <vertices> <edges> <faces>" (counts after).
#include <cstdio>
#include <memory>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <mora/ElapsedTimer.h>
#include <mora/R3Mesh.h>

#include "ConsoleReports.h"

using namespace mora;

namespace {

// The library's reports, printed as the programs print them.
ConsoleReports reports;

}  // namespace

namespace {

using TriMesh = OpenMesh::TriMesh_ArrayKernelT<>;

const int contractions = 100000;
const unsigned seed = 20261231;

struct Result {
  long done = 0, refused = 0;
};

Result Ours(const std::string &job, R3Mesh &mesh)
{
  Result result;
  if (job == "divide") {
    std::vector<R3MeshFace *> faces(static_cast<size_t>(mesh.faces.NEntries()));
    for (size_t i = 0; i < faces.size(); i++) faces[i] = mesh.faces[static_cast<int>(i)];
    for (R3MeshFace *face : faces) {
      mesh.DivideFace(face, mesh.FaceCentroid(face));
      result.done++;
    }
  } else if (job == "rotate") {
    for (int i = 0; i < mesh.edges.NEntries(); i++) {
      if (mesh.RotateEdge(mesh.edges[i])) result.done++;
      else result.refused++;
    }
  } else {
    std::mt19937 random(seed);
    for (int i = 0; i < contractions; i++) {
      R3MeshEdge *edge = mesh.edges[static_cast<int>(random() % static_cast<unsigned>(mesh.edges.NEntries()))];
      if (mesh.ContractEdge(edge)) result.done++;
      else result.refused++;
    }
  }
  return result;
}

Result Theirs(const std::string &job, TriMesh &mesh)
{
  Result result;
  if (job == "divide") {
    const int n = static_cast<int>(mesh.n_faces());
    for (int i = 0; i < n; i++) {
      TriMesh::FaceHandle face(i);
      TriMesh::Point sum(0, 0, 0);
      for (TriMesh::VertexHandle v : mesh.fv_range(face)) sum += mesh.point(v);
      mesh.split(face, sum / 3);
      result.done++;
    }
  } else if (job == "rotate") {
    const int n = static_cast<int>(mesh.n_edges());
    for (int i = 0; i < n; i++) {
      TriMesh::EdgeHandle edge(i);
      if (mesh.is_flip_ok(edge)) {
        mesh.flip(edge);
        result.done++;
      } else {
        result.refused++;
      }
    }
  } else {
    std::mt19937 random(seed);
    for (int i = 0; i < contractions; i++) {
      // Edges a collapse has deleted stay in the arrays until the garbage
      // collection; another draw picks a live one.
      TriMesh::EdgeHandle edge;
      do edge = TriMesh::EdgeHandle(static_cast<int>(random() % static_cast<unsigned>(mesh.n_edges())));
      while (mesh.status(edge).deleted());
      TriMesh::HalfedgeHandle half = mesh.halfedge_handle(edge, 0);
      if (!mesh.is_collapse_ok(half)) {
        result.refused++;
        continue;
      }
      TriMesh::VertexHandle from = mesh.from_vertex_handle(half), to = mesh.to_vertex_handle(half);
      mesh.set_point(to, (mesh.point(from) + mesh.point(to)) / 2);
      mesh.collapse(half);
      result.done++;
    }
    mesh.garbage_collection();
  }
  return result;
}

void Report(double seconds, const Result &result, long vertices, long edges, long faces)
{
  std::printf("%.6f %ld %ld %ld %ld %ld\n", seconds, result.done, result.refused, vertices, edges, faces);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
  std::string job = argc == 4 ? argv[1] : "", side = argc == 4 ? argv[2] : "";
  if ((job != "divide" && job != "rotate" && job != "contract") || (side != "ours" && side != "openmesh")) {
    std::fprintf(stderr, "Usage: edit_bench divide|rotate|contract ours|openmesh FILE\n");
    return 1;
  }
  const char *path = argv[3];
  if (side == "ours") {
    R3Mesh *mesh = new R3Mesh;
    if (mesh->LoadFile(path, reports) <= 0) return 1;
    ElapsedTimer timer;
    Result result = Ours(job, *mesh);
    Report(timer.Elapsed(), result, mesh->vertices.NEntries(), mesh->edges.NEntries(), mesh->faces.NEntries());
  } else {
    TriMesh *mesh = new TriMesh;
    mesh->request_vertex_status();
    mesh->request_edge_status();
    mesh->request_halfedge_status();
    mesh->request_face_status();
    if (!OpenMesh::IO::read_mesh(*mesh, path)) return 1;
    ElapsedTimer timer;
    Result result = Theirs(job, *mesh);
    Report(timer.Elapsed(), result, static_cast<long>(mesh->n_vertices()), static_cast<long>(mesh->n_edges()),
           static_cast<long>(mesh->n_faces()));
  }
  std::_Exit(0);  // tearing down is not part of the edit
}
