/*
 * Checks the OBJ, RAY, CAT, IFS, STL and WRL readers on files built in memory. LoadContents
 * receives the bytes with an extension, which selects the reader, and returns the mesh, the result
 * and the printed text with the path already written as FILE. Larger examples look at corners,
 * flags or positions one by one, while CheckCases runs tables of short files, mostly faulty ones.
 * The binary formats have small builders here, so that single fields can be set wrong on purpose.
 * Across the formats, a triangle that meets a taken edge side is made again on three new vertices.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "MeshInvariants.h"
#include "ReaderTestSupport.h"

using namespace mora;

namespace {

// One file and its outcome. The vertex count is checked for failing files too, as it shows how far
// the reader came.
struct FormatCase {
  const char *what;
  std::string contents;
  int result;
  int vertices;
  std::string err;  // the file's path written as FILE
};

// Loads each case into a mesh of its own and checks the invariants even when the load failed. The
// trace names the case in any failure message.
void CheckCases(const char *extension, const std::vector<FormatCase> &cases)
{
  for (const FormatCase &c : cases) {
    SCOPED_TRACE(c.what);
    LoadedMesh loaded = LoadContents(c.contents, extension);
    EXPECT_EQ(loaded.result, c.result);
    EXPECT_EQ(loaded.mesh->vertices.NEntries(), c.vertices);
    EXPECT_EQ(loaded.err, c.err);
    EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");
  }
}

// Lists the corners of the faces in mesh order, for example "0 1 2, 0 2 3". One comparison thus
// covers the face order, the corner order and the vertex ids.
std::string AllCorners(const R3Mesh &mesh)
{
  std::string text;
  for (int i = 0; i < mesh.faces.NEntries(); i++) text += (i ? ", " : "") + Corners(mesh.faces[i]);
  return text;
}

const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

}  // namespace

TEST(ReadObjFile, CornersSlashesAndQuads)
{
  // The number before the first slash picks the vertex, and the file counts from 1 while the mesh
  // counts from 0. So "1//1 3//1 4//1 2//1" gives corners 0 2 3, and its fourth corner is dropped
  // with a warning.
  LoadedMesh loaded = LoadContents("# square\n" + square + "vn 0 0 1\nvt 0 0\ng part\nusemtl red\n"
                                   "f 1/1/1 2/2/2 3/3/3\n  f 1//1 3//1 4//1 2//1\n",
                                   ".obj");
  EXPECT_EQ(loaded.result, 2);
  EXPECT_EQ(loaded.err, WarningReport("Face lines with more than three corners in file FILE: 1; only the first triangle "
                                      "of each was read, the other corners were ignored"));
  EXPECT_EQ(loaded.mesh->vertices.NEntries(), 4);
  // A quadrilateral line gives only its first triangle.
  EXPECT_EQ(AllCorners(*loaded.mesh), "0 1 2, 0 2 3");

  // A negative index counts back from the vertices read so far. With four vertices, -4 -3 -2 are 0
  // 1 2; after the fifth, -1 -3 -4 are 4 2 1.
  LoadedMesh relative = LoadContents(square + "f -4 -3 -2\nv 2 2 0\nf -1 -3 -4\n", ".obj");
  EXPECT_EQ(relative.result, 2);
  EXPECT_EQ(AllCorners(*relative.mesh), "0 1 2, 4 2 1");
}

TEST(ReadObjFile, LongFaceLinesWarnOncePerFile)
{
  // Builds the expected warning for a given number of long lines. There is one report per file
  // with a total, not one per line.
  auto warning = [](int lines) {
    return WarningReport("Face lines with more than three corners in file FILE: " + std::to_string(lines) +
                         "; only the first triangle of each was read, the other corners were ignored");
  };
  const std::string five_vertices = square + "v 0.5 2 0\n";
  // Blanks and a comment after the third corner do not make a line long. The warning comes before
  // the report on left-out faces or the one on missing faces, and a syntax error suppresses it.
  CheckCases(".obj", {
                         {"triangles with blanks after the corners", square + "f 1 2 3 \t\nf 1 3 4\t\n", 2, 4, ""},
                         {"a comment after the corners", square + "f 1 2 3 # made by hand\nf 1 3 4 #\n", 2, 4, ""},
                         {"a quad and a pentagon", five_vertices + "f 1 2 3 4\nf 1 3 4\nf 3 2 5 1 4\n", 3, 5, warning(2)},
                         // The line still counts when its first triangle is skipped.
                         {"a quad whose first triangle is degenerate", square + "f 1 1 2 3\nf 1 2 3\n", 1, 4,
                          warning(1) + LeftOutReport("1 of its 2 faces is left out", "position 0", "its segment id is")},
                         {"quads without a face", square + "f 1 1 2 3\n", 0, 4, warning(1) + ErrorReport("No faces in file FILE")},
                         // A file that fails gives its error alone.
                         {"a quad before a syntax error", square + "f 1 2 3 4\nf 1 2\n", 0, 4,
                          ErrorReport("Syntax error on line 6 in file FILE")},
                     });
}

TEST(ReadObjFile, IndicesNameTheFilesVerticesAfterARefusal)
{
  // The second face is refused and re-created on mesh vertices 3, 4, 5, so
  // the file's fourth vertex is mesh vertex 6.
  LoadedMesh loaded = LoadContents("v 0 0 0\nv 1 0 0\nv 1 1 0\nf 1 2 3\nf 1 2 3\nv 0 1 0\nf 1 3 4\n", ".obj");
  EXPECT_EQ(loaded.result, 3);
  EXPECT_EQ(AllCorners(*loaded.mesh), "0 1 2, 3 4 5, 0 2 6");
  // The y of 1 shows that id 6 is the file's fourth vertex, not a copy made for the refused face.
  EXPECT_EQ(loaded.mesh->vertices[6]->position.y, 1);
}

TEST(ReadObjFile, Errors)
{
  // Blank and comment lines count: in the first case the short vertex line is the sixth line but
  // only the fourth vertex.
  const std::string error = ErrorReport("Syntax error on line 6 in file FILE");
  // With four vertices, both 5 and -5 are one step outside the range, and 0 is never an index
  // because counting starts at 1. The face "1 1 2" names one vertex twice and is left out without
  // failing the file.
  CheckCases(".obj", {
                         {"short vertex line", "v 0 0 0\n\n# c\nv 1 0 0\n v 1 1 0\nv 1 2\n", 0, 3, error},
                         {"two corners", square + "\nf 1 2\n", 0, 4, error},
                         {"index 0", square + "\nf 0 1 2\n", 0, 4, error},
                         {"index past the vertices", square + "\nf 1 2 5\n", 0, 4, error},
                         {"relative index before the first vertex", square + "\nf -5 1 2\n", 0, 4, error},
                         {"not a number", square + "\nf a b c\n", 0, 4, error},
                         {"no faces", square, 0, 4, ErrorReport("No faces in file FILE")},
                         {"degenerate triangle skipped", square + "f 1 1 2\nf 1 2 3\n", 1, 4,
                          LeftOutReport("1 of its 2 faces is left out", "position 0", "its segment id is")},
                         {"empty file", "", 0, 0, ErrorReport("No faces in file FILE")},
                     });
  LoadedMesh missing = LoadPath("/nonexistent/mesh.obj");
  // This report carries the system's reason for the failed open; the IFS and WRL readers below
  // give only a bare line.
  EXPECT_EQ(missing.err, "MORA ERROR: No such file or directory\nUnable to open file FILE\n");
}

TEST(ReadRayFile, NormalsMaterialsAndCommands)
{
  LoadedMesh loaded = LoadContents(
      "#camera 0 0 5 0 0 -1 0 1 0 0.5\n"
      "#vertex 0 0 0  0 0 1  0 0\n#vertex 1 0 0  0 0 0  0 0\n#vertex 1 1 0 0 0 0 0 0\n"
      "#shape_triangle 5 0 1 2\n#shape_triangle 2 0 1 2\n",
      ".ray");
  ASSERT_EQ(loaded.result, 2);
  const R3Mesh &mesh = *loaded.mesh;
  EXPECT_NE(mesh.vertices[0]->flags & R3MeshVertex::NormalValidFlag, 0u);
  EXPECT_EQ(mesh.vertices[0]->normal.z, 1);
  // The file gives this vertex the normal 0 0 0, which is taken as no normal, so the flag stays
  // clear.
  EXPECT_EQ(mesh.vertices[1]->flags & R3MeshVertex::NormalValidFlag, 0u);
  // The first number after #shape_triangle becomes both the material and the segment of the face.
  EXPECT_EQ(mesh.faces[0]->material, 5);
  EXPECT_EQ(mesh.faces[0]->segment, 5);
  // The same triangle again is refused and made on new vertices.
  EXPECT_EQ(AllCorners(mesh), "0 1 2, 3 4 5");
  EXPECT_EQ(mesh.faces[1]->segment, 2);

  // Commands are the top-level words; a skipped degenerate triangle is not
  // counted, so the bad vertex is command 4, not 5.
  const std::string three = "#vertex 0 0 0 0 0 0 0 0\n#vertex 1 0 0 0 0 0 0 0\n";
  CheckCases(".ray", {
                         {"short vertex", three + "word #shape_triangle 1 0 0 1\n#vertex 1 2 3 4 5 6 7 x\n", 0, 2,
                          ErrorReport("Unable to read vertex at command 4 in file FILE")},
                         {"short triangle", three + "#shape_triangle 1 0 1\n", 0, 2,
                          ErrorReport("Unable to read triangle at command 3 in file FILE")},
                         {"index past the vertices", three + "#vertex 1 1 0 0 0 0 0 0 #shape_triangle 1 0 1 3\n", 0, 3,
                          ErrorReport("Unable to read triangle at command 4 in file FILE")},
                         {"negative index", three + "#vertex 1 1 0 0 0 0 0 0 #shape_triangle 1 0 -1 2\n", 0, 3,
                          ErrorReport("Unable to read triangle at command 4 in file FILE")},
                     });
}

TEST(ReadCatFile, SectionsFansAndErrors)
{
  const std::string corners = "%CORNERS\n1 0 0 0\n2 1 0 0\n\n3 1 1 0\n4 0 1 0\n";
  // Text before the first section is skipped, a tab separates numbers as well as a blank does, and
  // nothing after %EOF is read. Corner numbers start at 1, so "1 2 3 4" becomes the fan 0 1 2 and
  // 0 2 3.
  LoadedMesh loaded = LoadContents("ignored before any section\n" + corners + "%PLANES\n1 / /RIGID\n1\t2 3 4\n%EOF\n1 / /RIGID\nnot read\n",
                                   ".cat");
  EXPECT_EQ(loaded.result, 2);
  EXPECT_EQ(loaded.err, "");
  EXPECT_EQ(AllCorners(*loaded.mesh), "0 1 2, 0 2 3");

  const std::string bogus = ErrorReport("Bogus vertex index on line 9 in file FILE");
  CheckCases(".cat", {
                         {"vertex 0", corners + "%PLANES\n1 / /RIGID\n0 1 2\n", 0, 4, bogus},
                         {"vertex past the corners", corners + "%PLANES\n1 / /RIGID\n1 2 5\n", 0, 4, bogus},
                         {"bad polygon header", corners + "%PLANES\n1 / RIGID\n1 2 3\n", 0, 4,
                          ErrorReport("Syntax error on line 8 in file FILE")},
                         {"bad corner", "%CORNERS\n1 0 0\n", 0, 0, ErrorReport("Syntax error on line 2 in file FILE")},
                         {"file ends after a polygon header", corners + "%PLANES\n1 2 3\n", 0, 4,
                          ErrorReport("Syntax error on line 8 in file FILE")},
                         {"other section word leaves the sections", corners + "%OTHER\n1 / /RIGID\n", 0, 4, ErrorReport("No faces in file FILE")},
                     });
}

namespace {

// The binary indexed-face-set layout, little-endian.
class IfsWriter {
public:
  // Writes the length as a 32-bit integer that includes the closing zero byte, then the characters
  // and the zero. "IFS" becomes 4 0 0 0 I F S 0.
  IfsWriter &String(const std::string &text)
  {
    Int(static_cast<int32_t>(text.size() + 1));
    out += text;
    out += '\0';
    return *this;
  }
  // Appends the bytes of the value as they lie in memory, floats included. The type of the
  // argument sets the width, hence the casts at the calls, and the layout comes out right only on
  // a little-endian machine.
  template <class T>
  IfsWriter &Int(T value)
  {
    out.append(reinterpret_cast<const char *>(&value), sizeof(value));
    return *this;
  }
  std::string out;
};

// nvertices is only the announced count; four points are written whatever it says. The number of
// indices should be a multiple of three, because the triangle count is their number divided by
// three.
std::string IfsFile(float version, std::vector<uint32_t> indices, uint32_t nvertices = 4)
{
  IfsWriter w;
  w.String("IFS").Int(version).String("model").String("VERTICES").Int(nvertices);
  const float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (const auto &p : points) w.Int(p[0]).Int(p[1]).Int(p[2]);
  w.String("TRIANGLES").Int(static_cast<uint32_t>(indices.size() / 3));
  for (uint32_t index : indices) w.Int(index);
  return w.out;
}

}  // namespace

TEST(ReadIfsFile, BlocksAndErrors)
{
  // Four triangles go in and three come out: 0 0 1 is degenerate, and 0 1 3 runs from 0 to 1 like
  // the first triangle, so it is refused and remade.
  LoadedMesh loaded = LoadContents(IfsFile(1.0f, {0, 1, 2, 0, 2, 3, 0, 0, 1, 0, 1, 3}), ".ifs");
  ASSERT_EQ(loaded.result, 3);
  const R3Mesh &mesh = *loaded.mesh;
  // The records of the file's own vertices and faces lie in one block each, in file order, so
  // these addresses point into the blocks.
  EXPECT_EQ(mesh.vertices[2], &mesh.vertexBlock[2]);
  EXPECT_EQ(mesh.faces[1], &mesh.faceBlock[1]);
  // The refused fourth triangle is made on new vertices with a record of its
  // own; the degenerate third is skipped.
  EXPECT_EQ(AllCorners(mesh), "0 1 2, 0 2 3, 4 5 6");
  EXPECT_NE(mesh.faces[2]->flags & R3MeshFace::OwnedFlag, 0u);
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");

  std::string long_name = IfsFile(1.0f, {0, 1, 2});
  IfsWriter huge;
  // All 2000 characters really follow the length, so it is the limit of 1024 that stops the reader
  // and not the end of the data.
  huge.Int(int32_t(2000)).out += std::string(2000, 'x');
  IfsWriter short_file;
  // Announces a hundred million vertices and then ends, so reading must fail at vertex 0.
  short_file.String("IFS").Int(1.0f).String("m").String("VERTICES").Int(uint32_t(100000000));
  // Where two reports are expected, the inner one about the string comes before the one about the
  // header. The bad magic text is built with an explicit length of 8, since its zero bytes would
  // otherwise cut it short.
  CheckCases(".ifs", {
                         {"bad version", IfsFile(2.0f, {0, 1, 2}), 0, 0, ErrorReport("Bad version number in file header of FILE")},
                         {"bad magic", std::string("\4\0\0\0IFX\0", 8), 0, 0, ErrorReport("Bad magic string in file header of FILE")},
                         {"empty file", "", 0, 0, ErrorReport("Unable to read string length") + ErrorReport("Unable to read header of FILE")},
                         {"string over 1024 bytes", huge.out, 0, 0,
                          ErrorReport("Unable to read string characters") + ErrorReport("Unable to read header of FILE")},
                         {"more vertices than the file holds", short_file.out, 0, 0, ErrorReport("Unable to read vertex 0 in FILE")},
                         {"index past the vertices", IfsFile(1.0f, {0, 1, 4}), 0, 4,
                          ErrorReport("Unable to read vertex index in triangle 0 of FILE")},
                     });
  LoadedMesh missing = LoadPath("/nonexistent/mesh.ifs");
  EXPECT_EQ(missing.err, "Unable to open file FILE\n");
}

TEST(ReadStlFile, FacetsShareNoVertices)
{
  // A closed cube of 12 facets.
  const int corners[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  std::string text = "solid cube\n";
  for (const auto &facet : corners) {
    text += "  facet normal 0 0 0\n    outer loop\n";
    // The three bits of a corner number are its coordinates: bit 0 is x, bit 1 is y and bit 2 is
    // z. Corner 6, binary 110, is the point 0 1 1.
    for (int c : facet) text += "      vertex " + std::to_string(c & 1) + " " + std::to_string((c >> 1) & 1) + " " + std::to_string(c >> 2) + "\n";
    text += "    endloop\n  endfacet\n";
  }
  text += "endsolid cube\n";
  LoadedMesh loaded = LoadContents(text, ".stl");
  EXPECT_EQ(loaded.result, 12);
  // Three vertices for each of 12 facets, although the cube has only 8 corners. With nothing
  // shared, each facet also has three edges of its own.
  EXPECT_EQ(loaded.mesh->vertices.NEntries(), 36);
  EXPECT_EQ(loaded.mesh->edges.NEntries(), 36);
  EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");

  // The fourth corner of a loop still becomes a vertex, but only the first three make the face.
  CheckCases(".stl", {
                         {"bad vertex", "solid\nfacet\nouter loop\nvertex 0 0\n", 0, 0, ErrorReport("Error in vertex of STL file FILE on line 4")},
                         {"a loop of four corners gives one face",
                          "outer loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\n", 1, 4, ""},
                     });
}

namespace {

// A binary STL file: the 80-byte header, the facet count (the number of
// facets given unless another count is asked for) and 50 bytes per facet.
std::string BinaryStl(const std::vector<std::vector<float>> &facets, const std::string &header = "binary",
                      int64_t count = -1)
{
  // Pads a short header with blanks to 80 bytes and cuts a longer one.
  std::string out = header;
  out.resize(80, ' ');
  // A negative count means the true number of facets; any other value is written as it is, to make
  // files whose size and count disagree.
  const uint32_t n = static_cast<uint32_t>(count < 0 ? static_cast<int64_t>(facets.size()) : count);
  out.append(reinterpret_cast<const char *>(&n), 4);
  for (const std::vector<float> &corners : facets) {
    const float normal[3] = {0, 0, 1};
    out.append(reinterpret_cast<const char *>(normal), sizeof(normal));
    // Reads nine floats, so each facet must hold at least that many. With the 12 bytes of the
    // normal and the 2 closing bytes this makes 12 + 36 + 2 = 50.
    out.append(reinterpret_cast<const char *>(corners.data()), 9 * sizeof(float));
    out.append(2, '\0');
  }
  return out;
}

const std::vector<float> facet_a = {0, 0, 0, 1, 0, 0, 0.1f, 1, 0}, facet_b = {0, 0, 0, 0.1f, 1, 0, -1, 0, 2.5};

}  // namespace

TEST(ReadStlFile, BinaryFacetsAndFilesOfNeitherForm)
{
  // Read like the ASCII form: three vertices of its own per facet.
  LoadedMesh loaded = LoadContents(BinaryStl({facet_a, facet_b}), ".stl");
  EXPECT_EQ(loaded.result, 2);
  EXPECT_EQ(loaded.err, "");
  ASSERT_EQ(loaded.mesh->vertices.NEntries(), 6);
  EXPECT_EQ(AllCorners(*loaded.mesh), "0 1 2, 3 4 5");
  // Compared with the widened float: 0.1 as a double is a different number from 0.1f.
  EXPECT_EQ(loaded.mesh->vertices[2]->position.x, double(0.1f));
  EXPECT_EQ(loaded.mesh->vertices[5]->position.z, 2.5);
  EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");

  const std::string neither = "STL file FILE is neither ASCII nor binary STL: ";
  const std::string one_facet = BinaryStl({facet_a});
  // A binary file must have exactly 84 + 50 * count bytes: 134 for one facet, 184 for two. The
  // bytes "abcd" read as a count give 1684234849 and a size of 84211742534, too large for 32 bits.
  // A count of 0 with 84 bytes fits the form and fails only for having no faces. Corners at one
  // point still give a face, because each corner is a vertex of its own.
  CheckCases(".stl", {
                         // Binary headers often begin with "solid"; the size decides.
                         {"header beginning with solid", BinaryStl({facet_a}, "solid cube"), 1, 3, ""},
                         {"all corners at one point", BinaryStl({std::vector<float>(9, 0.0f)}), 1, 3, ""},
                         {"no facets", BinaryStl({}), 0, 0, ErrorReport("No faces in file FILE")},
                         {"a facet missing", BinaryStl({facet_a}, "binary", 2), 0, 0,
                          ErrorReport(neither + "it has 134 bytes, but its binary facet count 2 asks for 184")},
                         {"a byte more", one_facet + "x", 0, 0,
                          ErrorReport(neither + "it has 135 bytes, but its binary facet count 1 asks for 134")},
                         {"count of text bytes", one_facet.substr(0, 80) + "abcd" + one_facet.substr(84), 0, 0,
                          ErrorReport(neither + "it has 134 bytes, but its binary facet count 1684234849 asks for 84211742534")},
                         {"shorter than a header", std::string(40, '\0'), 0, 0,
                          ErrorReport(neither + "it has 40 bytes, fewer than a binary header's 84")},
                         // Text without facets says so too.
                         {"text without facets", "solid empty\nendsolid empty\n", 0, 0, ErrorReport("No faces in file FILE")},
                     });
}

TEST(ReadWrlFile, PointsIndicesAndLostNumbers)
{
  const std::string points = "#VRML V1.0 ascii\nSeparator {\n Coordinate3 {\n  point [\n   0 0 0,\n   1 0 0, 1 1 0,\n   0 1\n 0,\n  ]\n }\n";
  LoadedMesh loaded = LoadContents(points + " IndexedFaceSet {\n  coordIndex [\n   0, 1, 2, 3, -1,\n   0, 3, 2\n  ]\n }\n}\n", ".wrl");
  // The last polygon needs no -1; it meets the first along 0-2 the wrong way
  // round and is made on new vertices.
  EXPECT_EQ(loaded.result, 3);
  EXPECT_EQ(loaded.err, "");
  EXPECT_EQ(AllCorners(*loaded.mesh), "0 1 2, 0 2 3, 4 5 6");

  // Numbers on the line of the "point" keyword are lost.
  LoadedMesh lost = LoadContents("Coordinate3 {\n point [ 5 5 5,\n 0 0 0, 1 0 0, 1 1 0\n ]\n}\nIndexedFaceSet {\ncoordIndex [\n0 1 2 -1\n]\n}\n", ".wrl");
  // Only the three points on the following line remain, so the indices 0 1 2 just fit, and the
  // first vertex is at 0 rather than 5.
  EXPECT_EQ(lost.result, 1);
  ASSERT_EQ(lost.mesh->vertices.NEntries(), 3);
  EXPECT_EQ(lost.mesh->vertices[0]->position.x, 0);

  // The line holding only commas stops the reader without an error. The polygon before it is kept
  // and "0, 2, 3" is not read. A point list outside a Coordinate3 node adds no vertices at all.
  CheckCases(".wrl", {
                         {"bogus index", points + "IndexedFaceSet {\ncoordIndex [\n0, 1, 4, -1\n]\n", 0, 4,
                          ErrorReport("Bogus vertex index on line 13 in file FILE")},
                         {"point before any Coordinate3", "point [\n0 0 0\n]\n", 0, 0, ErrorReport("No faces in file FILE")},
                         {"a line of commas ends reading", points + "IndexedFaceSet {\ncoordIndex [\n0, 1, 2, -1\n , ,\n0, 2, 3, -1\n]\n", 1, 4, ""},
                     });
  LoadedMesh missing = LoadPath("/nonexistent/mesh.wrl");
  EXPECT_EQ(missing.err, "Unable to open file FILE\n");
}
