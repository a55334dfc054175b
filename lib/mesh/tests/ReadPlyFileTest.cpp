/*
 * Builds PLY files as strings, loads them through the mesh reader and compares the face count, the
 * printed reports and the mesh records with expected ones. A small writer turns one sequence of
 * values into ascii, big-endian or little-endian text, so the same mesh can be read along
 * different paths and the results compared. Malformed headers, bad counts and indices, and bodies
 * cut at chosen bytes check that a failed read gives 0, prints its messages in order and leaves
 * the mesh consistent. One test drives the ply module directly, in the order it needs: header,
 * requested properties, then the elements in file order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <mora/ply.h>

#include "MeshInvariants.h"
#include "ReaderTestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// The order matters: the value indexes the format names in Header, and it is the number shown in
// the test traces.
enum Encoding { Ascii, BigEndian, LittleEndian };

// Writes values in one of the three encodings of the format.
class PlyWriter {
public:
  explicit PlyWriter(Encoding encoding) : encoding(encoding) {}

  // Assigns the output instead of appending to it, so it has to come before the first value. The
  // elements text must end in a newline, because end_header is joined directly to it.
  PlyWriter &Header(const std::string &elements)
  {
    static const char *const names[] = {"ascii", "binary_big_endian", "binary_little_endian"};
    out = "ply\nformat " + std::string(names[encoding]) + " 1.0\n" + elements + "end_header\n";
    return *this;
  }
  // The argument's C++ type decides how many bytes go out, so callers cast to the type the header
  // declares. Value(uint8_t(3)) adds one byte where Value(3) adds four, and a wrong width would
  // shift whatever follows in a binary file.
  template <class T>
  PlyWriter &Value(T value)
  {
    // Ascii words gather in a separate line until EndRecord. std::to_string promotes uint8_t to
    // int, so a count of 200 becomes the word "200" and not a single character.
    if (encoding == Ascii) {
      if (!line.empty()) line += " ";
      line += std::to_string(value);
      return *this;
    }
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    // The value's bytes are taken in the host's order, which has to be little-endian: they are
    // copied as they lie for LittleEndian and backwards for BigEndian. int32_t(1) gives 01 00 00
    // 00 or 00 00 00 01.
    for (size_t i = 0; i < sizeof(T); i++) out += static_cast<char>(bytes[encoding == BigEndian ? sizeof(T) - 1 - i : i]);
    return *this;
  }
  // Binary records have no separator, so there this adds nothing to the output. In ascii it is the
  // step that moves the gathered words into the text; values without a following EndRecord never
  // reach Text().
  PlyWriter &EndRecord()
  {
    if (encoding == Ascii) out += line + "\n";
    line.clear();
    return *this;
  }
  const std::string &Text() const { return out; }

private:
  Encoding encoding;
  std::string out, line;
};

// Selects how the header spells the property types. Sized sends it through SizedTypeNames, which
// turns uchar into uint8 and double into float64, for example; the body stays the same.
enum TypeNames { Classic, Sized };

// A square of two triangles and a triangle beside it, with an edge element
// (which the reader does not know) between the vertices and the faces.
std::string SampleMesh(Encoding encoding, TypeNames type_names = Classic)
{
  // The edge element has a list between two scalars, so its records differ in length. A reader
  // that skipped them by a fixed size would start the faces at the wrong byte.
  const std::string elements =
      "comment made by a test\n"
      "element vertex 5\nproperty double x\nproperty float y\nproperty float z\nproperty uchar red\n"
      "element edge 2\nproperty int vertex1\nproperty list uchar short path\nproperty int vertex2\n"
      "element face 2\nproperty list uchar int vertex_indices\nproperty int material_id\nproperty int segment_id\n";
  PlyWriter w(encoding);
  w.Header(type_names == Sized ? SizedTypeNames(elements) : elements);
  const double points[5][3] = {{0.1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, -1, 0.25}};
  // The casts follow the header: x is a double, y and z are floats and red is a uchar, so a binary
  // vertex record takes 8 + 4 + 4 + 1 = 17 bytes.
  for (const auto &p : points) w.Value(p[0]).Value(float(p[1])).Value(float(p[2])).Value(uint8_t(200)).EndRecord();
  w.Value(int32_t(0)).Value(uint8_t(2)).Value(int16_t(-5)).Value(int16_t(6)).Value(int32_t(1)).EndRecord();
  // The second edge has an empty path, so its record goes from the count 0 straight to vertex2.
  w.Value(int32_t(1)).Value(uint8_t(0)).Value(int32_t(2)).EndRecord();
  // A quad with material 3 and segment 7. The reader splits it into the fan 0 1 2 and 0 2 3, and
  // both triangles take its ids, which is why two records make three faces.
  w.Value(uint8_t(4)).Value(int32_t(0)).Value(int32_t(1)).Value(int32_t(2)).Value(int32_t(3));
  w.Value(int32_t(3)).Value(int32_t(7)).EndRecord();
  w.Value(uint8_t(3)).Value(int32_t(1)).Value(int32_t(0)).Value(int32_t(4)).Value(int32_t(-1)).Value(int32_t(-2)).EndRecord();
  return w.Text();
}

// Gives the mesh as text so that a mismatch shows in one string comparison. %.17g has enough
// digits to tell any two different doubles apart.
std::string Describe(const R3Mesh &mesh)
{
  std::string text;
  for (int i = 0; i < mesh.vertices.NEntries(); i++) {
    const R3Point &p = mesh.vertices[i]->position;
    char line[200];
    std::snprintf(line, sizeof(line), "v %.17g %.17g %.17g\n", p.x, p.y, p.z);
    text += line;
  }
  for (int i = 0; i < mesh.faces.NEntries(); i++)
    text += "f " + Corners(mesh.faces[i]) + " m" + std::to_string(mesh.faces[i]->material) + " s" +
            std::to_string(mesh.faces[i]->segment) + "\n";
  return text;
}

}  // namespace

TEST(ReadPlyFile, ThreeEncodingsReadToTheSameMesh)
{
  // x is declared as a double, yet 0.1 is expected back as 0.10000000149011612, the float nearest
  // to it: coordinates come out at float precision whatever the file stores.
  const std::string expected =
      "v 0.10000000149011612 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 -1 0.25\n"
      "f 0 1 2 m3 s7\nf 0 2 3 m3 s7\nf 1 0 4 m-1 s-2\n";
  for (TypeNames type_names : {Classic, Sized}) {
    for (Encoding encoding : {Ascii, BigEndian, LittleEndian}) {
      SCOPED_TRACE(std::to_string(encoding) + (type_names == Sized ? " sized type names" : ""));
      LoadedMesh loaded = LoadContents(SampleMesh(encoding, type_names), ".ply");
      // A successful load returns the number of faces made, here two from the quad and one from
      // the triangle, and not the number of face records.
      EXPECT_EQ(loaded.result, 3);
      EXPECT_EQ(loaded.err, "");
      EXPECT_EQ(Describe(*loaded.mesh), expected);
      EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");
      // The vertices live in the reader's block; their normals stay unset.
      EXPECT_EQ(loaded.mesh->vertices[0], &loaded.mesh->vertexBlock[0]);
      EXPECT_EQ(loaded.mesh->vertices[0]->flags & R3MeshVertex::NormalValidFlag, 0u);
    }
  }
  // Checks the helper itself. If it left the names unchanged, the Sized rounds above would pass
  // while reading the classic names a second time.
  EXPECT_EQ(SizedTypeNames("property list uchar int vertex_indices\nproperty double x\n"),
            "property list uint8 int32 vertex_indices\nproperty float64 x\n");
}

TEST(ReadPlyFile, DefaultsNormalsAndRefusedFaces)
{
  const std::string vertices = "element vertex 4\nproperty float x\nproperty float y\nproperty float z\n";
  // Without material and segment ids the faces keep -1 and 0.
  LoadedMesh plain = LoadContents("ply\nformat ascii 1.0\n" + vertices + "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                                  "0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n", ".ply");
  ASSERT_EQ(plain.result, 1);
  EXPECT_EQ(plain.mesh->faces[0]->material, -1);
  EXPECT_EQ(plain.mesh->faces[0]->segment, 0);

  // This header calls the list vertex_index where the others say vertex_indices, so the case also
  // shows that the reader takes both names.
  LoadedMesh normals = LoadContents(
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "property float nx\nproperty float ny\nproperty float nz\nelement face 1\nproperty list uchar int vertex_index\n"
      "end_header\n0 0 0 0 0 1\n1 0 0 0 0.5 0.5\n1 1 0 1 0 0\n3 0 1 2\n", ".ply");
  ASSERT_EQ(normals.result, 1);
  const R3MeshVertex *v = normals.mesh->vertices[1];
  EXPECT_NE(v->flags & R3MeshVertex::NormalValidFlag, 0u);
  // The normal in the file, 0 0.5 0.5, is not of unit length. Getting 0.5 back shows that it is
  // stored as read and not normalized.
  EXPECT_EQ(v->normal.y, 0.5);
  EXPECT_EQ(v->normal.z, 0.5);

  // The second face runs along 0->1 like the first: it gets three new
  // vertices, and the third face's index 3 still names the file's vertex 3.
  LoadedMesh refused = LoadContents("ply\nformat ascii 1.0\n" + vertices + "element face 3\nproperty list uchar int vertex_indices\n"
                                    "property int segment_id\nend_header\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2 4\n3 0 1 3 5\n3 0 2 3 6\n",
                                    ".ply");
  ASSERT_EQ(refused.result, 3);
  // Four vertices from the file plus the three made for the refused face. The new ones take
  // indices 4, 5 and 6 at the end, so the file's own indices keep their meaning.
  EXPECT_EQ(refused.mesh->vertices.NEntries(), 7);
  EXPECT_EQ(Corners(refused.mesh->faces[1]), "4 5 6");
  EXPECT_EQ(refused.mesh->faces[1]->segment, 5);
  EXPECT_EQ(Corners(refused.mesh->faces[2]), "0 2 3");
  EXPECT_EQ(BrokenMeshInvariant(*refused.mesh), "");
}

// A list whose count is written as a floating type still reads its items
// as the item type says.
TEST(ReadPlyFile, FloatingListCountsKeepIntegerItems)
{
  for (Encoding encoding : {Ascii, BigEndian, LittleEndian}) {
    SCOPED_TRACE(encoding);
    PlyWriter w(encoding);
    w.Header("element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
             "element face 1\nproperty list float int vertex_indices\n");
    const float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    for (const auto &p : points) w.Value(p[0]).Value(p[1]).Value(p[2]).EndRecord();
    // The corners start at 1 because a misread item would then show. The bits of int32 1 taken as
    // a float are about 1.4e-45, which cuts to 0, so the result could not be "1 2 3".
    w.Value(3.0f).Value(int32_t(1)).Value(int32_t(2)).Value(int32_t(3)).EndRecord();
    LoadedMesh loaded = LoadContents(w.Text(), ".ply");
    ASSERT_EQ(loaded.result, 1);
    EXPECT_EQ(Corners(loaded.mesh->faces[0]), "1 2 3");
  }
}

namespace {

// One file that must fail: a label for the trace, the whole file as text, and the exact reports
// expected. The reports name the loaded path as FILE, so they do not depend on where the file was
// written.
struct PlyErrorCase {
  const char *what;
  std::string contents;
  std::string err;
};

const std::string triangle_vertices =
    "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n";
const std::string face_list = "element face 1\nproperty list uchar int vertex_indices\n";

// Appends each value's four bytes as they lie in memory, which on a little-endian host is the
// file's order: 300 becomes 2C 01 00 00.
std::string LittleEndianInts(std::initializer_list<int32_t> values)
{
  std::string out;
  for (int32_t v : values) out.append(reinterpret_cast<const char *>(&v), 4);
  return out;
}

}  // namespace

TEST(ReadPlyFile, MalformedFilesFailWithAMessage)
{
  // The ply module's own message comes first and the reader's general one after it, so the cases
  // put their specific text in front of this. Header faults without a message of their own print
  // just this.
  const std::string unreadable = ErrorReport("Unable to read ply file: FILE");
  // Three vertices of three 4-byte floats make 36 bytes, and zero bytes read as 0.0, so the vertex
  // part of these binary files is complete and the fault lies in what follows.
  const std::string binary_vertices = std::string(36, '\0');
  // The list of 300 corners comes with its full 1200 bytes of indices, so the count is what gets
  // refused and not a short file. In the last two cases the file reads to its end but yields no
  // face, and the report is "No faces" instead of "Unable to read".
  const PlyErrorCase cases[] = {
      {"not a ply file", "OFF\n3 1 0\n", unreadable},
      {"bad format", "ply\nformat text 1.0\n" + triangle_vertices + "end_header\n", unreadable},
      {"format line with two words", "ply\nformat ascii\nend_header\n", unreadable},
      {"no end of header", "ply\nformat ascii 1.0\n" + triangle_vertices, unreadable},
      {"property before any element", "ply\nformat ascii 1.0\nproperty float x\nend_header\n",
       "ply: a property line comes before any element line\n" + unreadable},
      {"property without a name", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float\nend_header\n",
       "ply: a property line needs a type and a name\n" + unreadable},
      {"negative count", "ply\nformat ascii 1.0\nelement vertex -3\nend_header\n",
       "ply: an element cannot have a negative count\n" + unreadable},
      {"two elements of one name", "ply\nformat ascii 1.0\nelement vertex 0\nelement vertex 0\nend_header\n",
       "ply: two elements have the same name\n" + unreadable},
      {"too few words in a record", "ply\nformat ascii 1.0\n" + triangle_vertices + "end_header\n0 0 0\n1 0\n1 1 0\n",
       "ply_get_element: too few values in a record of element 'vertex'\n" + unreadable},
      {"list longer than its line", "ply\nformat ascii 1.0\n" + triangle_vertices + face_list + "end_header\n0 0 0\n1 0 0\n1 1 0\n4 0 1 2\n",
       "ply_get_element: too few values in a record of element 'face'\n" + unreadable},
      {"more than 255 corners", "ply\nformat binary_little_endian 1.0\n" + triangle_vertices +
                                    "element face 1\nproperty list int int vertex_indices\nend_header\n" + binary_vertices +
                                    LittleEndianInts({300}) + std::string(1200, '\0'),
       "ply_get_element: bad list count 300 for property 'vertex_indices' of element 'face'\n" + unreadable},
      {"binary file ending inside an element", "ply\nformat binary_little_endian 1.0\n" + triangle_vertices + face_list +
                                                   "end_header\n" + binary_vertices + std::string(1, '\3') + LittleEndianInts({0, 1}),
       "ply_get_element: unexpected end of file\n" + unreadable},
      {"count the file cannot hold", "ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty float x\nend_header\n" + binary_vertices,
       "ply_get_element: unexpected end of file\n" + unreadable},
      {"index outside the vertices", "ply\nformat ascii 1.0\n" + triangle_vertices + face_list + "end_header\n0 0 0\n1 0 0\n1 1 0\n3 0 1 3\n",
       "Bad vertex index 3 in face 0\n" + unreadable},
      {"faces before vertices", "ply\nformat ascii 1.0\n" + face_list + triangle_vertices + "end_header\n3 0 1 2\n0 0 0\n1 0 0\n1 1 0\n",
       "Bad vertex index 0 in face 0\n" + unreadable},
      {"corners not a list", "ply\nformat ascii 1.0\n" + triangle_vertices + "element face 1\nproperty int vertex_indices\nend_header\n0 0 0\n1 0 0\n1 1 0\n4\n",
       "Warning:  Property 'vertex_indices' in element 'face' is not a list\n" + ErrorReport("No faces in file FILE")},
      // Only the properties the element has are asked for, so nothing warns.
      {"face list missing", "ply\nformat ascii 1.0\n" + triangle_vertices + "element face 1\nproperty int segment_id\nend_header\n0 0 0\n1 0 0\n1 1 0\n4\n",
       ErrorReport("No faces in file FILE")},
  };
  for (const PlyErrorCase &c : cases) {
    SCOPED_TRACE(c.what);
    LoadedMesh loaded = LoadContents(c.contents, ".ply");
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.err, c.err);
    // A failed load may leave some vertices and faces behind, but what is left must still be a
    // consistent mesh.
    EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");
  }

  // When the file cannot be opened, the system's reason joins the first line of the report and no
  // ply message appears.
  LoadedMesh missing = LoadPath("/nonexistent/mesh.ply");
  EXPECT_EQ(missing.result, 0);
  EXPECT_EQ(missing.err, "MORA ERROR: No such file or directory\nUnable to open file: FILE\n");
}

TEST(ReadPlyFile, UnknownTypeNamesFailNamingTheLine)
{
  const std::string unreadable = ErrorReport("Unable to read ply file: FILE");
  const PlyErrorCase cases[] = {
      {"scalar in ascii", "ply\nformat ascii 1.0\ncomment x\nelement vertex 1\nproperty float16 x\nend_header\n0\n",
       "ply: unknown type name 'float16' in header line 5: property float16 x\n" + unreadable},
      {"scalar in binary", "ply\nformat binary_big_endian 1.0\nelement vertex 1\nproperty  int64\tx\nend_header\n12345678",
       "ply: unknown type name 'int64' in header line 4: property  int64\tx\n" + unreadable},
      {"list count", "ply\nformat ascii 1.0\n" + triangle_vertices + "element face 1\nproperty list byte int vertex_indices\nend_header\n",
       "ply: unknown type name 'byte' in header line 8: property list byte int vertex_indices\n" + unreadable},
      {"list item", "ply\nformat ascii 1.0\n" + triangle_vertices + "element face 1\nproperty list uint8 index vertex_indices\nend_header\n",
       "ply: unknown type name 'index' in header line 8: property list uint8 index vertex_indices\n" + unreadable},
      // Names are matched exactly.
      {"upper case", "ply\nformat ascii 1.0\nelement vertex 1\nproperty Float x\nend_header\n0\n",
       "ply: unknown type name 'Float' in header line 4: property Float x\n" + unreadable},
  };
  for (const PlyErrorCase &c : cases) {
    SCOPED_TRACE(c.what);
    LoadedMesh loaded = LoadContents(c.contents, ".ply");
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.err, c.err);
  }

  // An element without records has no values to read, so its types do not matter.
  LoadedMesh loaded = LoadContents("ply\nformat ascii 1.0\n" + triangle_vertices + "element extra 0\nproperty float16 a\n" +
                                       face_list + "end_header\n0 0 0\n1 0 0\n1 1 0\n3 0 1 2\n",
                                   ".ply");
  // The face still loads, so the unknown type float16 of the empty element stopped neither the
  // header nor the elements after it.
  EXPECT_EQ(loaded.result, 1);
  EXPECT_EQ(loaded.err, "");
}

// Failure does not roll the mesh back. The load returns 0, yet the faces made before the bad
// record remain, and so do the vertices added for them.
TEST(ReadPlyFile, FacesBeforeAFailedRecordStay)
{
  // The second record is refused and re-made on new vertices; the third
  // names a vertex the file lacks, after one good corner.
  LoadedMesh loaded = LoadContents("ply\nformat ascii 1.0\n" + triangle_vertices + "element face 3\n"
                                   "property list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n1 1 0\n"
                                   "3 0 1 2\n3 0 1 2\n3 1 7 2\n",
                                   ".ply");
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.err, "Bad vertex index 7 in face 2\n" + ErrorReport("Unable to read ply file: FILE"));
  // The first two records each made a face. The second repeats the directed edges of the first, so
  // it brought three vertices of its own, and 3 + 3 gives the 6 below. The third made nothing,
  // although its first corner was good.
  EXPECT_EQ(loaded.mesh->faces.NEntries(), 2);
  EXPECT_EQ(loaded.mesh->vertices.NEntries(), 6);
  EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");
}

TEST(ReadPlyFile, HeaderOfManyElements)
{
  // Elements are looked up by name for every element read, which must not
  // search the whole header each time.
  std::string header = "ply\nformat ascii 1.0\n" + triangle_vertices;
  // Scanning from the front for each of 20,000 names would take about 200 million comparisons. No
  // time is asserted, so such a search would show as a slow test and not as a failed one.
  for (int i = 0; i < 20000; i++) header += "element extra" + std::to_string(i) + " 0\nproperty int a\n";
  LoadedMesh loaded = LoadContents(header + face_list + "end_header\n0 0 0\n1 0 0\n1 1 0\n3 0 1 2\n", ".ply");
  EXPECT_EQ(loaded.result, 1);
  EXPECT_EQ(loaded.err, "");
}

// Where the program is to end, the reports are told to Stop with status -1
// (the programs end with 255) after the module's message, and the read
// fails.
TEST(ReadPlyFile, UnreadableValuesEndTheProgram)
{
  // Three vertices are declared and two are given. The message is the one a short binary file
  // gets, but here the test also checks that the reports were told to stop.
  struct Case {
    const char *what;
    std::string contents;
    const char *message;
  } cases[] = {
      {"ascii file ending inside an element", "ply\nformat ascii 1.0\n" + triangle_vertices + "end_header\n0 0 0\n1 0 0\n",
       "ply_get_element: unexpected end of file\n"},
  };
  // Declared outside the loop so that the directory is there for each load; a case overwrites the
  // mesh.ply of the one before it.
  ScratchDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir / "mesh.ply";
    WriteFile(path, c.contents);
    LoadedMesh loaded = LoadPath(path);
    // Being told to stop does not end the test process: the load returns as a failure and adds its
    // own report after the module's message.
    EXPECT_TRUE(loaded.stopped);
    EXPECT_EQ(loaded.stopStatus, -1);
    EXPECT_EQ(loaded.result, 0);
    EXPECT_EQ(loaded.err, std::string(c.message) + ErrorReport("Unable to read ply file: FILE"));
  }
}

TEST(PlyModule, HeaderElementsAndSetAsideRecords)
{
  ScratchDir dir;
  std::string path = dir / "mesh.ply";
  WriteFile(path, SampleMesh(LittleEndian));
  FILE *file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  std::vector<std::string> names;
  // The names are filled in file order. The reports object is passed by name because the module
  // prints through it, and the FILE is opened and closed by this test.
  std::unique_ptr<PlyReadState> owned = ply_begin_reading(file, &names, printed);
  PlyReadState *state = owned.get();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(names, (std::vector<std::string>{"vertex", "edge", "face"}));
  EXPECT_EQ(state->file_type, PLY_BINARY_LE);
  EXPECT_EQ(state->version, 1.0f);
  // The header line was "comment made by a test": the keyword and the space after it are not part
  // of the stored comment.
  EXPECT_EQ(state->comments, std::vector<std::string>{"made by a test"});

  int nrecords = 0, nprops = 0;
  // Asks about an element before any record is read. Property 1 is the list "path", whose count
  // and item types are kept apart as uchar and short.
  auto props = ply_element_info(state, "edge", &nrecords, &nprops);
  ASSERT_TRUE(props.has_value());
  EXPECT_EQ(nrecords, 2);
  EXPECT_EQ(nprops, 3);
  EXPECT_TRUE((*props)[1].is_list);
  EXPECT_EQ((*props)[1].count_external, PLY_UCHAR);
  EXPECT_EQ((*props)[1].external_type, PLY_SHORT);
  // An unknown name gives an empty optional, and the two count pointers may be null in that call.
  EXPECT_FALSE(ply_element_info(state, "cell", nullptr, nullptr).has_value());

  // Only y of the vertices is asked for, as a double; the rest goes to the
  // other-properties area.
  PlyPropertyInfo y;
  y.name = "y";
  // The file stores y as a float and the record wants a double, so the module converts while
  // reading. Offset 0 is where y lies in Record, declared below; moving that member means changing
  // the offset.
  y.internal_type = PLY_DOUBLE;
  y.offset = 0;
  ply_request_property(state, "vertex", y);
  struct Record {
    double y;
    void *other;
  };
  // Has to follow the request for y, since the other properties are those not asked for: x, z and
  // red, three of the vertex's four. The offset says where in Record the pointer to their block is
  // stored.
  PlyOtherProperties *other = ply_get_other_properties(state, "vertex", offsetof(Record, other));
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->props.size(), 3u);
  EXPECT_EQ(other->props[0].name, "x");
  // The y values of SampleMesh's five points. Reading all five is also what brings the file to the
  // edge element, because records are read in sequence.
  const double ys[] = {0, 0, 1, 1, -1};
  for (double expected_y : ys) {
    Record record = {0, nullptr};
    ASSERT_TRUE(ply_get_element(state, &record));
    EXPECT_EQ(record.y, expected_y);
    unsigned char red;
    // Each set-aside property has a 16-byte slot: x at 0, z at 16 and red at 32, hence 2 * 16.
    std::memcpy(&red, static_cast<unsigned char *>(record.other) + 2 * 16, 1);
    EXPECT_EQ(red, 200);
    // The block belongs to the caller and is made for each record, so it is released before the
    // next record is read.
    ply_free_other_data(*other, record.other);
  }

  // Must come straight after the last vertex, as edge is the next element in the file. Its two
  // records are kept whole in the state.
  ASSERT_TRUE(ply_get_other_element(state, "edge", 2));
  ASSERT_EQ(state->other_elems.size(), 1u);
  const PlyOtherElement &edges = state->other_elems[0];
  ASSERT_EQ(edges.records.size(), 2u);
  const unsigned char *first = static_cast<const unsigned char *>(edges.records[0]);
  int32_t count;
  int16_t *items;
  // Slot 0 holds vertex1, so the list begins at byte 16: an int32 count, then at byte 24 the
  // pointer to the items. The count was a uchar in the file and is widened here, while the items
  // keep their type short.
  std::memcpy(&count, first + 16, 4);
  std::memcpy(&items, first + 24, sizeof(items));
  ASSERT_EQ(count, 2);
  EXPECT_EQ(items[0], -5);
  EXPECT_EQ(items[1], 6);

  // The reports object prints to the console, so the message for an unknown element is caught on
  // stderr. The call itself returns null.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ply_get_other_properties(state, "cell", 0), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ply_get_other_properties: Can't find element 'cell'\n");
  // edges refers to storage inside the state, so nothing may use it from here on. The file is
  // closed after the state that reads from it is gone.
  owned.reset();
  std::fclose(file);
}

namespace {

// Every record of the mesh by id: positions and normals to the bit, flags,
// each vertex's edges in list order, each edge's ends and sides, each face's
// corners, edges, material and segment.
std::string Records(const R3Mesh &mesh)
{
  // Gives "-" for a null record, so a border edge with a face on one side can be written like any
  // other.
  auto id = [](const auto *record) { return record ? std::to_string(record->id) : std::string("-"); };
  std::string text;
  char line[200];
  for (int i = 0; i < mesh.vertices.NEntries(); i++) {
    const R3MeshVertex *v = mesh.vertices[i];
    // %a prints a double exactly in hexadecimal, at most 24 characters, so six of them with the
    // ids and flags fit in 200. As text a NaN equals another NaN, which a comparison of the
    // numbers would deny.
    std::snprintf(line, sizeof(line), "v%d %a %a %a %a %a %a f%u e", v->id, v->position.x, v->position.y,
                  v->position.z, v->normal.x, v->normal.y, v->normal.z, v->flags);
    text += line;
    // The order of a vertex's edges is part of the text, so two reads that made the same edges in
    // a different order would not match.
    for (int k = 0; k < v->edges.NEntries(); k++) text += " " + id(v->edges[k]);
    text += "\n";
  }
  for (int i = 0; i < mesh.edges.NEntries(); i++) {
    const R3MeshEdge *e = mesh.edges[i];
    text += "e" + id(e) + " " + id(e->vertex[0]) + " " + id(e->vertex[1]) + " " + id(e->face[0]) + " " +
            id(e->face[1]) + "\n";
  }
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    const R3MeshFace *f = mesh.faces[i];
    text += "f" + id(f) + " " + Corners(f) + " " + id(f->edge[0]) + " " + id(f->edge[1]) + " " + id(f->edge[2]) +
            " m" + std::to_string(f->material) + " s" + std::to_string(f->segment) + "\n";
  }
  return text;
}

// One file described without its encoding, so that it can be written both ways and the two loads
// compared.
struct BinaryPlyCase {
  const char *what;
  std::string header;  // the element and property lines
  // A plain function pointer, which takes named functions as well as lambdas that capture nothing.
  // It writes the body alone; the header is already in the writer.
  void (*body)(PlyWriter &);
  std::string err;  // what loading it prints ("" or a warning when it loads)
};

const std::string square_vertices =
    "element vertex 5\nproperty float x\nproperty float y\nproperty float z\n";

void SquareVertices(PlyWriter &w)
{
  // 0.1f has no exact binary form, so a coordinate that went through another rounding on one of
  // the two paths would show in the records. The five records take 5 * 12 = 60 bytes.
  const float points[5][3] = {{0.1f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, -1, 0.25f}};
  for (const auto &p : points) w.Value(p[0]).Value(p[1]).Value(p[2]).EndRecord();
}

// Three triangles on the square's vertices, under a uchar count.
void SquareTriangles(PlyWriter &w)
{
  // The plain literals are ints and so take four bytes each, as "uchar int" asks: a record is 1 +
  // 3 * 4 = 13 bytes.
  w.Value(uint8_t(3)).Value(0).Value(1).Value(2).EndRecord();
  w.Value(uint8_t(3)).Value(0).Value(2).Value(3).EndRecord();
  // Runs along 1->0, against the 0->1 of the first triangle, so the two can share that edge and no
  // new vertices are made.
  w.Value(uint8_t(3)).Value(1).Value(0).Value(4).EndRecord();
}

// Loads the file written in the encoding, its body cut to the given number
// of bytes when that is set (the headers of the two encodings differ in
// length).
LoadedMesh LoadBinary(const BinaryPlyCase &c, Encoding encoding, size_t body = std::string::npos)
{
  PlyWriter w(encoding);
  w.Header(c.header);
  // Measured before the body is written, so a cut counts body bytes alone. The name
  // binary_little_endian is three characters longer than binary_big_endian, and a cut counted from
  // the start of the file would fall at different values in the two.
  const size_t header = w.Text().size();
  c.body(w);
  return LoadContents(body == std::string::npos ? w.Text() : w.Text().substr(0, header + body), ".ply");
}

// Also the ending of most expected errors below, after the module's message.
const std::string unreadable_ply = ErrorReport("Unable to read ply file: FILE");

// A grid of 40,000 quads with segment ids, in records of different lengths
// (each quad followed by 0 to 5 more copies of its last corner, which make
// only degenerate triangles), so that records end at every place in the
// module's buffer: 484,812 bytes of vertex records, then 1,239,984 of face
// records.
const BinaryPlyCase quad_grid = {
    "a grid of 40,000 quads with segment ids, records of 4 to 9 corners",
    "element vertex 40401\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 40000\nproperty list uchar int vertex_indices\nproperty int segment_id\n",
    [](PlyWriter &w) {
      // Writes 201 by 201 vertices row by row, so the vertex in row i and column j has index i *
      // 201 + j. At 12 bytes each, the 40,401 records make the 484,812 bytes.
      for (int i = 0; i <= 200; i++)
        for (int j = 0; j <= 200; j++) w.Value(i * 0.01f).Value(j * 0.03f).Value(float(i * j) / 7).EndRecord();
      for (int i = 0; i < 200; i++)
        for (int j = 0; j < 200; j++) {
          // A record takes 1 + 16 + 4 * copies + 4 bytes. Quads 0, 1 and 2 have 0, 1 and 2 copies
          // and so make 2, 3 and 4 triangles: the ones left out are at position 4, then at 7 and
          // 8, as the report lists them.
          int v = i * 201 + j, copies = (i * 200 + j) % 6;
          w.Value(uint8_t(4 + copies)).Value(v).Value(v + 201).Value(v + 202).Value(v + 1);
          for (int k = 0; k < copies; k++) w.Value(v + 1);
          // Gives each block of 10 by 10 quads its own segment id, from 0 to 19 * 20 + 19 = 399.
          w.Value((i / 10) * 20 + j / 10).EndRecord();
        }
    },
    // The copies' triangles: (0 + 1 + ... + 5) * 6666 + 0 + 1 + 2 + 3 of
    // the 80,000 quad triangles and those.
    LeftOutReport("99996 of its 179996 faces are left out", "positions 4, 7, 8, 11, 12, 13, 16, 17, 18, 19, ...",
                  "their segment ids are")};

}  // namespace

// Little-endian files of the usual layouts are read straight from the
// buffer, big-endian ones value by value: both give the same records, ids
// and messages, on good files and on broken ones.
TEST(ReadPlyFile, LittleEndianRecordsMatchTheValueByValueRead)
{
  const std::string triangles = "element face 3\nproperty list uchar int vertex_indices\n";
  // A case with an empty err or a warning has to load; any other err has to fail. The bodies are
  // written in binary alone, where EndRecord adds nothing, so some cases leave it out.
  const BinaryPlyCase cases[] = {
      {"triangles", square_vertices + triangles,
       [](PlyWriter &w) {
         SquareVertices(w);
         SquareTriangles(w);
       },
       ""},
      {"segment ids after the list, material ids before it, int counts, uint indices",
       square_vertices + "element face 2\nproperty int material_id\nproperty list int uint vertex_indices\n"
                         "property int segment_id\n",
       [](PlyWriter &w) {
         // The material id comes before the list and the segment id after it, so the second id's
         // place depends on the count: after four corners in the first record and three in the
         // second.
         SquareVertices(w);
         w.Value(7).Value(4).Value(0u).Value(1u).Value(2u).Value(3u).Value(-5).EndRecord();
         w.Value(-1).Value(3).Value(1u).Value(0u).Value(4u).Value(12).EndRecord();
       },
       ""},
      {"polygons of 0, 2, 5 corners, a refused face, other scalars read past",
       "element vertex 6\nproperty uchar red\nproperty float x\nproperty double w\nproperty float y\n"
       "property float z\nproperty short s\n"
       "element face 5\nproperty float quality\nproperty list uchar int vertex_index\nproperty int segment_id\n"
       "property uint16 flags\n",
       [](PlyWriter &w) {
         const float points[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0.5f, 0}, {2, 2, 2}};
         // A record is 1 + 4 + 8 + 4 + 4 + 2 = 23 bytes with x at byte 1, y at 13 and z at 17: the
         // coordinates are neither adjacent nor aligned.
         for (const auto &p : points) w.Value(uint8_t(9)).Value(p[0]).Value(2.5).Value(p[1]).Value(p[2]).Value(int16_t(-3)).EndRecord();
         w.Value(1.5f).Value(uint8_t(0)).Value(1).Value(uint16_t(1)).EndRecord();
         // The five corners make three triangles, at positions 0 to 2. The two-corner record then
         // takes position 3, the one named in the warning, and the last two records make it six
         // faces in all.
         w.Value(1.5f).Value(uint8_t(5)).Value(0).Value(1).Value(2).Value(3).Value(4).Value(2).Value(uint16_t(1)).EndRecord();
         w.Value(1.5f).Value(uint8_t(2)).Value(0).Value(1).Value(3).Value(uint16_t(1)).EndRecord();
         // Runs along 0->1 like the first triangle of the polygon, so this face is refused and
         // made again on new vertices. Both reads have to do this in the same way for the ids to
         // match.
         w.Value(1.5f).Value(uint8_t(3)).Value(0).Value(1).Value(5).Value(4).Value(uint16_t(1)).EndRecord();
         w.Value(1.5f).Value(uint8_t(3)).Value(5).Value(2).Value(1).Value(5).Value(uint16_t(1)).EndRecord();
       },
       // The record of no corners describes no face, that of two one.
       LeftOutReport("1 of its 6 faces is left out", "position 3", "its segment id is")},
      {"elements before and after the faces",
       "element extra 2\nproperty int a\n" + square_vertices + "element edge 1\nproperty list uchar short path\n" +
           "element face 1\nproperty list uchar int vertex_indices\nelement tail 1\nproperty list uchar int b\n",
       [](PlyWriter &w) {
         // Two records of one int each, ahead of the vertices. They must be read past exactly, or
         // the coordinates would start at the wrong byte.
         w.Value(1).Value(2);
         SquareVertices(w);
         w.Value(uint8_t(2)).Value(int16_t(1)).Value(int16_t(2));
         w.Value(uint8_t(3)).Value(0).Value(1).Value(2);
         w.Value(uint8_t(1)).Value(9);
       },
       ""},
      {"an index outside the vertices", square_vertices + triangles,
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(uint8_t(3)).Value(0).Value(1).Value(2).EndRecord();
         // The vertices are 0 to 4, so 5 is the first index outside. The face before this record
         // stays in both meshes.
         w.Value(uint8_t(3)).Value(0).Value(2).Value(5).EndRecord();
         w.Value(uint8_t(3)).Value(1).Value(0).Value(4).EndRecord();
       },
       "Bad vertex index 5 in face 1\n" + unreadable_ply},
      {"a negative index", square_vertices + triangles,
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(uint8_t(3)).Value(-1).Value(1).Value(2).EndRecord();
         w.Value(uint8_t(3)).Value(0).Value(2).Value(3).EndRecord();
         w.Value(uint8_t(3)).Value(1).Value(0).Value(4).EndRecord();
       },
       "Bad vertex index -1 in face 0\n" + unreadable_ply},
      {"a uint index past the int range", square_vertices + "element face 2\nproperty list uchar uint vertex_indices\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(uint8_t(3)).Value(0u).Value(1u).Value(2u).EndRecord();
         // 3000000000 is above 2147483647, the largest int, and would turn negative if its bits
         // were taken as one. 9 is outside the vertices too, but the message names the earlier
         // value.
         w.Value(uint8_t(3)).Value(0u).Value(3000000000u).Value(9u).EndRecord();
       },
       "ply_get_element: 3000000000 does not fit in type int, property 'vertex_indices' in record 1 of element "
       "'face'\n" + unreadable_ply},
      {"an int count past 255", square_vertices + "element face 2\nproperty list int int vertex_indices\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(3).Value(0).Value(1).Value(2).EndRecord();
         // One more than the 255 corners a list may have. The 256 indices do follow, so the file
         // is not short and the count is the reason it fails.
         w.Value(256);
         for (int k = 0; k < 256; k++) w.Value(0);
       },
       "ply_get_element: bad list count 256 for property 'vertex_indices' of element 'face'\n" + unreadable_ply},
      {"a negative count", square_vertices + "element face 1\nproperty list short int vertex_indices\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(int16_t(-2)).Value(0).Value(1).Value(2).Value(3);
       },
       "ply_get_element: bad list count -2 for property 'vertex_indices' of element 'face'\n" + unreadable_ply},
      {"a count past the end of the file", square_vertices + triangles,
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(uint8_t(3)).Value(0).Value(1).Value(2).EndRecord();
         // 200 corners need 800 bytes and 32 follow. The count itself is within the limit, so the
         // failure is the end of the file.
         w.Value(uint8_t(200)).Value(0).Value(2).Value(3).Value(0).Value(0).Value(0).Value(0).Value(0);
       },
       "ply_get_element: unexpected end of file\n" + unreadable_ply},
      {"no faces", square_vertices + "element face 0\nproperty list uchar int vertex_indices\n", SquareVertices,
       ErrorReport("No faces in file FILE")},
      {"a signed char count: a count byte of 200 is -56", square_vertices + "element face 2\nproperty list char int vertex_indices\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(int8_t(3)).Value(0).Value(1).Value(2).EndRecord();
         // Writes the byte C8 through uint8_t. Read as a signed char it is 200 - 256 = -56, so
         // both reads must treat the count as signed. The 200 indices after it keep the file from
         // being short.
         w.Value(uint8_t(200));
         for (int k = 0; k < 200; k++) w.Value(k % 5);
       },
       "ply_get_element: bad list count -56 for property 'vertex_indices' of element 'face'\n" + unreadable_ply},
      {"a polygon of 255 corners under a ushort count, most of its fan degenerate or refused",
       square_vertices + "element face 2\nproperty list ushort int vertex_indices\nproperty int segment_id\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(uint16_t(3)).Value(4).Value(1).Value(0).Value(9).EndRecord();
         w.Value(uint16_t(255));
         // The corners cycle through 0 3 1 4 2. The fan triangle whose last corner is k sits at
         // position k - 1, after the triangle of the first record: k = 5 and 6 give positions 4
         // and 5. Fifty such pairs make the 100 left out.
         for (int k = 0; k < 255; k++) w.Value((k * 3) % 5);
         w.Value(-4).EndRecord();
       },
       // Fan triangles k = 5, 6, 10, 11, ... meet the first corner again.
       LeftOutReport("100 of its 254 faces are left out",
                     "positions 4, 5, 9, 10, 14, 15, 19, 20, 24, 25, ...", "their segment ids are")},
      {"ids of other types than int: a short material id, a char segment id", square_vertices +
           "element face 2\nproperty short material_id\nproperty list uchar int vertex_indices\nproperty char segment_id\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         // The negative ids need their sign kept when a short or a char is widened to int, and 300
         // in the next record needs both bytes of the short.
         w.Value(int16_t(-3)).Value(uint8_t(3)).Value(0).Value(1).Value(2).Value(int8_t(-7)).EndRecord();
         w.Value(int16_t(300)).Value(uint8_t(3)).Value(0).Value(2).Value(3).Value(int8_t(9)).EndRecord();
       },
       ""},
      {"a uint segment id past the int range",
       square_vertices + "element face 2\nproperty list uchar int vertex_indices\nproperty uint segment_id\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         w.Value(uint8_t(3)).Value(0).Value(1).Value(2).Value(5u).EndRecord();
         // The indices are good here and the id after them is not, so an integer id past the int
         // range fails the load instead of being cut to fit.
         w.Value(uint8_t(3)).Value(0).Value(2).Value(3).Value(3000000000u).EndRecord();
       },
       "ply_get_element: 3000000000 does not fit in type int, property 'segment_id' in record 1 of element 'face'\n" +
           unreadable_ply},
      {"the first of two segment ids counts",
       square_vertices + "element face 2\nproperty int segment_id\nproperty list uchar int vertex_indices\nproperty int segment_id\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         // The two segment ids of a record differ, so if one read took the first and the other the
         // last, the records would not match.
         w.Value(2).Value(uint8_t(3)).Value(0).Value(1).Value(2).Value(8).EndRecord();
         w.Value(3).Value(uint8_t(3)).Value(0).Value(2).Value(3).Value(9).EndRecord();
       },
       ""},
      {"a second list in the face records",
       square_vertices + "element face 2\nproperty list uchar float texcoord\nproperty list uchar int vertex_indices\n",
       [](PlyWriter &w) {
         SquareVertices(w);
         // The extra list comes before the indices and changes length: 9 bytes here and 1 in the
         // next record. The place of the corner count has to be worked out for each record.
         w.Value(uint8_t(2)).Value(0.5f).Value(0.25f).Value(uint8_t(3)).Value(0).Value(1).Value(2).EndRecord();
         w.Value(uint8_t(0)).Value(uint8_t(3)).Value(0).Value(2).Value(3).EndRecord();
       },
       ""},
      {"normals",
       "element vertex 5\nproperty float x\nproperty float y\nproperty float z\nproperty float nx\n"
       "property float ny\nproperty float nz\n" + triangles,
       [](PlyWriter &w) {
         // Five points on a grid two wide, from (0,0) to (0,2), each with the normal 0 0.6 0.8.
         // Neither 0.6 nor 0.8 is exact as a float, so a difference in conversion would show.
         for (int k = 0; k < 5; k++) w.Value(float(k & 1)).Value(float(k >> 1)).Value(0.0f).Value(0.0f).Value(0.6f).Value(0.8f).EndRecord();
         SquareTriangles(w);
       },
       ""},
      {"a coordinate stored as a double", "element vertex 5\nproperty float x\nproperty double y\nproperty float z\n" + triangles,
       [](PlyWriter &w) {
         for (int k = 0; k < 5; k++) w.Value(float(k & 1)).Value(0.1 * (k >> 1)).Value(0.0f).EndRecord();
         SquareTriangles(w);
       },
       ""},
      {"not-a-number and infinite coordinates", square_vertices + triangles,
       [](PlyWriter &w) {
         const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
         // Four of the five vertices have a coordinate that is not finite, one each, which gives
         // the 4 in the warning. The load still succeeds.
         const float points[5][3] = {{nan, 0, 0}, {1, -inf, 0}, {1, 1, inf}, {-nan, 1, 0}, {0.5f, -1, 0.25f}};
         for (const auto &p : points) w.Value(p[0]).Value(p[1]).Value(p[2]).EndRecord();
         SquareTriangles(w);
       },
       WarningReport("4 vertices of FILE have coordinates that are not finite numbers")},
      {"faces before the vertices", triangles + square_vertices,
       [](PlyWriter &w) {
         // No vertex has been read when the first face comes, so even index 0 is outside.
         SquareTriangles(w);
         SquareVertices(w);
       },
       "Bad vertex index 0 in face 0\n" + unreadable_ply},
      // Records across many fillings of the module's buffer.
      quad_grid,
  };
  for (const BinaryPlyCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Same values, two byte orders: the little-endian file takes the direct path and the
    // big-endian one serves as the reference.
    LoadedMesh direct = LoadBinary(c, LittleEndian), by_value = LoadBinary(c, BigEndian);
    EXPECT_EQ(direct.err, c.err);
    EXPECT_EQ(direct.err, by_value.err);
    EXPECT_EQ(direct.result, by_value.result);
    // rfind with position 0 tests whether err starts with the warning's heading. The load must
    // give faces exactly when nothing or a warning was expected.
    EXPECT_EQ(direct.result > 0, c.err.empty() || c.err.rfind("MORA WARNING\n", 0) == 0);
    EXPECT_EQ(Records(*direct.mesh), Records(*by_value.mesh));
    EXPECT_EQ(BrokenMeshInvariant(*direct.mesh), "");
  }
}

// A body cut short anywhere fails as the value-by-value read does, keeping
// the faces of the records before the cut.
TEST(ReadPlyFile, LittleEndianBodiesCutShortFailAsBefore)
{
  const BinaryPlyCase file = {
      "segment ids", square_vertices + "element face 3\nproperty list uchar int vertex_indices\nproperty int segment_id\n",
      [](PlyWriter &w) {
        SquareVertices(w);
        w.Value(uint8_t(3)).Value(0).Value(1).Value(2).Value(4).EndRecord();
        w.Value(uint8_t(4)).Value(0).Value(2).Value(3).Value(4).Value(5).EndRecord();
        w.Value(uint8_t(3)).Value(1).Value(0).Value(4).Value(6).EndRecord();
      },
      ""};
  // Five vertices of 12 bytes, then face records of 1 + 4 * corners + 4 bytes: 17 for a triangle
  // and 21 for the quad, 115 in all.
  const int size = 60 + 17 + 21 + 17;
  EXPECT_EQ(LoadBinary(file, LittleEndian).result, 4);
  // A cut at the full size must change nothing. This checks the computed size, on which the cuts
  // below depend.
  EXPECT_EQ(LoadBinary(file, LittleEndian, static_cast<size_t>(size)).result, 4);
  // In the vertices, at a face's count, inside its indices, inside its
  // segment id, one byte short.
  for (int cut : {30, 60, 60 + 17, 60 + 17 + 6, 60 + 17 + 19, 60 + 17 + 21 + 1, 60 + 17 + 21 + 5, size - 1}) {
    SCOPED_TRACE(cut);
    LoadedMesh direct = LoadBinary(file, LittleEndian, static_cast<size_t>(cut)),
               by_value = LoadBinary(file, BigEndian, static_cast<size_t>(cut));
    EXPECT_EQ(direct.result, 0);
    EXPECT_EQ(direct.err, "ply_get_element: unexpected end of file\n" + unreadable_ply);
    EXPECT_EQ(direct.err, by_value.err);
    // Compares what was kept as well as the message: both paths must stop at the same record with
    // the same vertices and faces made.
    EXPECT_EQ(Records(*direct.mesh), Records(*by_value.mesh));
    EXPECT_EQ(BrokenMeshInvariant(*direct.mesh), "");
  }
  // With the last byte missing, the third record is dropped whole, although its corners are
  // complete. The triangle and the quad before it leave 1 + 2 = 3 faces.
  EXPECT_EQ(LoadBinary(file, LittleEndian, static_cast<size_t>(size - 1)).mesh->faces.NEntries(), 3);
}

// The grid cut short in its vertices, where its faces begin, at and past the
// sizes of the module's buffer and a byte before its end: the same failure
// and records as the value-by-value read.
TEST(ReadPlyFile, LittleEndianGridCutShortFailsAsBefore)
{
  // 484,812 bytes of vertices and 1,724,796 in all. The cut at 65,536 falls inside a vertex
  // record, since 65,536 = 5461 * 12 + 4, and the cuts near 1,048,576 fall among the faces.
  const size_t vertices = 40401 * 12, size = vertices + 1239984;
  for (size_t cut : {size_t(1) << 16, vertices, vertices + 1, vertices + (size_t(1) << 16), size_t(1) << 20,
                     (size_t(1) << 20) + 1, (size_t(1) << 20) + 2, size - 1}) {
    SCOPED_TRACE(cut);
    LoadedMesh direct = LoadBinary(quad_grid, LittleEndian, cut), by_value = LoadBinary(quad_grid, BigEndian, cut);
    EXPECT_EQ(direct.result, 0);
    EXPECT_EQ(direct.err, "ply_get_element: unexpected end of file\n" + unreadable_ply);
    EXPECT_EQ(direct.err, by_value.err);
    EXPECT_EQ(Records(*direct.mesh), Records(*by_value.mesh));
    EXPECT_EQ(BrokenMeshInvariant(*direct.mesh), "");
  }
}

#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves address space of its own
TEST(ReadPlyFileDeathTest, RoomForFacesIsBoundedByTheBytesLeft)
{
  // Four million face records of which all but the first have no corners:
  // a 4 MB file that makes one face. Room made ahead for every record would
  // take far more memory than is left.
  const int records = 4000000;
  std::string body = "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                     "property float z\nelement face " + std::to_string(records) +
                     "\nproperty list uchar int vertex_indices\nend_header\n";
  // Used without Header, so its text starts empty and holds body bytes alone; the header is
  // already in body.
  PlyWriter w(LittleEndian);
  const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  for (const auto &p : corners) w.Value(p[0]).Value(p[1]).Value(p[2]).EndRecord();
  w.Value(uint8_t(3)).Value(int32_t(0)).Value(int32_t(1)).Value(int32_t(2)).EndRecord();
  // Each zero byte is a uchar count of 0 and thus a whole record of one byte. The file has no
  // spare bytes, so the number of records is one the bytes left can really hold.
  body += w.Text() + std::string(records - 1, '\0');
  ScratchDir dir;
  const std::string path = dir / "sparse.ply";
  WriteFile(path, body);
  // The statement runs in a child process, so the limit on address space does not touch the other
  // tests. 192 MB over four million records is about 50 bytes each. The child exits with 3 for the
  // expected mesh and 4 for any other result; dying from lack of memory gives neither.
  EXPECT_EXIT(
      {
        LimitAddressSpace(size_t(192) << 20);
        R3Mesh mesh;
        SilentReports reports;
        const int result = mesh.LoadFile(path.c_str(), reports);
        std::_Exit(result == 1 && mesh.faces.NEntries() == 1 && mesh.vertices.NEntries() == 3 ? 3 : 4);
      },
      testing::ExitedWithCode(3), "");
}
#endif

// A segment_id written as a float or a double is cut to a whole number in
// the int range, as before; where one was not such a number, distinct ids
// may have become one segment, and the reader says so once per file.
TEST(ReadPlyFile, FloatingSegmentIdsThatAreNoWholeNumbersAreSaid)
{
  struct Case {
    const char *what;
    const char *type;
    // Doubles hold the float cases exactly as well: 2.5, -1.5 and 16777216, which is 2 to the
    // 24th, are the same in both types.
    std::vector<double> ids;  // one per face of the square's four
    // Fractions are cut toward zero, so 2.5 gives 2 and -1.5 gives -1. Values past the range stop
    // at its ends: 3e9 gives INT_MAX and -3e9 gives INT_MIN.
    std::vector<int> read;
    std::string err;
  } cases[] = {
      {"whole floats", "float", {2, -7, 0, 16777216}, {2, -7, 0, 16777216}, ""},
      {"whole doubles", "double", {2, -7, 2147483647, -2147483648.0}, {2, -7, 2147483647, INT_MIN}, ""},
      {"fractions", "float", {2, 2.5, -1.5, 3}, {2, 2, -1, 3},
       WarningReport("PLY file FILE: 2 face records have a segment_id that is no whole number in the int range "
                     "(the first, record 1 counted from 0, has 2.5): each was cut to a whole number in it")},
      {"past the int range", "double", {1, 3e9, -3e9, 1}, {1, INT_MAX, INT_MIN, 1},
       WarningReport("PLY file FILE: 2 face records have a segment_id that is no whole number in the int range "
                     "(the first, record 1 counted from 0, has 3000000000): each was cut to a whole number in it")},
  };
  for (const Case &c : cases)
    for (Encoding encoding : {Ascii, BigEndian, LittleEndian}) {
      SCOPED_TRACE(std::string(c.what) + ", encoding " + std::to_string(encoding));
      PlyWriter w(encoding);
      w.Header("element vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
               "element face 4\nproperty list uchar int vertex_indices\nproperty " + std::string(c.type) +
               " segment_id\n");
      const float points[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
      for (const auto &p : points) w.Value(p[0]).Value(p[1]).Value(p[2]).EndRecord();
      // Each edge is used once in each direction, 0->1 by the first face and 1->0 by the last, for
      // example. No face is refused or left out, so face f carries the id of record f.
      const int corners[4][3] = {{0, 1, 2}, {0, 2, 3}, {1, 3, 2}, {1, 0, 3}};
      for (int f = 0; f < 4; f++) {
        w.Value(uint8_t(3)).Value(corners[f][0]).Value(corners[f][1]).Value(corners[f][2]);
        // The value has to be written in the type the header names. A double under a float
        // property would add four extra bytes to the record and shift the next one in a binary
        // file.
        if (std::string(c.type) == "float")
          w.Value(static_cast<float>(c.ids[f]));
        else
          w.Value(c.ids[f]);
        w.EndRecord();
      }
      LoadedMesh loaded = LoadContents(w.Text(), ".ply");
      EXPECT_EQ(loaded.err, c.err);
      // Asserted before the ids are read. A warning about cut ids must not make the load fail.
      ASSERT_GT(loaded.result, 0);
      std::vector<int> read;
      for (int f = 0; f < loaded.mesh->faces.NEntries(); f++) read.push_back(loaded.mesh->faces[f]->segment);
      EXPECT_EQ(read, c.read);
    }
}
