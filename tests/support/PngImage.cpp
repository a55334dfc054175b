/*
 * Decodes a PNG file through libpng's simplified interface, header first and pixels second; ok is
 * set only after both steps succeed.
 */
#include "PngImage.h"

#include <cstdio>
#include <memory>

#include <png.h>

PngImage DecodePng(const std::string &path, std::string *error)
{
  PngImage image;
  png_image reader{};
  reader.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&reader, path.c_str())) {
    if (error) *error = reader.message;
    return image;
  }
  const bool alpha = reader.format & PNG_FORMAT_FLAG_ALPHA;
  // Set between the two steps, the format makes libpng convert to 8-bit channels, and
  // PNG_IMAGE_SIZE below is computed from it.
  reader.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  image.width = static_cast<int>(reader.width);
  image.height = static_cast<int>(reader.height);
  image.channels = alpha ? 4 : 3;
  image.rgb.resize(PNG_IMAGE_SIZE(reader));
  if (!png_image_finish_read(&reader, nullptr, image.rgb.data(), 0, nullptr)) {
    if (error) *error = reader.message;
    png_image_free(&reader);
    image.rgb.clear();
    return image;
  }
  image.ok = true;
  return image;
}
