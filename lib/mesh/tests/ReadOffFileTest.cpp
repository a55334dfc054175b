/*
 * Writes OFF files into a scratch directory, loads them through LoadFile and checks what is left
 * in the mesh and what was printed. The result is the number of triangles made, or 0 on failure,
 * while the mesh may still hold what was read before the failure. A table covers the small files
 * and their exact messages; separate tests cover fans, very long lines, the choice of reader by
 * extension, real meshes and random bytes. Reports go through the shared object printed, and the
 * tests capture the output stream around the load to compare the text.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <mora/R3Mesh.h>

#include "ConsoleReports.h"
#include "MeshInvariants.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// One file as text with what loading it must leave behind. A result of 0 can go with a nonzero
// vertex count, since vertices read before a bad line stay in the mesh.
struct OffCase {
  const char *what;
  std::string contents;
  int result;        // LoadFile's result
  int vertices;      // vertex count afterwards
  std::string err;   // standard error, with the file path written as FILE
};

// Replaces each occurrence of from. The text from must not be empty, because an empty text is
// found again at each new start and the loop would not end.
std::string Replace(std::string text, const std::string &from, const std::string &to)
{
  // The search goes on behind the inserted text, so a path that itself contains "FILE" is not
  // replaced a second time.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

const std::string square_vertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n";

}  // namespace

TEST(ReadOffFile, CasesGiveTheirFacesVerticesAndMessages)
{
  // A polygon of n corners adds n - 2 to the result, but the announced face count is compared with
  // face lines, so a quad or a skipped degenerate triangle brings no warning. A refused face is
  // made again on three new vertices: 4 + 3 = 7. With two billion vertices announced, the face
  // line "3 0 1 2" is read as a fifth vertex. The huge numbers would look valid if cut to 32 bits:
  // 4294967299 would become 3, and 18446744073709551618 would become 2.
  const OffCase cases[] = {
      {"keyword and counts on one line", "OFF 4 2 0\n" + square_vertices + "3 0 1 2\n3 0 2 3\n", 2, 4, ""},
      {"counts on the next line", "OFF\n4 2 0\n" + square_vertices + "3 0 1 2\n3 0 2 3\n", 2, 4, ""},
      {"a quad becomes a fan", "OFF\n4 1 0\n" + square_vertices + "4 0 1 2 3\n", 2, 4, ""},
      {"a pentagon becomes three triangles", "OFF\n5 1 0\n" + square_vertices + "0.5 2 0\n5 0 1 2 4 3\n", 3, 5, ""},
      {"comments, blank lines and CRLF", "# c\r\nOFF\r\n\r\n4 2 0\r\n# v\r\n0 0 0\r\n1 0 0\r\n  # x\r\n1 1 0\r\n0 1 0\r\n3 0 1 2\r\n3 0 2 3",
       2, 4, ""},
      {"degenerate triangle still counts as a face line", "OFF\n4 3 0\n" + square_vertices + "3 0 0 1\n3 0 1 2\n3 0 2 3\n", 2, 4, ""},
      {"a line break is no index", "OFF\n4 1 0\n" + square_vertices + "3 0 1 \n", 0, 4,
       "MORA ERROR\nSyntax error with face on line 7 in file FILE\n\n"},
      // The out-of-range coordinate is read as infinity; no system error is
      // behind the later report.
      {"a coordinate out of range, then a short face line", "OFF\n3 1 0\n1e999 0 0\n1 0 0\n0 1 0\n3 0 1\n", 0, 3,
       "MORA ERROR\nSyntax error with face on line 6 in file FILE\n\n"},
      {"ends before the announced faces", "OFF\n4 5 0\n" + square_vertices + "3 0 1 2\n", 1, 4,
       "MORA WARNING\nOFF file FILE announces 4 vertices and 5 faces, but holds 4 vertices and 1 faces\n"},
      {"refused face gets three new vertices", "OFF\n4 2 0\n" + square_vertices + "3 0 1 2\n3 0 1 3\n", 2, 7, ""},
      {"extra text", "OFF\n4 1 0\n" + square_vertices + "3 0 1 2\nmore\n", 1, 4,
       "MORA ERROR\nFound extra text starting at line 8 in file FILE\n\n"},
      {"counts without keyword line lose their line", "4 1 0\n" + square_vertices + "3 0 1 2\n", 0, 0,
       "MORA ERROR\nSyntax error reading header on line 2 in file FILE\n\n"},
      {"bad counts", "OFF\nfour 2 0\n", 0, 0, "MORA ERROR\nSyntax error reading header on line 2 in file FILE\n\n"},
      {"negative counts", "OFF\n-4 2 0\n", 0, 0, "MORA ERROR\nSyntax error reading header on line 2 in file FILE\n\n"},
      {"short vertex line", "OFF\n4 1 0\n0 0 0\n1 0\n", 0, 1,
       "MORA ERROR\nSyntax error with vertex coordinates on line 4 in file FILE\n\n"},
      {"too few indices", "OFF\n4 1 0\n" + square_vertices + "4 0 1 2\n", 0, 4,
       "MORA ERROR\nSyntax error with face on line 7 in file FILE\n\n"},
      {"index outside the vertices", "OFF\n4 1 0\n" + square_vertices + "3 0 1 4\n", 0, 4,
       "MORA ERROR\nSyntax error with face on line 7 in file FILE\n\n"},
      {"faces before a bad line stay", "OFF\n4 3 0\n" + square_vertices + "3 0 1 2\n3 0 1 3\n3 0 9 1\n", 0, 7,
       "MORA ERROR\nSyntax error with face on line 9 in file FILE\n\n"},
      {"negative index", "OFF\n4 1 0\n" + square_vertices + "3 0 -1 2\n", 0, 4,
       "MORA ERROR\nSyntax error with face on line 7 in file FILE\n\n"},
      {"index past the integer range", "OFF\n4 1 0\n" + square_vertices + "3 0 1 18446744073709551618\n", 0, 4,
       "MORA ERROR\nSyntax error with face on line 7 in file FILE\n\n"},
      {"no faces is a failure", "OFF\n4 0 0\n" + square_vertices, 0, 4, "MORA ERROR\nNo faces in file FILE\n"},
      {"two billion vertices announced", "OFF\n2000000000 1 0\n" + square_vertices + "3 0 1 2\n", 0, 5,
       "MORA WARNING\nOFF file FILE announces 2000000000 vertices and 1 faces, but holds 5 vertices and 0 faces\n"
       "MORA ERROR\nNo faces in file FILE\n"},
      {"an index of 2^32 is not vertex 0", "OFF\n4 1 0\n" + square_vertices + "3 4294967296 1 2\n", 0, 4,
       "MORA ERROR\nSyntax error with face on line 7 in file FILE\n\n"},
      {"a corner count of 2^32 + 3 is not 3", "OFF\n4 1 0\n" + square_vertices + "4294967299 0 1 2\n", 0, 4,
       "MORA ERROR\nSyntax error with face on line 7 in file FILE\n\n"},
      {"a vertex count past the int range", "OFF\n4294967300 1 0\n" + square_vertices + "3 0 1 2\n", 0, 0,
       "MORA ERROR\nSyntax error reading header on line 2 in file FILE\n\n"},
      {"counts past the int range on the keyword line", "OFF 4 4294967297 0\n" + square_vertices + "3 0 1 2\n", 0, 0,
       "MORA ERROR\nSyntax error reading header on line 1 in file FILE\n\n"},
      {"coordinates that are not finite", "OFF\n4 2 0\n0 0 0\nnan 0 0\n1 inf 0\n0 1 1e999\n3 0 1 2\n3 0 2 3\n", 2, 4,
       "MORA WARNING\n3 vertices of FILE have coordinates that are not finite numbers\n"},
      {"colours after the coordinates", "COFF\n4 1 0\n0 0 0 255 0 0\n1 0 0 1 2 3\n1 1 0 4\n0 1 0\n3 0 1 2 9 9\n", 1, 4, ""},
  };
  ScratchDir dir;
  for (const OffCase &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir / "case.off";
    WriteFile(path, c.contents);
    // A new mesh for each case, since the counts below must not include records of the case
    // before.
    R3Mesh mesh;
    testing::internal::CaptureStderr();
    // Cleared so that an error number left by an earlier call cannot show up in the report that is
    // compared.
    errno = 0;
    int result = mesh.LoadFile(path.c_str(), printed);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(mesh.vertices.NEntries(), c.vertices);
    // The path is known only at run time, so it is put into the expected text here.
    EXPECT_EQ(err, Replace(c.err, "FILE", path));
    // Asked for the failing cases too: a load that stops halfway must still leave a consistent
    // mesh.
    EXPECT_EQ(BrokenMeshInvariant(mesh), "");
    // Holds for failed loads as well, because the name is set once a reader has run, whatever its
    // result.
    EXPECT_STREQ(mesh.name, path.c_str());
  }
}

TEST(ReadOffFile, FanTrianglesHaveTheDocumentedCorners)
{
  ScratchDir dir;
  WriteFile(dir / "quad.off", "OFF\n4 1 0\n" + square_vertices + "4 0 1 2 3\n");
  R3Mesh mesh;
  // Stops the test on a wrong count, since the lines below index both faces.
  ASSERT_EQ(mesh.LoadFile((dir / "quad.off").c_str(), printed), 2);
  EXPECT_EQ(mesh.faces[0]->vertex[0]->id, 0);
  EXPECT_EQ(mesh.faces[0]->vertex[1]->id, 1);
  EXPECT_EQ(mesh.faces[0]->vertex[2]->id, 2);
  // The second triangle starts at corner 0 again and takes over the last corner of the first: 0 1
  // 2, then 0 2 3.
  EXPECT_EQ(mesh.faces[1]->vertex[0]->id, 0);
  EXPECT_EQ(mesh.faces[1]->vertex[1]->id, 2);
  EXPECT_EQ(mesh.faces[1]->vertex[2]->id, 3);
}

TEST(ReadOffFile, LongLinesAreReadWhole)
{
  // A face line of 1,000 corners and a comment of 1,100 characters whose
  // tail reads like a face line: the face line is one polygon, the comment
  // stays a comment, and line numbers count real lines.
  ScratchDir dir;
  std::string contents = "OFF\n1000 2 0\n# " + std::string(1100, 'c') + " 3 0 1 2\n";
  for (int i = 0; i < 1000; i++) contents += std::to_string(i) + " 0 " + std::to_string(i % 7) + "\n";
  contents += "1000";
  for (int i = 0; i < 1000; i++) contents += " " + std::to_string(i);
  // The vertices are numbered 0 to 999, so 1000 is the first index outside them.
  contents += "\n3 0 1 1000\n";
  WriteFile(dir / "long.off", contents);
  R3Mesh mesh;
  testing::internal::CaptureStderr();
  errno = 0;
  EXPECT_EQ(mesh.LoadFile((dir / "long.off").c_str(), printed), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MORA ERROR\nSyntax error with face on line 1005 in file " + (dir / "long.off") + "\n\n");
  // The polygon gave 1000 - 2 = 998 triangles. They stay in the mesh although the load returns 0.
  EXPECT_EQ(mesh.faces.NEntries(), 998);
}

TEST(LoadFile, DispatchByExtension)
{
  ScratchDir dir;
  R3Mesh no_extension;
  testing::internal::CaptureStdout();
  EXPECT_EQ(no_extension.LoadFile("mesh", printed), 0);
  // This message goes to standard output, unlike the other failures in this test, so the other
  // stream is captured.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Filename mesh has no extension (e.g., .ply)\n");
  EXPECT_STREQ(no_extension.name, "");  // the name is set only once a reader ran

  R3Mesh unknown;
  testing::internal::CaptureStderr();
  errno = 0;
  // Case is ignored when matching, but ".of" is still too short for ".off". The message repeats
  // the extension as it was written.
  EXPECT_EQ(unknown.LoadFile("mesh.Of", printed), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MORA ERROR\nUnable to read file mesh.Of (unrecognized extension: .Of)\n\n");

  R3Mesh missing;
  testing::internal::CaptureStderr();
  EXPECT_EQ(missing.LoadFile((dir / "missing.off").c_str(), printed), 0);
  // A failed open is reported as a bare line without the MORA ERROR heading.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to open file " + (dir / "missing.off") + "\n");

  // Only the first four characters of the extension count.
  WriteFile(dir / "m.offset", "OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
  R3Mesh offset;
  EXPECT_EQ(offset.LoadFile((dir / "m.offset").c_str(), printed), 1);
  // Extensions match regardless of case.
  WriteFile(dir / "m.OFFSET", "OFF 3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n");
  R3Mesh upper;
  EXPECT_EQ(upper.LoadFile((dir / "m.OFFSET").c_str(), printed), 1);
}

TEST(ReadOffFile, RealMeshesKeepEveryInvariant)
{
  // The vertex and face counts that each data file must give.
  const struct {
    const char *file;
    int vertices, faces;
  } meshes[] = {{"spot.off", 2930, 5856}, {"hand.off", 810, 1602}, {"blub_open.off", 5857, 11648}};
  for (const auto &m : meshes) {
    SCOPED_TRACE(m.file);
    R3Mesh mesh;
    EXPECT_EQ(mesh.LoadFile(DataPath(m.file).c_str(), printed), m.faces);
    EXPECT_EQ(mesh.vertices.NEntries(), m.vertices);
    // Each triangle has three sides; an inner edge uses up two of them and a border edge one. So 3
    // * faces + border = 2 * edges. With 5856 faces and no border that makes 17568 / 2 = 8784
    // edges.
    EXPECT_EQ(mesh.edges.NEntries(), (3 * m.faces + [&] {
      int border = 0;
      // A border edge has an empty slot on at least one side.
      for (int i = 0; i < mesh.edges.NEntries(); i++) border += !mesh.edges[i]->face[0] || !mesh.edges[i]->face[1];
      return border;
    }()) / 2);
    EXPECT_EQ(BrokenMeshInvariant(mesh), "");
    // The reader lets the mesh allocate every record, and no cache is
    // trusted before it is refreshed.
    bool owned = true, caches_clear = true;
    for (int i = 0; i < mesh.vertices.NEntries(); i++) {
      // The comparison with 0 matters because &= works on bits: a set flag whose bit is not the
      // lowest would otherwise turn owned into false.
      owned &= (mesh.vertices[i]->flags & R3MeshVertex::OwnedFlag) != 0;
      caches_clear &= !(mesh.vertices[i]->flags & R3MeshVertex::NormalValidFlag);
    }
    for (int i = 0; i < mesh.edges.NEntries(); i++) {
      owned &= (mesh.edges[i]->flags & R3MeshEdge::OwnedFlag) != 0;
      caches_clear &= !(mesh.edges[i]->flags & R3MeshEdge::LengthValidFlag);
    }
    for (int i = 0; i < mesh.faces.NEntries(); i++) {
      owned &= (mesh.faces[i]->flags & R3MeshFace::OwnedFlag) != 0;
      caches_clear &= !(mesh.faces[i]->flags & (R3MeshFace::PlaneValidFlag | R3MeshFace::BoxValidFlag));
    }
    EXPECT_TRUE(owned);
    EXPECT_TRUE(caches_clear);
  }
}

TEST(ReadOffFile, RealMeshWithRepeatedFacesKeepsThemOnNewVertices)
{
  // spot.off with its first two face lines repeated at the end: each repeat
  // runs along edges that already hold a face on that side, so both are
  // refused and re-created on three new vertices of their own.
  std::string text = ReadFile(DataPath("spot.off"));
  size_t counts = text.find("2930 5856 0\n");
  ASSERT_NE(counts, std::string::npos);
  // The 11 characters are the counts without their line break, which stays. Two more faces are
  // announced to match the two lines added below.
  text.replace(counts, 11, "2930 5858 0");
  // The first line that starts with "3 "; adding 1 steps over the line break before it.
  size_t first_face = text.find("\n3 ") + 1;
  // The inner search finds the end of the first face line and the outer one the end of the second,
  // so the result is where the third begins.
  size_t third_face = text.find('\n', text.find('\n', first_face) + 1) + 1;
  // Copies both lines with their line breaks. The file must end with a line break, or the first
  // copy would run into its last line.
  text += text.substr(first_face, third_face - first_face);
  ScratchDir dir;
  WriteFile(dir / "repeated.off", text);
  R3Mesh mesh;
  ASSERT_EQ(mesh.LoadFile((dir / "repeated.off").c_str(), printed), 5858);
  EXPECT_EQ(mesh.vertices.NEntries(), 2930 + 6);
  EXPECT_EQ(BrokenMeshInvariant(mesh), "");
  // The repeats come last, at indices 5856 and 5857, and subtracting 5856 gives their originals 0
  // and 1.
  for (int f : {5856, 5857}) {
    const R3MeshFace *copy = mesh.faces[f];
    const R3MeshFace *original = mesh.faces[f - 5856];
    for (int k = 0; k < 3; k++) {
      // The file's own vertices have ids 0 to 2929, so an id from 2930 on belongs to a vertex made
      // for a refused face.
      EXPECT_GE(copy->vertex[k]->id, 2930);
      EXPECT_EQ(copy->vertex[k]->position.x, original->vertex[k]->position.x);
      // Each copy stands alone on its three vertices, so none of its edges may have faces on both
      // sides.
      EXPECT_EQ(copy->edge[k]->face[0] == nullptr || copy->edge[k]->face[1] == nullptr, true);
    }
  }
}

TEST(ReadOffFile, BinaryDataNamedOffFailsCleanly)
{
  ScratchDir dir;
  std::string junk = "OFF BINARY\n";
  // A fixed start value makes the bytes the same on each run, so a failure can be repeated.
  // Unsigned arithmetic wraps around by definition.
  unsigned state = 7;
  for (int i = 0; i < 20000; i++) {
    state = state * 1103515245u + 12345u;
    // Takes the top byte, because the low bits of such a generator repeat after very few steps.
    junk += static_cast<char>(state >> 24);
  }
  WriteFile(dir / "binary.off", junk);
  R3Mesh mesh;
  testing::internal::CaptureStderr();
  EXPECT_EQ(mesh.LoadFile((dir / "binary.off").c_str(), printed), 0);
  // Looks for part of the message only, since the line that fails depends on the generated bytes.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Syntax error"), std::string::npos);
}
