// Common variants of the mesh files (extensions in capitals, the sized PLY
// type names, binary STL) read to the same mesh as their plain forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "ConsoleReports.h"
#include "MeshInvariants.h"
#include "ReaderTestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// A file as a name and its contents.
struct File {
  std::string name;
  std::string contents;
};

File Copy(const std::string &data_file, const std::string &name)
{
  return {name, ReadFile(DataPath(data_file))};
}

// The file with its header's type names in their sized forms.
File SizedPly(const std::string &data_file)
{
  std::string text = ReadFile(DataPath(data_file));
  size_t body = text.find("end_header");
  return {"sized.ply", SizedTypeNames(text.substr(0, body)) + text.substr(body)};
}

std::string Float32Bytes(double value)
{
  float f = static_cast<float>(value);
  return std::string(reinterpret_cast<const char *>(&f), sizeof(f));
}

// The faces of a mesh file written as STL, ASCII or binary, as a converter
// would write them: every corner as a 32-bit float. The ASCII form writes
// each float exactly, so both forms hold the same numbers.
File StlOf(const std::string &data_file, bool binary)
{
  R3Mesh mesh;
  EXPECT_GT(mesh.LoadFile(DataPath(data_file).c_str(), printed), 0);
  std::string out;
  if (binary) {
    out = std::string("binary STL of ") + data_file;
    out.resize(80, ' ');
    const uint32_t count = static_cast<uint32_t>(mesh.faces.NEntries());
    out.append(reinterpret_cast<const char *>(&count), 4);
  } else {
    out = "solid mesh\n";
  }
  for (int i = 0; i < mesh.faces.NEntries(); i++) {
    const R3MeshFace *face = mesh.faces[i];
    if (binary) {
      out += Float32Bytes(0) + Float32Bytes(0) + Float32Bytes(0);
      for (const R3MeshVertex *v : face->vertex)
        out += Float32Bytes(v->position.x) + Float32Bytes(v->position.y) + Float32Bytes(v->position.z);
      out.append(2, '\0');
      continue;
    }
    out += "facet normal 0 0 0\n outer loop\n";
    for (const R3MeshVertex *v : face->vertex) {
      char line[100];
      std::snprintf(line, sizeof(line), "  vertex %.17g %.17g %.17g\n", double(float(v->position.x)),
                    double(float(v->position.y)), double(float(v->position.z)));
      out += line;
    }
    out += " endloop\nendfacet\n";
  }
  if (!binary) out += "endsolid mesh\n";
  return {binary ? "binary.stl" : "ascii.stl", out};
}

struct VariantCase {
  const char *what;
  std::function<File()> variant, plain;
  double tolerance = 0;  // how far vertex positions may differ
};

}  // namespace

TEST(FileVariants, ReadToTheMeshOfTheirPlainForm)
{
  const VariantCase cases[] = {
      {"OFF in capitals", [] { return Copy("spot.off", "spot.OFF"); }, [] { return Copy("spot.off", "spot.off"); }},
      {"PLY in mixed case", [] { return Copy("formats/lox/sphere_ble.ply", "sphere.Ply"); },
       [] { return Copy("formats/lox/sphere_ble.ply", "sphere.ply"); }},
      {"OBJ in capitals, with its warning", [] { return Copy("formats/tinyobjloader/cube.obj", "cube.OBJ"); },
       [] { return Copy("formats/tinyobjloader/cube.obj", "cube.obj"); }},
      {"STL in capitals", [] { return Copy("formats/lox/cube_ascii.stl", "cube.STL"); },
       [] { return Copy("formats/lox/cube_ascii.stl", "cube.stl"); }},
      {"sized PLY type names, ascii", [] { return SizedPly("formats/lox/sphere_ascii.ply"); },
       [] { return Copy("formats/lox/sphere_ascii.ply", "plain.ply"); }},
      {"sized PLY type names, binary big-endian", [] { return SizedPly("formats/lox/sphere_vnormals_bbe.ply"); },
       [] { return Copy("formats/lox/sphere_vnormals_bbe.ply", "plain.ply"); }},
      {"sized PLY type names, binary little-endian", [] { return SizedPly("formats/openmesh/cube-minimal-extra-elements-binary.ply"); },
       [] { return Copy("formats/openmesh/cube-minimal-extra-elements-binary.ply", "plain.ply"); }},
      {"binary STL of spot", [] { return StlOf("spot.off", true); }, [] { return StlOf("spot.off", false); }},
      // Its ASCII twin prints seven digits.
      {"binary STL of an icosahedron", [] { return Copy("formats/pmp/icosahedron_binary.stl", "b.stl"); },
       [] { return Copy("formats/pmp/icosahedron_ascii.stl", "a.stl"); }, 1e-6},
  };
  for (const VariantCase &c : cases) {
    SCOPED_TRACE(c.what);
    File variant = c.variant(), plain = c.plain();
    const std::string variant_extension = variant.name.substr(variant.name.rfind('.'));
    const std::string plain_extension = plain.name.substr(plain.name.rfind('.'));
    // Each row compares two different files.
    ASSERT_TRUE(variant.contents != plain.contents || variant_extension != plain_extension);
    LoadedMesh a = LoadContents(variant.contents, variant_extension);
    LoadedMesh b = LoadContents(plain.contents, plain_extension);
    ASSERT_GT(b.result, 0);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.err, b.err);
    EXPECT_EQ(BrokenMeshInvariant(*a.mesh), "");
    const R3Mesh &va = *a.mesh, &pb = *b.mesh;
    ASSERT_EQ(va.vertices.NEntries(), pb.vertices.NEntries());
    ASSERT_EQ(va.faces.NEntries(), pb.faces.NEntries());
    for (int i = 0; i < pb.vertices.NEntries(); i++) {
      const R3MeshVertex &p = *va.vertices[i], &q = *pb.vertices[i];
      ASSERT_LE(std::fabs(p.position.x - q.position.x), c.tolerance) << "vertex " << i;
      ASSERT_LE(std::fabs(p.position.y - q.position.y), c.tolerance) << "vertex " << i;
      ASSERT_LE(std::fabs(p.position.z - q.position.z), c.tolerance) << "vertex " << i;
      ASSERT_EQ(p.flags & R3MeshVertex::NormalValidFlag, q.flags & R3MeshVertex::NormalValidFlag) << "vertex " << i;
    }
    for (int i = 0; i < pb.faces.NEntries(); i++) {
      ASSERT_EQ(Corners(va.faces[i]), Corners(pb.faces[i])) << "face " << i;
      ASSERT_EQ(va.faces[i]->material, pb.faces[i]->material) << "face " << i;
      ASSERT_EQ(va.faces[i]->segment, pb.faces[i]->segment) << "face " << i;
    }
  }
}

// The binary STL of a mesh holds its faces on vertices of their own, at the
// corners rounded to 32-bit floats.
TEST(FileVariants, BinaryStlHoldsTheFacesOfItsMesh)
{
  File stl = StlOf("spot.off", true);
  LoadedMesh loaded = LoadContents(stl.contents, ".stl");
  LoadedMesh off = LoadPath(DataPath("spot.off"));
  ASSERT_EQ(loaded.result, 5856);
  ASSERT_EQ(loaded.mesh->vertices.NEntries(), 3 * 5856);
  for (int i = 0; i < off.mesh->faces.NEntries(); i++) {
    const R3MeshFace *a = loaded.mesh->faces[i], *b = off.mesh->faces[i];
    for (int k = 0; k < 3; k++) {
      ASSERT_EQ(a->vertex[k]->id, 3 * i + k);
      ASSERT_EQ(a->vertex[k]->position.x, double(float(b->vertex[k]->position.x))) << "face " << i;
      ASSERT_EQ(a->vertex[k]->position.y, double(float(b->vertex[k]->position.y))) << "face " << i;
      ASSERT_EQ(a->vertex[k]->position.z, double(float(b->vertex[k]->position.z))) << "face " << i;
    }
  }
}
