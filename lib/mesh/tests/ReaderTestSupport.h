// Loading a mesh file written by a test, with what the reader printed.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include <mora/R3Mesh.h>
#include <mora/ply.h>

#include "ConsoleReports.h"

#include "TestSupport.h"

namespace mora {

struct LoadedMesh {
  int result = 0;
  std::string err;  // standard error, with the file's path written as FILE
  std::unique_ptr<R3Mesh> mesh;
  // Where the programs end at once (the reports were told to Stop).
  bool stopped = false;
  int stopStatus = 0;
};

inline std::string ReplaceAll(std::string text, const std::string &from, const std::string &to)
{
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

inline LoadedMesh LoadPath(const std::string &path)
{
  LoadedMesh loaded;
  loaded.mesh = std::make_unique<R3Mesh>();
  ConsoleReports reports;
  testing::internal::CaptureStderr();
  errno = 0;
  loaded.result = loaded.mesh->LoadFile(path.c_str(), reports);
  loaded.err = ReplaceAll(testing::internal::GetCapturedStderr(), path, "FILE");
  loaded.stopped = reports.Stopped();
  loaded.stopStatus = reports.StopStatus();
  return loaded;
}

// Writes the contents to a file named "mesh" + extension and loads it.
inline LoadedMesh LoadContents(const std::string &contents, const std::string &extension)
{
  ScratchDir dir;
  std::string path = dir / ("mesh" + extension);
  WriteFile(path, contents);
  return LoadPath(path);
}

// The error report as the library prints it.
inline std::string ErrorReport(const std::string &message) { return "MORA ERROR\n" + message + "\n"; }
// The warning as the library prints it.
inline std::string WarningReport(const std::string &message) { return "MORA WARNING\n" + message + "\n"; }

// The corners of a face as vertex ids.
inline std::string Corners(const R3MeshFace *face)
{
  return std::to_string(face->vertex[0]->id) + " " + std::to_string(face->vertex[1]->id) + " " +
         std::to_string(face->vertex[2]->id);
}

// The header lines with the sized names of the types (float32 for float,
// uint8 for uchar, ...).
inline std::string SizedTypeNames(const std::string &header)
{
  static const char *const names[][2] = {{"char", "int8"},    {"uchar", "uint8"},   {"short", "int16"},
                                         {"ushort", "uint16"}, {"int", "int32"},     {"uint", "uint32"},
                                         {"float", "float32"}, {"double", "float64"}};
  std::string out, word;
  for (char c : header + " ") {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
      word += c;
      continue;
    }
    for (const auto &name : names) {
      if (word == name[0]) {
        word = name[1];
        break;
      }
    }
    out += word;
    out += c;
    word.clear();
  }
  out.pop_back();
  return out;
}

}  // namespace mora
