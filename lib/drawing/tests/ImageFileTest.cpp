// The image writers byte for byte, and their extension rules and messages.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <mora/R2Raster.h>

#include "ConsoleReports.h"
#include "JpegFile.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// Starts at the highest byte and shifts it up as lower ones come in: 21 03 00 00 in hex gives
// 0x321 = 801. The cast keeps bytes above 127 from being sign-extended over the rest. A size above
// 4 would lose the upper bytes.
uint32_t LittleEndian(const std::string &bytes, size_t at, int size)
{
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; i--) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A capture whose pixel (x, y) is (x, y, x + y) modulo 256.
R2Raster Gradient(int width, int height)
{
  R2Raster raster = R2Raster::WindowCapture(width, height);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++) {
      // Row(y) steps over the padding at the end of each row, which 3 * width * y would not.
      unsigned char *p = raster.Row(y) + 3 * x;
      p[0] = static_cast<unsigned char>(x);
      p[1] = static_cast<unsigned char>(y);
      p[2] = static_cast<unsigned char>(x + y);
    }
  }
  return raster;
}

// status is 0 when the write failed. On success it is not 0, and its value depends on the format:
// the PPM test expects the number of samples, the raw test the bytes of pixel data.
struct WriteResult {
  int status;
  std::string err;
};

WriteResult Write(const R2Raster &raster, const std::string &name)
{
  ConsoleReports reports;
  // Capturing has to start before the write and end right after it: GoogleTest allows one stderr
  // capture at a time, and GetCapturedStderr closes it.
  testing::internal::CaptureStderr();
  const int status = WriteImageFile(raster, name.c_str(), reports);
  return {status, testing::internal::GetCapturedStderr()};
}

// 801 pixels take 2403 bytes and are padded to 2404; 800 pixels take 2400, already a multiple of
// four, and get no padding.
TEST(ImageFile, CaptureRowsArePaddedToFourBytes)
{
  EXPECT_EQ(R2Raster::WindowCapture(801, 600).rowSize, 2404);
  EXPECT_EQ(R2Raster::WindowCapture(800, 600).rowSize, 2400);
}

TEST(ImageFile, BmpHeaderAndPaddedRows)
{
  ScratchDir dir;
  const R2Raster raster = Gradient(801, 600);
  ASSERT_NE(Write(raster, dir / "a.bmp").status, 0);
  const std::string bytes = ReadFile(dir / "a.bmp");
  // The size is asserted first because the reads below index into the bytes without a check. The
  // 54 bytes are a 14-byte file header and a 40-byte info header.
  ASSERT_EQ(bytes.size(), 54u + 2404u * 600u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // Each entry is the field's offset in the file, its size in bytes and its value.
  const uint32_t expected[][3] = {{2, 4, 54 + 2404 * 600}, {6, 4, 0}, {10, 4, 54}, {14, 4, 40}, {18, 4, 801},
                                  {22, 4, 600}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0}, {34, 4, 2404 * 600},
                                  {38, 4, 2925}, {42, 4, 2925}, {46, 4, 0}, {50, 4, 0}};
  for (const auto &field : expected)
    EXPECT_EQ(LittleEndian(bytes, field[0], static_cast<int>(field[1])), field[2]) << "offset " << field[0];
  // Bottom row first, blue green red, one zero byte closing each row.
  for (int row : {0, 1, 599}) {
    // File and raster both count rows from the bottom, so file row r is raster row r.
    const size_t start = 54 + static_cast<size_t>(row) * 2404;
    // Column 700 lies beyond 255, so the expected values wrap. In row 599 blue is 1299 mod 256 =
    // 19, green 87 and red 188, three different bytes that expose a swapped channel.
    const size_t pixel = start + 3 * 700;
    EXPECT_EQ(static_cast<unsigned char>(bytes[pixel]), static_cast<unsigned char>(700 + row));
    EXPECT_EQ(static_cast<unsigned char>(bytes[pixel + 1]), static_cast<unsigned char>(row));
    EXPECT_EQ(static_cast<unsigned char>(bytes[pixel + 2]), static_cast<unsigned char>(700));
    // The 801 pixels fill bytes 0 to 2402 of the row, so 2403 is its one padding byte.
    EXPECT_EQ(bytes[start + 2403], '\0');
  }
}

TEST(ImageFile, PpmRowsTopFirstFourPixelsToALine)
{
  ScratchDir dir;
  const R2Raster raster = Gradient(5, 2);
  EXPECT_EQ(Write(raster, dir / "a.ppm").status, 3 * 2 * 5);
  // Raster row 1, whose green is 1, comes first because it is the top row. Numbers are padded to
  // three characters, a line breaks after four pixels and again at the end of the row, so the
  // fifth pixel stands alone. A blank line ends the file.
  EXPECT_EQ(ReadFile(dir / "a.ppm"),
            "P3\n5 2\n255\n"
            "0   1   1    1   1   2    2   1   3    3   1   4    \n"
            "4   1   5    \n"
            "0   0   0    1   0   1    2   0   2    3   0   3    \n"
            "4   0   4    \n"
            "\n");
}

TEST(ImageFile, RawHeaderThenPlanarFloats)
{
  ScratchDir dir;
  const R2Raster raster = Gradient(3, 2);
  // The status counts the 72 bytes of samples and leaves out the 16-byte header.
  EXPECT_EQ(Write(raster, dir / "a.raw").status, 3 * 3 * 2 * 4);
  const std::string bytes = ReadFile(dir / "a.raw");
  ASSERT_EQ(bytes.size(), 16u + 3 * 3 * 2 * 4);
  EXPECT_EQ(LittleEndian(bytes, 0, 4), 54321u);
  EXPECT_EQ(LittleEndian(bytes, 4, 4), 3u);
  EXPECT_EQ(LittleEndian(bytes, 8, 4), 2u);
  EXPECT_EQ(LittleEndian(bytes, 12, 4), 3u);
  std::vector<float> values(18);
  // The samples are copied out because the string's buffer need not be aligned for float.
  std::memcpy(values.data(), bytes.data() + 16, 18 * sizeof(float));
  // k follows the file's order: a whole channel at a time, rows from the bottom, then x. The green
  // sample of pixel (1, 0) is value 1 * 6 + 0 * 3 + 1 = 7.
  size_t k = 0;
  for (int c = 0; c < 3; c++)
    for (int y = 0; y < 2; y++)
      for (int x = 0; x < 3; x++)
        EXPECT_EQ(values[k++], static_cast<float>(raster.Row(y)[3 * x + c] / 255.0)) << c << " " << x << " " << y;
}

TEST(ImageFile, JpegDecodesToTheWindowTopFirst)
{
  ScratchDir dir;
  // Top half red, bottom half blue (raster rows count from the bottom).
  R2Raster raster = R2Raster::WindowCapture(64, 48);
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 64; x++) {
      unsigned char *p = raster.Row(y) + 3 * x;
      p[0] = y >= 24 ? 255 : 0;
      p[2] = y >= 24 ? 0 : 255;
    }
  for (const char *name : {"a.jpg", "a.jpeg"}) {
    ASSERT_NE(Write(raster, dir / name).status, 0) << name;
    int width = 0, height = 0;
    const std::vector<unsigned char> pixels = DecodeJpeg(dir / name, &width, &height);
    // The offsets used below are valid for a 64 x 48 image, so other sizes stop the test.
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    // Samples column 32 of decoded rows 4 and 44, which are raster rows 43 and 3. Both lie well
    // away from the colour border, where JPEG blurs, and the tolerance of 8 covers its loss in the
    // flat areas.
    const unsigned char *top = pixels.data() + (4 * 64 + 32) * 3;
    const unsigned char *bottom = pixels.data() + (44 * 64 + 32) * 3;
    EXPECT_NEAR(top[0], 255, 8);
    EXPECT_NEAR(top[2], 0, 8);
    EXPECT_NEAR(bottom[0], 0, 8);
    EXPECT_NEAR(bottom[2], 255, 8);
  }
}

TEST(ImageFile, ExtensionRulesAndMessages)
{
  ScratchDir dir;
  const R2Raster raster = Gradient(4, 4);
  struct Case {
    std::string name;
    std::string err;
  };
  // The match is case-sensitive, so .JPG is unknown. A dot in a directory name counts as well:
  // out.d/image is reported as unrecognized, not as having no extension. The first case therefore
  // needs a scratch path without a dot.
  const Case cases[] = {
    {"noextension", "Input file has no extension (e.g., .jpg).\n"},
    {"a.JPG", "Unrecognized image file extension"},
    {"a.png", "Unrecognized image file extension"},
    {"out.d/image", "Unrecognized image file extension"},
  };
  for (const Case &c : cases) {
    const WriteResult result = Write(raster, dir / c.name);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_FALSE(FileExists(dir / c.name)) << c.name;
  }
  const WriteResult tiff = Write(raster, dir / "a.tiff");
  EXPECT_EQ(tiff.status, 0);
  // rfind with position 0 can match at the very start, so this tests for a prefix.
  EXPECT_EQ(tiff.err.rfind("MORA ERROR", 0), 0u) << tiff.err;
  EXPECT_NE(tiff.err.find("TIFF not supported"), std::string::npos) << tiff.err;
  EXPECT_FALSE(FileExists(dir / "a.tiff"));

  for (const char *name : {"missing/a.bmp", "missing/a.ppm", "missing/a.jpg"})
    EXPECT_EQ(Write(raster, dir / name).err, "Unable to open image file: " + (dir / name)) << name;
  // The raw writer has its own wording, without the colon, so it stays out of the loop above.
  EXPECT_EQ(Write(raster, dir / "missing/a.raw").err, "Unable to open raw image file " + (dir / "missing/a.raw"));
}

TEST(ImageFile, JpegWriteFailureIsReportedNotFatal)
{
  ScratchDir dir;
  // A full disk fails inside the compressor: the write fails with the
  // library's message and the program goes on.
  ASSERT_EQ(symlink("/dev/full", (dir / "full.jpg").c_str()), 0);
  const WriteResult full = Write(Gradient(256, 256), dir / "full.jpg");
  EXPECT_EQ(full.status, 0);
  // The text comes from the JPEG library, so the test asks for some message and not for exact
  // words.
  EXPECT_NE(full.err, "");
}

TEST(ImageFile, FullDiskFailsEveryWriterWithAMessage)
{
  ScratchDir dir;
  // A small image fits in the stream's buffer, so the loss only shows when
  // the file is closed; a large one fails while the rows are written.
  struct Case {
    std::string name;
    int width, height;
    std::string err;
  };
  // The small raw file is 16 + 3 * 4 * 4 * 4 = 208 bytes and the large one 786448, on either side
  // of a usual stream buffer.
  const Case cases[] = {
    {"small.raw", 4, 4, "Unable to write data to raw image file "},
    {"large.raw", 256, 256, "Unable to write data to raw image file "},
    {"small.bmp", 4, 4, "Unable to write image file: "},
    {"large.bmp", 256, 256, "Unable to write image file: "},
    {"small.ppm", 4, 4, "Unable to write image file: "},
    {"large.ppm", 256, 256, "Unable to write image file: "},
  };
  for (const Case &c : cases) {
    const std::string path = dir / c.name;
    // The link's name picks the writer by its extension, while the bytes go to the Linux device
    // that answers writes with "no space left". Each case needs its own name, since symlink fails
    // on an existing path.
    ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
    const WriteResult result = Write(Gradient(c.width, c.height), path);
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(result.err, c.err + path) << c.name;
  }
}

}  // namespace
