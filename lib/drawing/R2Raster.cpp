// The raster of a window capture, its read-back from GL, and the image file
// writers (BMP, PPM, JPEG through libjpeg, RAW).
#include <mora/R2Raster.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <GL/gl.h>
#include <jpeglib.h>

#include <mora/AppendFormat.h>
#include <mora/OutputFile.h>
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

void PutLittleEndian(unsigned char *at, uint32_t value, int bytes)
{
  for (int i = 0; i < bytes; i++) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The bytes of the image in each format. The file is written whole or not
// at all (OutputFile); the messages name what failed.
void BmpBytes(const R2Raster &raster, std::string &bytes)
{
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
  bytes.append(reinterpret_cast<const char *>(header), sizeof header);
  // Rows bottom first, as a BMP of positive height stores them; pixels as
  // blue, green, red, each row padded with zero bytes to the row size.
  std::string row(static_cast<size_t>(raster.rowSize), '\0');
  for (int r = 0; r < raster.height; r++) {
    const unsigned char *in = raster.Row(r);
    for (int x = 0; x < raster.width; x++) {
      row[3 * x] = static_cast<char>(in[3 * x + 2]);
      row[3 * x + 1] = static_cast<char>(in[3 * x + 1]);
      row[3 * x + 2] = static_cast<char>(in[3 * x]);
    }
    bytes += row;
  }
}

void PpmBytes(const R2Raster &raster, std::string &bytes)
{
  AppendFormat(bytes, "P3\n%d %d\n255\n", raster.width, raster.height);
  for (int r = raster.height - 1; r >= 0; r--) {
    const unsigned char *p = raster.Row(r);
    for (int x = 0; x < raster.width; x++, p += raster.components) {
      AppendFormat(bytes, "%-3d %-3d %-3d  ", p[0], p[1], p[2]);
      if ((x + 1) % 4 == 0) bytes += '\n';
    }
    if (raster.width % 4 != 0) bytes += '\n';
  }
  bytes += '\n';
}

void RawBytes(const R2Raster &raster, std::string &bytes)
{
  unsigned char header[16];
  PutLittleEndian(header, 54321, 4);
  PutLittleEndian(header + 4, static_cast<uint32_t>(raster.width), 4);
  PutLittleEndian(header + 8, static_cast<uint32_t>(raster.height), 4);
  PutLittleEndian(header + 12, static_cast<uint32_t>(raster.components), 4);
  bytes.append(reinterpret_cast<const char *>(header), sizeof header);
  // Planar: every component's plane in turn, rows from the bottom up.
  for (int c = 0; c < raster.components; c++) {
    for (int r = 0; r < raster.height; r++) {
      const unsigned char *p = raster.Row(r) + c;
      for (int x = 0; x < raster.width; x++) {
        const float value = static_cast<float>(p[x * raster.components] / 255.0);
        bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
      }
    }
  }
}

// libjpeg's default error handler ends the process and its messages go to
// standard error; a failed image must leave the tool running, so its
// errors go to the reports and jump back here instead.
struct JpegFailure {
  jpeg_error_mgr manager;
  jmp_buf back;
  ReportSink *reports;
};

void JpegMessage(j_common_ptr info)
{
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  PrintMessage(*reinterpret_cast<JpegFailure *>(info->err)->reports, ReportStream::error, "%s\n", text);
}

void JpegErrorExit(j_common_ptr info)
{
  JpegFailure *failure = reinterpret_cast<JpegFailure *>(info->err);
  (*info->err->output_message)(info);
  longjmp(failure->back, 1);
}

// Only plain data lives in this frame, so the jump back skips no destructor;
// the compressed bytes are libjpeg's (freed by the caller).
bool CompressJpeg(const R2Raster &raster, unsigned char **data, unsigned long *size, ReportSink &reports)
{
  jpeg_compress_struct info;
  JpegFailure failure;
  info.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = JpegErrorExit;
  failure.manager.output_message = JpegMessage;
  failure.reports = &reports;
  if (setjmp(failure.back)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_CreateCompress(&info, 62, sizeof(jpeg_compress_struct));
  jpeg_mem_dest(&info, data, size);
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
  return true;
}

bool JpegBytes(const R2Raster &raster, std::string &bytes, ReportSink &reports)
{
  unsigned char *data = nullptr;
  unsigned long size = 0;
  const bool compressed = CompressJpeg(raster, &data, &size, reports);
  if (compressed) bytes.assign(reinterpret_cast<const char *>(data), size);
  std::free(data);
  return compressed;
}

// Writes the bytes to the file; the messages of a file that cannot be
// opened or written in full.
int WriteBytes(const char *filename, const std::string &bytes, const char *cannotOpen, const char *cannotWrite,
               int written, ReportSink &reports)
{
  OutputFile out(filename);
  if (!out.IsOpen()) {
    PrintMessage(reports, ReportStream::error, cannotOpen, filename);
    return 0;
  }
  out.Text(bytes);
  if (!out.Close()) {
    PrintMessage(reports, ReportStream::error, cannotWrite, filename);
    return 0;
  }
  return written;
}

bool StartsWith(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

}  // namespace

int WriteImageFile(const R2Raster &raster, const char *filename, ReportSink &reports)
{
  const char *extension = strrchr(filename, '.');
  if (!extension) {
    PrintMessage(reports, ReportStream::error, "Input file has no extension (e.g., .jpg).\n");
    return 0;
  }
  const char *cannot_open = "Unable to open image file: %s", *cannot_write = "Unable to write image file: %s";
  std::string bytes;
  if (StartsWith(extension, ".bmp")) {
    BmpBytes(raster, bytes);
    return WriteBytes(filename, bytes, cannot_open, cannot_write, 1, reports);
  }
  if (StartsWith(extension, ".ppm")) {
    PpmBytes(raster, bytes);
    return WriteBytes(filename, bytes, cannot_open, cannot_write, raster.components * raster.height * raster.width,
                      reports);
  }
  if (StartsWith(extension, ".jpg") || StartsWith(extension, ".jpeg")) {
    // A file that cannot be opened is said before the compressing.
    OutputFile out(filename);
    if (!out.IsOpen()) {
      PrintMessage(reports, ReportStream::error, cannot_open, filename);
      return 0;
    }
    if (!JpegBytes(raster, bytes, reports)) return 0;
    out.Text(bytes);
    if (!out.Close()) {
      PrintMessage(reports, ReportStream::error, cannot_write, filename);
      return 0;
    }
    return 1;
  }
  if (StartsWith(extension, ".tif")) {
    ReportError(reports, "TIFF not supported");
    return 0;
  }
  if (StartsWith(extension, ".raw")) {
    RawBytes(raster, bytes);
    return WriteBytes(filename, bytes, "Unable to open raw image file %s", "Unable to write data to raw image file %s",
                      raster.components * raster.width * raster.height * 4, reports);
  }
  PrintMessage(reports, ReportStream::error, "Unrecognized image file extension");
  return 0;
}

}  // namespace mora
