// The raster of a window capture, its read-back from GL, and the image file
// writers (BMP, PPM, JPEG through libjpeg, RAW).
#include <mora/R2Raster.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <GL/gl.h>
#include <jpeglib.h>

#include <mora/Report.h>

namespace mora {

R2Raster::R2Raster(int width, int height, int components, int rowSize)
  : width(width), height(height), components(components), rowSize(rowSize),
    pixels(static_cast<size_t>(rowSize) * static_cast<size_t>(height), 0)
{
}

R2Raster R2Raster::WindowCapture(int width, int height)
{
  const int rowSize = (3 * width + 3) / 4 * 4;  // GL's default pack alignment of 4
  return R2Raster(width, height, 3, rowSize);
}

void ReadFramebuffer(R2Raster &raster)
{
  GLenum format;
  switch (raster.components) {
  case 1: format = GL_LUMINANCE; break;
  case 2: format = GL_LUMINANCE_ALPHA; break;
  case 3: format = GL_RGB; break;
  case 4: format = GL_RGBA; break;
  default: return;
  }
  glReadPixels(0, 0, raster.width, raster.height, format, GL_UNSIGNED_BYTE, raster.pixels.data());
}

namespace {

struct FileCloser {
  void operator()(FILE *file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Closes the file; false when any write to it failed, also one that the
// stream only attempted while closing (a full disk shows here for a small
// image that fits in the stream's buffer).
bool CloseWritten(File &file)
{
  FILE *stream = file.release();
  const bool failed = ferror(stream) != 0;
  return fclose(stream) == 0 && !failed;
}

// The BMP, PPM and JPEG file, or null with their message when it cannot be
// opened.
File OpenImage(const char *filename, const char *mode)
{
  File file(fopen(filename, mode));
  if (!file) fprintf(stderr, "Unable to open image file: %s", filename);
  return file;
}

int WriteFailed(const char *filename)
{
  fprintf(stderr, "Unable to write image file: %s", filename);
  return 0;
}

void PutLittleEndian(unsigned char *at, uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; i++) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

int WriteBMP(const R2Raster &raster, const char *filename)
{
  File file = OpenImage(filename, "wb");
  if (!file) return 0;
  const uint32_t imageSize = static_cast<uint32_t>(raster.rowSize) * static_cast<uint32_t>(raster.height);
  unsigned char header[54] = {'B', 'M'};
  PutLittleEndian(header + 2, 54 + imageSize, 4);
  PutLittleEndian(header + 10, 54, 4);
  PutLittleEndian(header + 14, 40, 4);
  PutLittleEndian(header + 18, static_cast<uint32_t>(raster.width), 4);
  PutLittleEndian(header + 22, static_cast<uint32_t>(raster.height), 4);
  PutLittleEndian(header + 26, 1, 2);
  PutLittleEndian(header + 28, 24, 2);
  PutLittleEndian(header + 34, imageSize, 4);
  PutLittleEndian(header + 38, 2925, 4);
  PutLittleEndian(header + 42, 2925, 4);
  fwrite(header, 1, sizeof header, file.get());
  // Rows bottom first, as a BMP of positive height stores them; pixels as
  // blue, green, red, each row padded with zero bytes to the row size.
  std::vector<unsigned char> row(static_cast<size_t>(raster.rowSize), 0);
  for (int r = 0; r < raster.height; r++) {
    const unsigned char *in = raster.Row(r);
    for (int x = 0; x < raster.width; x++) {
      row[3 * x] = in[3 * x + 2];
      row[3 * x + 1] = in[3 * x + 1];
      row[3 * x + 2] = in[3 * x];
    }
    fwrite(row.data(), 1, row.size(), file.get());
  }
  if (!CloseWritten(file)) return WriteFailed(filename);
  return 1;
}

int WritePPM(const R2Raster &raster, const char *filename)
{
  File file = OpenImage(filename, "w");
  if (!file) return 0;
  fprintf(file.get(), "P3\n%d %d\n255\n", raster.width, raster.height);
  for (int r = raster.height - 1; r >= 0; r--) {
    const unsigned char *p = raster.Row(r);
    for (int x = 0; x < raster.width; x++, p += raster.components) {
      fprintf(file.get(), "%-3d %-3d %-3d  ", p[0], p[1], p[2]);
      if ((x + 1) % 4 == 0) fputc('\n', file.get());
    }
    if (raster.width % 4 != 0) fputc('\n', file.get());
  }
  fputc('\n', file.get());
  if (!CloseWritten(file)) return WriteFailed(filename);
  return raster.components * raster.height * raster.width;
}

// libjpeg's default error handler ends the process; a failed image must
// leave the tool running, so its errors jump back here instead.
struct JpegFailure {
  jpeg_error_mgr manager;
  jmp_buf back;
};

void JpegErrorExit(j_common_ptr info)
{
  JpegFailure *failure = reinterpret_cast<JpegFailure *>(info->err);
  (*info->err->output_message)(info);
  longjmp(failure->back, 1);
}

// Only plain data lives in this frame, so the jump back skips no destructor.
int CompressJpeg(const R2Raster &raster, FILE *file)
{
  jpeg_compress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegErrorExit;
  if (setjmp(failure.back)) {
    jpeg_destroy_compress(&info);
    return 0;
  }
  jpeg_CreateCompress(&info, 62, sizeof(jpeg_compress_struct));
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(raster.width);
  info.image_height = static_cast<JDIMENSION>(raster.height);
  info.input_components = raster.components;
  info.in_color_space = JCS_RGB;
  info.dct_method = JDCT_ISLOW;
  jpeg_set_defaults(&info);
  info.optimize_coding = TRUE;
  jpeg_set_quality(&info, 75, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // The file's first line is the top of the window.
    JSAMPROW row = const_cast<JSAMPROW>(raster.Row(raster.height - 1 - static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return 1;
}

int WriteJPEG(const R2Raster &raster, const char *filename)
{
  File file = OpenImage(filename, "wb");
  if (!file) return 0;
  return CompressJpeg(raster, file.get());
}

int WriteRAW(const R2Raster &raster, const char *filename)
{
  File file(fopen(filename, "wb"));
  if (!file) {
    fprintf(stderr, "Unable to open raw image file %s", filename);
    return 0;
  }
  unsigned char header[16];
  PutLittleEndian(header, 54321, 4);
  PutLittleEndian(header + 4, static_cast<uint32_t>(raster.width), 4);
  PutLittleEndian(header + 8, static_cast<uint32_t>(raster.height), 4);
  PutLittleEndian(header + 12, static_cast<uint32_t>(raster.components), 4);
  if (fwrite(header, 1, sizeof header, file.get()) != sizeof header) {
    fprintf(stderr, "Unable to write header to raw image file %s", filename);
    return 0;
  }
  std::unique_ptr<float[]> buffer(new (std::nothrow) float[static_cast<size_t>(raster.width)]);
  if (!buffer) {
    fprintf(stderr, "Unable to allocate buffer for raw image file %s", filename);
    return 0;
  }
  // Planar: every component's plane in turn, rows from the bottom up.
  for (int c = 0; c < raster.components; c++) {
    for (int r = 0; r < raster.height; r++) {
      const unsigned char *p = raster.Row(r) + c;
      for (int x = 0; x < raster.width; x++) buffer[x] = static_cast<float>(p[x * raster.components] / 255.0);
      const size_t count = static_cast<size_t>(raster.width);
      if (fwrite(buffer.get(), sizeof(float), count, file.get()) != count) {
        fprintf(stderr, "Unable to write data to raw image file %s", filename);
        return 0;
      }
    }
  }
  if (!CloseWritten(file)) {
    fprintf(stderr, "Unable to write data to raw image file %s", filename);
    return 0;
  }
  return raster.components * raster.width * raster.height * 4;
}

bool StartsWith(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

}  // namespace

int WriteImageFile(const R2Raster &raster, const char *filename)
{
  const char *extension = strrchr(filename, '.');
  if (!extension) {
    fprintf(stderr, "Input file has no extension (e.g., .jpg).\n");
    return 0;
  }
  if (StartsWith(extension, ".bmp")) return WriteBMP(raster, filename);
  if (StartsWith(extension, ".ppm")) return WritePPM(raster, filename);
  if (StartsWith(extension, ".jpg") || StartsWith(extension, ".jpeg")) return WriteJPEG(raster, filename);
  if (StartsWith(extension, ".tif")) {
    ReportError("TIFF not supported");
    return 0;
  }
  if (StartsWith(extension, ".raw")) return WriteRAW(raster, filename);
  fprintf(stderr, "Unrecognized image file extension");
  return 0;
}

}  // namespace mora
