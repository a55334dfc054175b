// Small meshes whose paths and cuts can be worked out by hand, written as
// PLY files with per-face segment ids.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace mora {

struct FixturePoint {
  double x, y, z;
};

struct FixtureMesh {
  std::vector<FixturePoint> points;
  std::vector<std::vector<int>> faces;  // three corner ids each
  std::vector<int> segments;            // one id per face
};

// An ASCII PLY file of the mesh with a segment_id per face.
inline std::string PlyText(const FixtureMesh &mesh)
{
  std::string text = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(mesh.points.size()) +
                     "\nproperty double x\nproperty double y\nproperty double z\nelement face " +
                     std::to_string(mesh.faces.size()) +
                     "\nproperty list uchar int vertex_indices\nproperty int segment_id\nend_header\n";
  char line[256];
  for (const FixturePoint &p : mesh.points) {
    std::snprintf(line, sizeof(line), "%.17g %.17g %.17g\n", p.x, p.y, p.z);
    text += line;
  }
  for (size_t f = 0; f < mesh.faces.size(); f++) {
    const std::vector<int> &c = mesh.faces[f];
    std::snprintf(line, sizeof(line), "3 %d %d %d %d\n", c[0], c[1], c[2], mesh.segments[f]);
    text += line;
  }
  return text;
}

// A grid of columns x rows quads in the plane z = 0, each quad split by the
// diagonal from its lower left to its upper right corner. Vertex (c, r) is
// r * (columns + 1) + c at (c, r); the quad (c, r) holds faces
// 2 * (r * columns + c) (lower right) and that + 1 (upper left).
inline FixtureMesh Strip(int columns, int rows)
{
  FixtureMesh mesh;
  for (int r = 0; r <= rows; r++)
    for (int c = 0; c <= columns; c++) mesh.points.push_back({double(c), double(r), 0});
  auto v = [columns](int c, int r) { return r * (columns + 1) + c; };
  for (int r = 0; r < rows; r++)
    for (int c = 0; c < columns; c++) {
      mesh.faces.push_back({v(c, r), v(c + 1, r), v(c + 1, r + 1)});
      mesh.faces.push_back({v(c, r), v(c + 1, r + 1), v(c, r + 1)});
    }
  mesh.segments.assign(mesh.faces.size(), 0);
  return mesh;
}

// Two unit squares of two faces each, vertices 0 .. 3 and 4 .. 7, that
// share no vertex.
inline FixtureMesh TwoSquares()
{
  FixtureMesh mesh = Strip(1, 1);
  for (int k = 0; k < 4; k++) mesh.points.push_back({mesh.points[k].x + 5, mesh.points[k].y, 0});
  mesh.faces.push_back({4, 5, 7});
  mesh.faces.push_back({4, 7, 6});
  mesh.segments.assign(mesh.faces.size(), 0);
  return mesh;
}

// An open tube: rings of `around` vertices on the unit circle at the heights
// z[0] < z[1] < ...; vertex (c, r) is r * around + c. Between rings r and
// r + 1 the quad at column c holds faces 2 * (r * around + c) and that + 1,
// so the faces of band r are 2 * r * around .. 2 * (r + 1) * around - 1.
inline FixtureMesh Tube(int around, const std::vector<double> &z)
{
  FixtureMesh mesh;
  const double pi = 3.14159265358979323846;
  for (double height : z)
    for (int c = 0; c < around; c++)
      mesh.points.push_back({std::cos(2 * pi * c / around), std::sin(2 * pi * c / around), height});
  auto v = [around](int c, int r) { return r * around + (c % around); };
  for (int r = 0; r + 1 < static_cast<int>(z.size()); r++)
    for (int c = 0; c < around; c++) {
      mesh.faces.push_back({v(c, r), v(c + 1, r), v(c + 1, r + 1)});
      mesh.faces.push_back({v(c, r), v(c + 1, r + 1), v(c, r + 1)});
    }
  mesh.segments.assign(mesh.faces.size(), 0);
  return mesh;
}

}  // namespace mora
