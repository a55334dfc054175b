// Reading back the JPEG files the drawing tests and the interactive tool write.
#pragma once

#include <string>
#include <vector>

// The file's pixels as RGB bytes, top row first; empty when the file cannot
// be opened. *width and *height receive the image size.
std::vector<unsigned char> DecodeJpeg(const std::string &path, int *width, int *height);
