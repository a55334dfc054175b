// PNG pictures through libpng, read back by libpng's own reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <mora/PngFile.h>

#include "PngImage.h"
#include "TestSupport.h"

using namespace mora;

TEST(PngFile, RowsComeOutTopFirstWithEveryByteKept)
{
  for (int components : {3, 4}) {
    SCOPED_TRACE(components);
    const int width = 7, height = 5;
    // The rows are unpadded here: 21 bytes for three components and 28 for four.
    R2Raster raster(width, height, components, width * components);
    // 37 is odd, so k * 37 + 11 does not repeat modulo 256 within 256 steps. The raster has 105 or
    // 140 bytes, all different, and a misplaced byte cannot go unnoticed.
    for (size_t k = 0; k < raster.pixels.size(); k++) raster.pixels[k] = static_cast<unsigned char>(k * 37 + 11);
    std::vector<unsigned char> png;
    std::string error;
    ASSERT_TRUE(EncodePng(raster, png, error)) << error;
    ScratchDir scratch;
    WriteFile(scratch / "p.png", std::string(png.begin(), png.end()));
    const PngImage image = DecodePng(scratch / "p.png", &error);
    ASSERT_TRUE(image.ok) << error;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    // At(x, y)[c] is read for every component below, so a different channel count stops the test.
    ASSERT_EQ(image.channels, components);
    // The raster's row 0 is the bottom row of the image.
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        for (int c = 0; c < components; c++)
          EXPECT_EQ(image.At(x, y)[c], raster.Row(height - 1 - y)[x * components + c]) << x << "," << y;
    // The same raster gives the same bytes.
    std::vector<unsigned char> again;
    ASSERT_TRUE(EncodePng(raster, again, error));
    EXPECT_EQ(again, png);
  }
}

TEST(PngFile, RastersAPngCannotHoldAreRefused)
{
  std::vector<unsigned char> png;
  std::string error;
  // Width, height and row size fit together, leaving the two components as the reason for refusal.
  EXPECT_FALSE(EncodePng(R2Raster(4, 4, 2, 8), png, error));
  EXPECT_EQ(error, "a PNG image holds 3 or 4 components, not 2");
  // Three components are acceptable, so here the zero width is what is refused.
  EXPECT_FALSE(EncodePng(R2Raster(0, 4, 3, 0), png, error));
  EXPECT_EQ(error, "a PNG image holds at least one pixel");
}
