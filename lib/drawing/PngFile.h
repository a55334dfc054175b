// PNG images through libpng: 8 bits per channel, RGB or RGBA, no
// interlacing, and nothing but the pixels (no time or text chunk), so the
// same picture always gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include <mora/R2Raster.h>

namespace mora {

// The PNG file of a raster of 3 (RGB) or 4 (RGBA) components, its bottom
// row (row 0) the last row of the image; false, with why in error, when it
// cannot be made.
bool EncodePng(const R2Raster &raster, std::vector<unsigned char> &png, std::string &error);

}  // namespace mora
