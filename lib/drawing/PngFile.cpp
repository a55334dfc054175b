#include <mora/PngFile.h>

#include <csetjmp>
#include <new>

#include <png.h>

namespace mora {

namespace {

struct Sink {
  std::vector<unsigned char> *bytes;
  std::string *error;
};

void Append(png_structp png, png_bytep data, png_size_t length)
{
  Sink *sink = static_cast<Sink *>(png_get_io_ptr(png));
  bool full = false;
  try {
    sink->bytes->insert(sink->bytes->end(), data, data + length);
  } catch (const std::bad_alloc &) {
    full = true;  // no exception may pass through libpng's C code
  }
  if (full) png_error(png, "there is no memory for the image");
}

void NoFlush(png_structp) {}

void Failed(png_structp png, png_const_charp message)
{
  Sink *sink = static_cast<Sink *>(png_get_error_ptr(png));
  *sink->error = std::string("libpng: ") + message;
  png_longjmp(png, 1);
}

void Warned(png_structp, png_const_charp) {}

}  // namespace

bool EncodePng(const R2Raster &raster, std::vector<unsigned char> &png, std::string &error)
{
  if (raster.components != 3 && raster.components != 4) {
    error = "a PNG image holds 3 or 4 components, not " + std::to_string(raster.components);
    return false;
  }
  if (raster.width < 1 || raster.height < 1) {
    error = "a PNG image holds at least one pixel";
    return false;
  }
  png.clear();
  Sink sink{&png, &error};
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, Failed, Warned);
  if (!writer) {
    error = "libpng cannot start a PNG image";
    return false;
  }
  png_infop info = png_create_info_struct(writer);
  if (!info) {
    png_destroy_write_struct(&writer, nullptr);
    error = "libpng cannot start a PNG image";
    return false;
  }
  // Nothing with a destructor lives between here and the longjmp.
  if (setjmp(png_jmpbuf(writer))) {
    png_destroy_write_struct(&writer, &info);
    return false;
  }
  png_set_write_fn(writer, &sink, Append, NoFlush);
  png_set_IHDR(writer, info, raster.width, raster.height, 8,
               raster.components == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Pictures of flat colours compress well at zlib's fastest level, each
  // row given as its difference from the row above: that takes a third of
  // the time of trying every filter on every row, and the file comes out no
  // larger; the higher levels take several times longer for a few per cent.
  png_set_compression_level(writer, 1);
  png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(writer, info);
  for (int row = raster.height - 1; row >= 0; row--)
    png_write_row(writer, const_cast<png_bytep>(raster.Row(row)));
  png_write_end(writer, nullptr);
  png_destroy_write_struct(&writer, &info);
  return true;
}

}  // namespace mora
