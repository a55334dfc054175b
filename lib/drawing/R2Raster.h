// An image in memory as GL reads it back: rows bottom first, pixels left to
// right, components in the order luminance, luminance-alpha, RGB or RGBA.
#pragma once

#include <cstddef>
#include <vector>

#include <mora/Report.h>

namespace mora {

struct R2Raster {
  int width = 0;
  int height = 0;
  int components = 0;  // bytes per pixel: 1, 2, 3 or 4
  int rowSize = 0;     // bytes per row, at least width * components
  std::vector<unsigned char> pixels;  // rowSize * height bytes; row 0 is the bottom row

  R2Raster() = default;
  // A zero-filled raster with the given row size.
  R2Raster(int width, int height, int components, int rowSize);
  // A zero-filled window capture of 3 components whose rows are padded to a
  // multiple of 4 bytes, as GL packs them by default.
  static R2Raster WindowCapture(int width, int height);

  unsigned char *Row(int row) { return pixels.data() + static_cast<size_t>(row) * rowSize; }
  const unsigned char *Row(int row) const { return pixels.data() + static_cast<size_t>(row) * rowSize; }
};

// glReadPixels of the whole raster from (0, 0) in the format its component
// count names; any other count reads nothing.
void ReadFramebuffer(R2Raster &raster);

// Writes the raster in the format the name's extension selects (".bmp",
// ".ppm", ".jpg" or ".jpeg", ".raw"; ".tif" is reported as unsupported),
// whole or not at all (OutputFile). Non-zero on success, 0 on failure, with
// the failure's message in the reports.
int WriteImageFile(const R2Raster &raster, const char *filename, ReportSink &reports);

}  // namespace mora
