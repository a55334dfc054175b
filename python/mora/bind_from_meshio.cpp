// mora.Mesh.from_meshio(m): the mesh of a meshio.Mesh, whatever format
// meshio read it from: its surface cells (triangles, quads, polygons, and
// the corners of their higher-order kinds) as triangles, in cell order.
#include "Binding.h"

#include <map>
#include <string>

namespace mora::python {

namespace {

// How many of a cell's nodes are its corners: all of a polygon's, the first
// three or four of a triangle or quad of any order (meshio lists the corners
// first); 0 for a cell that is no surface polygon.
int SurfaceCorners(const std::string &type, bool &higherOrder)
{
  higherOrder = false;
  if (type == "polygon") return -1;
  for (const auto &kind : {std::make_pair(std::string("triangle"), 3), std::make_pair(std::string("quad"), 4)}) {
    if (type.compare(0, kind.first.size(), kind.first) != 0) continue;
    const std::string order = type.substr(kind.first.size());
    if (order.find_first_not_of("0123456789") != std::string::npos) return 0;
    higherOrder = !order.empty();
    return kind.second;
  }
  return 0;
}

// A block's cells as rows of node indices.
std::vector<std::vector<int64_t>> CellRows(const py::handle &data)
{
  std::vector<std::vector<int64_t>> rows;
  py::array array = py::array::ensure(data);
  if (array && array.ndim() == 2 && (array.dtype().kind() == 'i' || array.dtype().kind() == 'u')) {
    py::array_t<int64_t, py::array::c_style | py::array::forcecast> cells(array);
    const py::ssize_t n = cells.shape(0), k = cells.shape(1);
    const int64_t *values = cells.data();
    rows.reserve(static_cast<size_t>(n));
    for (py::ssize_t i = 0; i < n; i++) rows.emplace_back(values + i * k, values + (i + 1) * k);
    return rows;
  }
  // Polygons of different sizes in one block: a sequence of sequences.
  for (const py::handle &row : data) {
    py::array_t<int64_t> nodes = IntegerArray(row, "a polygon of the cells", 1);
    rows.emplace_back(nodes.data(), nodes.data() + nodes.shape(0));
  }
  return rows;
}

MeshHandle FromMeshio(const py::object &m)
{
  if (!py::hasattr(m, "points") || !py::hasattr(m, "cells"))
    throw InputFailure{"from_meshio takes a meshio.Mesh (an object with points and cells)"};
  py::array points_array = py::array::ensure(m.attr("points"));
  if (!points_array || points_array.ndim() != 2 || (points_array.shape(1) != 2 && points_array.shape(1) != 3))
    throw InputFailure{"the meshio mesh's points must have the shape (N, 2) or (N, 3)"};
  py::array_t<double, py::array::c_style | py::array::forcecast> given(points_array);
  // Points in the plane lie at z = 0.
  const py::ssize_t npoints = given.shape(0), dims = given.shape(1);
  py::array_t<double> vertices({npoints, static_cast<py::ssize_t>(3)});
  double *out = vertices.mutable_data();
  for (py::ssize_t i = 0; i < npoints; i++)
    for (py::ssize_t k = 0; k < 3; k++) out[3 * i + k] = k < dims ? given.data()[i * dims + k] : 0.0;

  std::vector<int64_t> corners;
  std::map<std::string, size_t> left_out, corners_only;
  for (const py::handle &block : m.attr("cells")) {
    // A CellBlock, or the (type, data) pair of older meshio versions.
    const bool named = py::hasattr(block, "type");
    const std::string type =
        py::str(named ? py::object(block.attr("type")) : py::object(block[py::int_(0)]));
    const py::object data = named ? py::object(block.attr("data")) : py::object(block[py::int_(1)]);
    bool higher_order = false;
    const int wanted = SurfaceCorners(type, higher_order);
    const std::vector<std::vector<int64_t>> rows = CellRows(data);
    if (wanted == 0) {
      if (!rows.empty()) left_out[type] += rows.size();
      continue;
    }
    if (higher_order && !rows.empty()) corners_only[type] += rows.size();
    for (const std::vector<int64_t> &row : rows) {
      const size_t n = wanted < 0 ? row.size() : static_cast<size_t>(wanted);
      if (row.size() < n || n < 3)
        throw InputFailure{"a " + type + " cell of the meshio mesh has " + std::to_string(row.size()) + " nodes"};
      // The fan (first, k-th, (k+1)-th corner), as the mesh readers make it.
      for (size_t k = 2; k < n; k++) corners.insert(corners.end(), {row[0], row[k - 1], row[k]});
    }
  }
  auto listing = [](const std::map<std::string, size_t> &counts) {
    std::string text;
    for (const auto &count : counts) text += (text.empty() ? "" : ", ") + std::to_string(count.second) + " " + count.first;
    return text;
  };
  if (corners.empty())
    throw InputFailure{"the meshio mesh holds no triangles, quads or polygons" +
                       (left_out.empty() ? std::string() : " (only " + listing(left_out) + " cells)")};
  std::vector<std::string> notes;
  if (!left_out.empty())
    notes.push_back("from_meshio left out the cells that are no surface polygons: " + listing(left_out));
  if (!corners_only.empty())
    notes.push_back("from_meshio took the corners only of the higher-order cells: " + listing(corners_only));
  Warn(notes);
  py::array_t<int64_t> faces({static_cast<py::ssize_t>(corners.size() / 3), static_cast<py::ssize_t>(3)});
  std::copy(corners.begin(), corners.end(), faces.mutable_data());
  return MeshOfArrays(vertices, faces);
}

}  // namespace

MORA_BINDING(1, from_meshio)
{
  py::reinterpret_borrow<py::class_<Mesh, MeshHandle>>(module.attr("Mesh"))
      .def_static("from_meshio", &FromMeshio, py::arg("m"),
                  "The mesh of a meshio.Mesh, from any format meshio reads: its points ((N, 2) ones at z = 0) and "
                  "its surface cells in order, triangles as they are, quads and polygons as fans of triangles "
                  "(first, k-th, (k+1)-th corner, as the file readers make them), triangles and quads of higher "
                  "order by their corners; other cells (lines, volumes) are left out with a warning.");
}

}  // namespace mora::python
