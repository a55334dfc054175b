/*
 * Decodes a JPEG file with libjpeg into one packed buffer, three bytes a pixel.
 */
#include "JpegFile.h"

#include <cstdio>

#include <jpeglib.h>

std::vector<unsigned char> DecodeJpeg(const std::string &path, int *width, int *height)
{
  FILE *file = fopen(path.c_str(), "rb");
  if (!file) return {};
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  *width = static_cast<int>(info.output_width);
  *height = static_cast<int>(info.output_height);
  std::vector<unsigned char> pixels(static_cast<size_t>(*width) * *height * 3);
  while (info.output_scanline < info.output_height) {
    // output_scanline counts the rows already decoded, so it both ends the loop and places the
    // next row: in an image 10 wide, row 2 starts at byte 60.
    JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * *width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  fclose(file);
  return pixels;
}
