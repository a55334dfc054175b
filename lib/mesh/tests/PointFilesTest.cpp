/*
 * Checks how ReadPointFile fills a PointSet from .npy arrays and PLY vertices, and how it words
 * its refusals of broken .npy headers. Small .npy files are put together in memory by Npy and
 * Bytes, written to a scratch directory and read back, and Coordinates flattens the points for one
 * exact comparison. Stored seed and fuzz files are read twice, directly and through a pipe, and
 * both ways must agree. Every read gets its own PointSet and CapturedReports, so no case sees what
 * another left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <mora/PointFiles.h>
#include <mora/Report.h>

#include "TestSupport.h"

using namespace mora;

namespace {

// Lays out magic, major version, minor version 0, header length, header and data. The length
// counts the added newline and goes low byte first: a header of 300 bytes gives 0x2c 0x01. Only
// two bytes of it are filled in, so a header must stay below 65536 bytes; versions above 1 get two
// zero bytes more, which makes the field four bytes wide.
std::string Npy(const std::string &dictionary, const std::string &data, char major = 1)
{
  std::string header = dictionary + "\n";
  std::string text = std::string("\x93NUMPY", 6) + major + '\0';
  const size_t length = header.size();
  text += static_cast<char>(length & 0xff);
  text += static_cast<char>((length >> 8) & 0xff);
  if (major > 1) text += std::string(2, '\0');
  return text + header + data;
}

// Copies the values in the byte order of the machine, so the '<' types in the tests match only on
// a little-endian host. With swap each value is reversed by itself, its place in the array staying
// the same, which gives the '>' types.
template <class T>
std::string Bytes(const std::vector<T> &values, bool swap = false)
{
  std::string text;
  for (const T &value : values) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    if (swap) std::reverse(bytes, bytes + sizeof(T));
    text.append(bytes, sizeof(T));
  }
  return text;
}

// Gives x, y, z of each point in turn, so a whole set compares with one flat list and a wrong
// order of points or axes shows.
std::vector<double> Coordinates(const PointSet &set)
{
  std::vector<double> values;
  for (const R3Point &p : set.points) values.insert(values.end(), {p.x, p.y, p.z});
  return values;
}

}  // namespace

TEST(PointFiles, NpyArraysOfEveryTypeOrderAndVersion)
{
  ScratchDir dir;
  // All nine values are exact in float32 too (1e9 is 1953125 * 2^9, and 1953125 fits in 24 bits),
  // so the float32 case can be compared without a tolerance.
  const std::vector<double> rows = {1, 2, 3, -4, 5.5, 6, 7, 8, 1e9};
  const std::vector<double> columns = {1, -4, 7, 2, 5.5, 8, 3, 6, 1e9};  // Fortran order: x, then y, then z
  const struct {
    const char *name;
    std::string file;
    std::vector<double> expected;
  } cases[] = {
      {"float64", Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (3, 3), }", Bytes(rows)), rows},
      {"float64 big-endian", Npy("{'descr': '>f8', 'fortran_order': False, 'shape': (3, 3)}", Bytes(rows, true)), rows},
      {"float32 v2", Npy("{\"shape\": (3, 3), \"descr\": \"<f4\", \"fortran_order\": False}",
                         Bytes(std::vector<float>(rows.begin(), rows.end())), 2), rows},
      {"Fortran order", Npy("{'descr': '<f8', 'fortran_order': True, 'shape': (3L, 3L), }", Bytes(columns)), rows},
      {"int16", Npy("{'descr': '<i2', 'fortran_order': False, 'shape': (1, 3), }", Bytes(std::vector<int16_t>{-1, 2, 300})),
       {-1, 2, 300}},
      {"uint8", Npy("{'descr': '|u1', 'fortran_order': False, 'shape': (1, 3), }", std::string("\x01\xff\x07", 3)),
       {1, 255, 7}},
  };
  for (const auto &c : cases) {
    WriteFile(dir / "p.npy", c.file);
    CapturedReports reports;
    PointSet set;
    EXPECT_TRUE(ReadPointFile((dir / "p.npy").c_str(), false, set, reports)) << c.name << reports.Messages();
    EXPECT_EQ(Coordinates(set), c.expected) << c.name;
    EXPECT_TRUE(set.labels.empty());
  }
  // Bytes after the array are read past with a warning.
  WriteFile(dir / "more.npy", cases[0].file + "extra");
  CapturedReports reports;
  PointSet set;
  EXPECT_TRUE(ReadPointFile((dir / "more.npy").c_str(), false, set, reports));
  // The read succeeds, and this must be the only warning.
  EXPECT_EQ(reports.Warnings(),
            std::vector<std::string>{"The .npy file " + (dir / "more.npy") + " holds more bytes than its array: they were ignored"});
}

TEST(PointFiles, BrokenNpyHeadersAreRefusedNamingWhy)
{
  ScratchDir dir;
  const struct {
    // The text expected after the path in the message. The files made by Npy have no data at all,
    // so a fault in the header has to be reported ahead of the missing bytes. In the last case the
    // header is sound and the size is what fails: 99999999999999 * 3 * 8 = 2399999999999976.
    std::string file, why;
  } cases[] = {
      {std::string("\x93NUMPY\x04\x00", 8), "its format version 4.0 is not 1.0, 2.0 or 3.0"},
      {std::string("\x93NUMPY\x01\x00\x10", 9), "it ends inside its header"},
      {Npy("{'descr': '<f8', 'fortran_order': False}", ""), "its header has no shape"},
      {Npy("{'descr': '<f8', 'fortran_order': Maybe, 'shape': (1, 3)}", ""), "its fortran_order is neither True nor False"},
      {Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (1, 3), 'x': 1}", ""), "its header has the unknown key 'x'"},
      {Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (1, 3)} and more", ""), "its header goes on after the dictionary"},
      {Npy("{'descr': '<f2', 'fortran_order': False, 'shape': (1, 3)}", ""),
       "its values are of type '<f2', not float32, float64 or an integer type"},
      {Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (1, 3, 1)}", ""),
       "its shape (1, 3, 1) is not (N, 3): one row of x, y, z per point"},
      {Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (3,)}", ""),
       "its shape (3,) is not (N, 3): one row of x, y, z per point"},
      {Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (0, 3)}", ""), "it holds no points"},
      {Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (99999999999999, 3)}", ""),
       "its shape (99999999999999, 3) needs 2399999999999976 bytes of data, but it holds 0"},
  };
  for (const auto &c : cases) {
    WriteFile(dir / "p.npy", c.file);
    CapturedReports reports;
    PointSet set;
    EXPECT_FALSE(ReadPointFile((dir / "p.npy").c_str(), false, set, reports)) << c.why;
    // Compares all the messages, so a second report for the same file would fail as well.
    EXPECT_EQ(reports.Messages(), "Cannot read the .npy file " + (dir / "p.npy") + ": " + c.why);
  }
}

// The seed files of the point readers' fuzz targets (tests/data/points,
// written by tests/data/tools/make_point_seeds.py: every kind of .npy array
// and of labelled PLY vertices the readers take) read with their points and
// labels, from the file and through a pipe; and so do the inputs those
// targets once found faults with (tests/data/fuzz/points_npy, points_ply),
// or they are refused alike both ways, without a sanitizer report.
TEST(PointFiles, SeedsAndFindingsOfTheFuzzTargetsRead)
{
  const std::vector<double> cube = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
  const std::vector<double> tetrahedron = {0.5, 0.5, 1, 0, 0, 0, 1, 0, 0, 0.5, 1, 0};
  // Takes its list by value, leaving the tetrahedron as it is for the other seeds. Its coordinates
  // contain 0.5, which an integer array cannot hold; doubled, they are whole numbers.
  auto scaled = [](std::vector<double> values, double factor) {
    for (double &v : values) v *= factor;
    return values;
  };
  const struct {
    const char *name;
    std::vector<double> coordinates;
  } seeds[] = {
      {"cube_f8.npy", cube},
      {"cube_f4_fortran.npy", cube},
      {"cube_i2_big_endian.npy", cube},
      {"tetrahedron_f8_big_endian_fortran.npy", scaled(tetrahedron, 4)},
      {"tetrahedron_u1_version3.npy", scaled(tetrahedron, 2)},
      {"tetrahedron_i8.npy", scaled(tetrahedron, 2)},
      {"cube_ascii_with_faces.ply", cube},
      {"cube_binary_little_endian.ply", cube},
      {"cube_binary_big_endian_with_faces.ply", cube},
      {"tetrahedron_ascii_after_a_camera.ply", tetrahedron},
  };
  ScratchDir dir;
  for (const auto &seed : seeds) {
    const std::string path = DataPath(std::string("points/") + seed.name), extension = path.substr(path.rfind('.'));
    for (bool piped : {false, true}) {
      SCOPED_TRACE(std::string(seed.name) + (piped ? " through a pipe" : ""));
      const std::string read_from = piped ? dir / ("pipe" + extension) : path;
      std::unique_ptr<PipeFeeder> feeder;
      // The feeder must be there before the read starts and lives until the end of this round, so
      // it is gone before the next seed with the same extension uses the same pipe name.
      if (piped) feeder = std::make_unique<PipeFeeder>(read_from, ReadFile(path));
      const bool ply = extension == ".ply";
      CapturedReports reports;
      PointSet set;
      ASSERT_TRUE(ReadPointFile(read_from.c_str(), ply, set, reports)) << reports.Messages();
      EXPECT_EQ(reports.Messages(), "");
      EXPECT_EQ(Coordinates(set), seed.coordinates);
      std::vector<int> labels;
      // Point k of a PLY seed has label k % 4: the eight cube corners have 0 1 2 3 0 1 2 3. For
      // .npy the loop does not run, and the labels must be empty.
      for (size_t k = 0; ply && k < set.points.size(); k++) labels.push_back(static_cast<int>(k % 4));
      EXPECT_EQ(set.labels, labels);
    }
  }
  for (const char *target : {"points_npy", "points_ply"}) {
    for (const std::string &name : ListFiles(DataPath(std::string("fuzz/") + target))) {
      const std::string path = DataPath(std::string("fuzz/") + target + "/" + name);
      SCOPED_TRACE(path);
      const std::string pipe = dir / ("pipe" + path.substr(path.rfind('.')));
      for (bool labels : {false, true}) {
        CapturedReports from_file, from_pipe;
        PointSet file_set, pipe_set;
        const bool file_read = ReadPointFile(path.c_str(), labels, file_set, from_file);
        PipeFeeder feeder(pipe, ReadFile(path));
        // Either outcome is fine for these inputs as long as the pipe gives the same one as the
        // file. The messages are not compared, since those for .npy name the path, which differs.
        EXPECT_EQ(ReadPointFile(pipe.c_str(), labels, pipe_set, from_pipe), file_read);
        // Compared after a refusal too, so whatever a refused read leaves in the set must not
        // depend on where the bytes came from.
        EXPECT_EQ(Coordinates(pipe_set), Coordinates(file_set));
        EXPECT_EQ(pipe_set.labels, file_set.labels);
      }
    }
  }
}
