// Reading point sets: the vertices of a PLY file, with an integer label per
// point when the file has one, or the rows of an N x 3 array in a NumPy
// .npy file.
#pragma once

#include <vector>

#include <mora/R3Point.h>
#include <mora/Report.h>

namespace mora {

struct PointSet {
  std::vector<R3Point> points;
  // One per point, from a PLY file's vertex property "label" when it was
  // asked for; empty otherwise.
  std::vector<int> labels;
};

// Reads the point file by its extension (in capitals or not):
// - .ply (ASCII or binary): the "vertex" element's x, y and z, of any
//   number type, and with wantLabels its property "label", which must be
//   of an integer type (char to uint; a uint past the int range is refused);
//   other elements, faces too, are read past.
// - .npy: an array of shape (N, 3) of float32, float64 or an integer type,
//   of either byte order, in C or Fortran order (format versions 1.0, 2.0
//   and 3.0). Its header is read up to 1 MiB and its data must be all there;
//   bytes after the data are ignored, with a warning.
// Input of unknown size is read up to the readers' bound, records
// allocated as they arrive. False, with why in the reports, for a file that
// cannot be read so or holds no point (a PLY file that ends inside an
// element also stops the programs, as the mesh reader does).
bool ReadPointFile(const char *path, bool wantLabels, PointSet &set, ReportSink &reports);

// Whether the path names a .npy file (by its extension).
bool IsNpyPath(const char *path);

}  // namespace mora
