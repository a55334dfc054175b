// Broken and hostile input for every reader: numbers that do not fit, values
// that are not numbers, lines longer than any buffer, files that read as
// nothing, and input of unknown size (a pipe) that announces more than it
// holds or never ends. Each case gives the reader's result and its exact
// messages; each is read from a file and, unless it needs a file, through a
// pipe, with the same outcome.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <mora/TextScan.h>

#include "MeshInvariants.h"
#include "ReaderTestSupport.h"

using namespace mora;

namespace {

// One input and the exact outcome that reading it must have. A mesh that loads with a warning
// carries the warning in err, and an empty err means that the read must print nothing.
struct HostileCase {
  const char *what;
  const char *extension;
  std::string contents;
  int result;       // LoadFile's result
  std::string err;  // the input's path written as FILE
};

const std::string obj_square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
const std::string ply_triangle_header =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices\nproperty int segment_id\nend_header\n";
const std::string ply_vertices = "0 0 0\n1 0 0\n0 1 0\n";
const std::string wrl_points = "Coordinate3 {\npoint [\n0 0 0, 1 0 0, 1 1 0\n]\n}\nIndexedFaceSet {\ncoordIndex [\n";
const std::string cat_corners = "%CORNERS\n1 0 0 0\n2 1 0 0\n3 1 1 0\n%PLANES\n1 / /RIGID\n";
// The facet stops after its third vertex, so that each use chooses whether "endloop" and
// "endfacet" follow.
const std::string stl_facet = "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n";
const std::string no_faces = ErrorReport("No faces in file FILE");
// Failed PLY reads end with this line. The expected text puts the more exact message, with the
// property, record or line, in front of it.
const std::string bad_ply = ErrorReport("Unable to read ply file: FILE");

// Makes n bytes that look random but are the same on every run, since the generator starts from a
// fixed state. This keeps the expected result and messages stable.
std::string Binary(size_t n)
{
  std::string bytes;
  uint32_t state = 12345;
  for (size_t i = 0; i < n; i++) {
    // The arithmetic is unsigned, so it wraps at 2^32 by definition. The first step takes 12345 to
    // 3554416254, whose bits 16 to 23 give the byte 220.
    state = state * 1103515245u + 12345u;
    // The mask binds tighter than the question mark, so the test is on the chosen byte. A zero
    // byte becomes 1, which keeps null characters out of the data.
    bytes += static_cast<char>((state >> 16) & 0xff ? (state >> 16) & 0xff : 1);
  }
  return bytes;
}

// A binary STL file of one facet: the 80-byte header, the count, 50 bytes.
std::string OneFacetBinaryStl()
{
  std::string out(80, ' ');
  const uint32_t count = 1;
  out.append(reinterpret_cast<const char *>(&count), 4);
  // The normal (0, 0, 1) comes first, then the corners (0, 0, 0), (1, 0, 0) and (0, 1, 0). These
  // 48 bytes and the two attribute bytes below make the 50 bytes of the facet, and the whole file
  // 134 bytes, the size that a count of 1 calls for.
  const float values[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
  out.append(reinterpret_cast<const char *>(values), sizeof(values));
  out.append(2, '\0');
  return out;
}

// Binary little-endian PLY of one triangle with an element of many records
// and no properties between the vertices and the face.
std::string PlyWithEmptyRecords()
{
  std::string out = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                    "property float z\nelement nothing 66666660\nelement face 1\n"
                    "property list uchar int vertex_indices\nend_header\n";
  // The face follows these 36 bytes directly, because records without properties occupy nothing in
  // the body. Reading such records uses up no input, so the end of the file could not stop a
  // reader that made all 66666660 of them.
  const float vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  out.append(reinterpret_cast<const char *>(vertices), sizeof(vertices));
  const int corners[3] = {0, 1, 2};
  // The list length is a uchar in the header, so it is a single byte. The three corners after it
  // are 4-byte ints.
  out += '\3';
  out.append(reinterpret_cast<const char *>(corners), sizeof(corners));
  return out;
}

// Builds the table afresh on each call. The oversized indices are chosen to look valid if cut to
// 32 bits: 4294967296 would become 0, used where indices start at 0, and 4294967297 would become
// 1, used for OBJ and CAT, which count from 1. The value 3000000000 fits 32 unsigned bits but
// exceeds the largest int, 2147483647.
std::vector<HostileCase> Cases()
{
  // The end of this comment line would be a valid face on the square. A reader that split the line
  // at a fixed buffer could take that tail as a line of its own, giving two faces instead of one,
  // or a wrong line number in the next error.
  const std::string long_comment = "# " + std::string(1100, 'c') + " f 2 4 3\n";
  return {
      // Numbers that do not fit their type name no vertex and no id.
      {"OBJ index 2^32 + 1 is not vertex 1", ".obj", obj_square + "f 1 2 4294967297\n", 0,
       ErrorReport("Syntax error on line 5 in file FILE")},
      {"VRML index 2^32 is not vertex 0", ".wrl", wrl_points + "0, 1, 4294967296, -1\n]\n}\n", 0,
       ErrorReport("Bogus vertex index on line 8 in file FILE")},
      {"CAT index 2^32 + 1 is not vertex 1", ".cat", cat_corners + "1 2 4294967297\n", 0,
       ErrorReport("Bogus vertex index on line 7 in file FILE")},
      {"RAY index 2^32 is not vertex 0", ".ray",
       "#vertex 0 0 0 0 0 0 0 0\n#vertex 1 0 0 0 0 0 0 0\n#vertex 0 1 0 0 0 0 0 0\n#shape_triangle 1 4294967296 1 2\n", 0,
       ErrorReport("Unable to read triangle at command 4 in file FILE")},
      {"RAY material 3000000000 does not fit", ".ray",
       "#vertex 0 0 0 0 0 0 0 0\n#vertex 1 0 0 0 0 0 0 0\n#vertex 0 1 0 0 0 0 0 0\n#shape_triangle 3000000000 0 1 2\n", 0,
       ErrorReport("Unable to read triangle at command 4 in file FILE")},
      {"PLY list index 2^32 does not fit", ".ply", ply_triangle_header + ply_vertices + "3 0 1 4294967296 0\n", 0,
       "ply_get_element: 4294967296 does not fit in type int, property 'vertex_indices' in record 0 of element 'face' on "
       "line 14\n" + bad_ply},
      {"PLY segment id 3000000000 does not fit", ".ply", ply_triangle_header + ply_vertices + "3 0 1 2 3000000000\n", 0,
       "ply_get_element: 3000000000 does not fit in type int, property 'segment_id' in record 0 of element 'face' on "
       "line 14\n" + bad_ply},
      {"PLY uint segment id above the int range", ".ply",
       ReplaceAll(ply_triangle_header, "property int segment_id", "property uint segment_id") + ply_vertices +
           "3 0 1 2 3000000000\n",
       0,
       "ply_get_element: 3000000000 does not fit in type int, property 'segment_id' in record 0 of element 'face' on "
       "line 14\n" + bad_ply},
      {"PLY value that is not a number", ".ply", ply_triangle_header + "0 0 0\n1 oops 0\n0 1 0\n3 0 1 2 0\n", 0,
       "ply_get_element: 'oops' is not a number, property 'y' in record 1 of element 'vertex' on line 12\n" + bad_ply},
      {"PLY integer written as a decimal", ".ply", ply_triangle_header + ply_vertices + "3 0 1 2 2.5\n", 0,
       "ply_get_element: '2.5' is not an integer, property 'segment_id' in record 0 of element 'face' on line 14\n" +
           bad_ply},
      {"PLY element count past the int range", ".ply",
       ReplaceAll(ply_triangle_header, "element face 1", "element face 4294967297") + ply_vertices + "3 0 1 2 0\n", 0,
       "ply: an element count must be an integer that fits an int\n" + bad_ply},
      // Lines of any length are read whole.
      {"OBJ comment longer than a buffer stays a comment", ".obj", obj_square + long_comment + "f 1 2 3\n", 1, ""},
      {"OBJ line numbers count real lines", ".obj", obj_square + long_comment + "f 1 2 9\n", 0,
       ErrorReport("Syntax error on line 6 in file FILE")},
      {"PLY header line longer than 4095", ".ply",
       ReplaceAll(ply_triangle_header, "end_header", "comment " + std::string(5000, 'c') + "\nend_header") + ply_vertices +
           "3 0 1 2 7\n",
       1, ""},
      {"PLY record longer than 4095", ".ply", ply_triangle_header + ply_vertices + "3 0 1 2 7" + std::string(5000, ' ') + "\n",
       1, ""},
      // A read that gives nothing says so.
      {"binary data named .obj", ".obj", Binary(3000), 0, no_faces},
      {"binary data named .cat", ".cat", Binary(3000), 0, no_faces},
      {"binary data named .stl", ".stl", Binary(3000), 0, no_faces},
      {"binary data named .wrl", ".wrl", Binary(3000), 0, no_faces},
      {"binary data named .ray", ".ray", Binary(3000), 0, no_faces},
      // What the file loses is reported; the mesh loads as before.
      {"STL facet without endloop takes the next facet's corners", ".stl",
       stl_facet + "endfacet\n" + stl_facet + "endloop\nendfacet\n" + stl_facet + "endloop\nendfacet\n", 2,
       WarningReport("STL file FILE has 1 loops without \"endloop\": 3 of their vertices were dropped")},
      {"STL file ending inside a loop", ".stl", stl_facet + "endloop\nendfacet\n" + stl_facet, 1,
       WarningReport("STL file FILE has 1 loops without \"endloop\": 3 of their vertices were dropped")},
      {"VRML index list cut off before -1 or ]", ".wrl", wrl_points + "0, 1, 2, -1,\n0, 2", 1,
       WarningReport("VRML file FILE ends inside a coordIndex list: its last polygon, of 2 corners, was dropped")},
      // The binary form of STL is told by its size, also through a pipe.
      {"binary STL", ".stl", OneFacetBinaryStl(), 1, ""},
      // Records that take no bytes would be made out of nothing.
      {"PLY binary element of records without properties", ".ply", PlyWithEmptyRecords(), 0,
       "ply_get_element: element 'nothing' has 66666660 records but no properties\n" + bad_ply},
      {"OBJ coordinates that are not finite", ".obj", "v nan 0 0\nv 1 inf 0\nv 0 1 1e999\nf 1 2 3\n", 1,
       WarningReport("3 vertices of FILE have coordinates that are not finite numbers")},
  };
}

// Reads the contents through a pipe whose name keeps the extension, which selects the reader.
// Locals are destroyed in reverse order, so the feeder goes before the directory that holds its
// path, and both outlive the call to LoadPath.
LoadedMesh LoadThroughPipe(const std::string &contents, const std::string &extension, long long repeat = 1)
{
  ScratchDir dir;
  std::string path = dir / ("pipe" + extension);
  PipeFeeder feeder(path, contents, repeat);
  return LoadPath(path);
}

}  // namespace

TEST(HostileInput, EveryCaseFromAFileAndThroughAPipe)
{
  for (const HostileCase &c : Cases()) {
    SCOPED_TRACE(c.what);
    // Both ways share one expected result and message, so a reader may not depend on knowing the
    // size of its input beforehand. The checks below do not stop the test, and one bad case leaves
    // the others to run.
    for (bool pipe : {false, true}) {
      SCOPED_TRACE(pipe ? "through a pipe" : "from a file");
      LoadedMesh loaded = pipe ? LoadThroughPipe(c.contents, c.extension) : LoadContents(c.contents, c.extension);
      EXPECT_EQ(loaded.result, c.result);
      EXPECT_EQ(loaded.err, c.err);
      // The mesh is checked after refused input too: a read that returns 0 must still leave
      // records that agree with each other.
      EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");
    }
  }
}

TEST(HostileInput, ADirectoryNamedLikeAMeshIsNoMesh)
{
  ScratchDir dir;
  for (const char *name : {"mesh.off", "mesh.ply", "mesh.obj", "mesh.ifs"}) {
    SCOPED_TRACE(name);
    // The directory has to exist, or the loop would test a missing file instead, hence the ASSERT.
    ASSERT_EQ(mkdir((dir / name).c_str(), 0755), 0);
    LoadedMesh loaded = LoadPath(dir / name);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.err, "MORA ERROR: Is a directory\nUnable to read file FILE: it is a directory, not a regular file\n");
  }
}

TEST(HostileInput, CountsAnnouncedThroughAPipeAreNeverAllocated)
{
  // A few hundred bytes announcing millions of records: through a pipe the
  // size check cannot help, so records are made only as they arrive.
  std::string ply = "ply\nformat binary_little_endian 1.0\nelement vertex 20000000\nproperty float x\nproperty float y\n"
                    "property float z\nelement face 2000000000\nproperty list uchar int vertex_indices\nend_header\n";
  // Three vertices of three 4-byte floats are 36 bytes, while the header announces 20000000
  // vertices, or 240000000 bytes. The input thus ends at the fourth vertex, before any face.
  for (int i = 0; i < 3; i++) ply += std::string(12, '\0');
  std::string ifs;
  // Appends a string in the IFS form: a 4-byte length that counts the closing null, the text, then
  // the null. "IFS" is stored as length 4 and four bytes.
  auto add_string = [&ifs](const std::string &text) {
    uint32_t length = static_cast<uint32_t>(text.size() + 1);
    ifs.append(reinterpret_cast<const char *>(&length), 4);
    ifs += text;
    ifs += '\0';
  };
  float version = 1.0f;
  uint32_t count = 2000000000;
  add_string("IFS");
  ifs.append(reinterpret_cast<const char *>(&version), 4);
  add_string("model");
  add_string("VERTICES");
  // Nothing follows this count, so the very first vertex cannot be read, as the expected message
  // says.
  ifs.append(reinterpret_cast<const char *>(&count), 4);
  const struct {
    const char *extension;
    std::string contents, err;
  } cases[] = {
      {".ply", ply, "ply_get_element: unexpected end of file\n" + bad_ply},
      {".ifs", ifs, ErrorReport("Unable to read vertex 0 in FILE")},
      {".off", "OFF\n2000000000 2000000000 0\n0 0 0\n", WarningReport(
                    "OFF file FILE announces 2000000000 vertices and 2000000000 faces, but holds 1 vertices and 0 faces") +
                    no_faces},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.extension);
    LoadedMesh loaded = LoadThroughPipe(c.contents, c.extension);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.err, c.err);
  }
  // The peak covers the whole process up to here, including tests that ran before this one in it.
  // The limit of 512 * 1024 kilobytes is 512 MiB, whereas 2000000000 faces would pass it even at
  // one byte each.
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 512 * 1024) << "kilobytes at the peak";
}

TEST(HostileInput, EndlessInputEndsWithAMessage)
{
  ScratchDir dir;
  // /dev/zero has no line breaks: its first line passes the line bound.
  for (const char *extension : {".ray", ".off", ".obj", ".stl", ".wrl", ".cat"}) {
    SCOPED_TRACE(extension);
    std::string zero = dir / (std::string("zero") + extension);
    // The link gives the device a name with the extension that selects the reader.
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    LoadedMesh loaded = LoadPath(zero);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.err, ErrorReport("Line 1 in file FILE is longer than 8388608 bytes"));
  }
  // PLY stands apart because its message about the line has another form and is followed by the
  // general PLY error.
  std::string zero_ply = dir / "zero.ply";
  ASSERT_EQ(symlink("/dev/zero", zero_ply.c_str()), 0);
  LoadedMesh ply = LoadPath(zero_ply);
  EXPECT_EQ(ply.result, 0);
  EXPECT_EQ(ply.err, "ply: line 1 is longer than 8388608 bytes\n" + bad_ply);

  // Endless comment lines through a pipe stop at the bound on input of
  // unknown size (made small here).
  SetUnknownSizeInputLimit(1 << 20);
  const std::string stopped = "Input of unknown size from FILE goes past 1048576 bytes: reading stopped";
  // The repeated lines are short and add no geometry, so neither the bound on line length nor a
  // finished mesh can end the read first.
  const struct {
    const char *extension;
    std::string head, line, err;
  } cases[] = {
      {".off", "OFF\n", "# comment\n", ErrorReport(stopped)},
      {".obj", "", "# comment\n", ErrorReport(stopped)},
      {".ray", "", "#comment\n", ErrorReport(stopped)},
      {".stl", "solid s\n", "endfacet\n", ErrorReport(stopped)},
      {".wrl", "#VRML V1.0 ascii\n", "# comment\n", ErrorReport(stopped)},
      {".cat", "", "%OTHER\n", ErrorReport(stopped)},
      {".ply", "ply\nformat ascii 1.0\n", "comment endless\n", "ply: input of unknown size goes past 1048576 bytes: reading stopped\n" + bad_ply},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.extension);
    std::string contents = c.head;
    // A thousand lines, sent a thousand times by the feeder, pass the limit for every format: even
    // the shortest line, of 7 bytes, comes to 7000000 bytes against 1048576.
    for (int i = 0; i < 1000; i++) contents += c.line;
    LoadedMesh loaded = LoadThroughPipe(contents, c.extension, 1000);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.err, c.err);
  }
  // Raises the bound to 1 GiB, so that later tests in this process are not stopped at 1 MiB. The
  // loop above uses EXPECT, so a failed comparison does not skip this line.
  SetUnknownSizeInputLimit(1ll << 30);
}
