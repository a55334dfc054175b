// Reading back the PNG pictures the drawing tests and regionRender write.
#pragma once

#include <string>
#include <vector>

struct PngImage {
  int width = 0, height = 0;
  int channels = 0;                 // 3 for RGB, 4 for RGBA
  std::vector<unsigned char> rgb;   // width x height x channels bytes, top row first
  bool ok = false;                  // false when the file is not a PNG image libpng reads

  const unsigned char *At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * channels]; }
};

// The file's pixels as 8-bit channels; ok is false (and why in error) when
// the file cannot be read.
PngImage DecodePng(const std::string &path, std::string *error = nullptr);
