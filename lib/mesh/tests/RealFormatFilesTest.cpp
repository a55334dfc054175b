// Files from other projects' test suites and example folders, read through
// LoadFile. Where another reader's counts differ from ours, the comment says
// why.
#include <gtest/gtest.h>


#include <string>
#include <vector>

#include "MeshInvariants.h"
#include "ReaderTestSupport.h"

using namespace mora;

namespace {

struct RealFile {
  const char *path;  // under tests/data/formats
  int result;        // LoadFile's result (0: the file is not read)
  int vertices;
  int long_face_lines = 0;  // OBJ face lines of more than three corners, which warn
  const char *left_out = "";  // the warning about faces left out, after its "Mesh file FILE: "
};

const RealFile real_files[] = {
    {"assimp/box.obj", 6, 8, 6},  // quads: the first triangle of each
    {"assimp/box_longline.obj", 6, 8, 6},
    {"assimp/box_without_lineending.obj", 6, 8, 6},
    {"assimp/box_UTF16BE.obj", 0, 0},  // UTF-16 text has no "v" or "f" words
    {"assimp/concave_polygon.obj", 1, 64, 1},
    {"assimp/cube_mtllib_after_g.obj", 12, 8},
    {"assimp/number_formats.obj", 1, 15},
    {"assimp/testmixed.obj", 6, 8, 6},  // "l" and "p" records are ignored
    {"openmesh/cube-minimal.obj", 12, 8},
    // Only the first corners of the pentagon; 2//1 2//1 2//1 and 2//1 8//1 2//1 left out.
    {"openmesh/cube-minimal-degenerated.obj", 12, 8, 1,
     "2 of its 14 faces are left out (corners not three different vertices): positions 12, 13, counted from 0; their "
     "segment ids are skipped"},
    {"openmesh/cube-minimal-texCoords.obj", 12, 8},
    {"tinyobjloader/catmark_torus_creases0.obj", 32, 32, 32},
    {"tinyobjloader/cornell_box.obj", 18, 76, 18},
    {"tinyobjloader/cube.obj", 6, 8, 6},
    {"tinyobjloader/cube-vertex-w-component.obj", 6, 8, 6},
    {"tinyobjloader/invalid-face-definition.obj", 0, 8},  // faces of 1 and 2 corners are syntax errors
    {"tinyobjloader/issue-161-inconsistent-f.obj", 12, 8},
    {"trimesh/nancolor.obj", 12, 8},
    {"trimesh/negative_indices.obj", 6, 8, 6},
    {"trimesh/notenoughindices.obj", 0, 3},  // a face of 2 corners is a syntax error
    {"trimesh/polygonfaces.obj", 1, 5, 1},
    {"assimp/cube.ply", 12, 8},  // sized type names (float32, uint8, int32) from here to all_atomic_types
    {"openmesh/cube-minimal.ply", 12, 8},
    {"openmesh/cube-minimal-normals.ply", 12, 8},
    {"openmesh/cube-minimal-custom_props.ply", 12, 8},
    {"openmesh/cube-minimal-extra-elements.ply", 12, 8},
    {"openmesh/cube-minimal-vertexColors.ply", 12, 8},
    {"ply-rs/all_atomic_types_ok_ascii.ply", 0, 0},  // one "point" record: no vertices or faces
    {"assimp/cube_binary.ply", 12, 8},
    {"assimp/cube_binary_header_with_RN_newline.ply", 12, 8},
    {"assimp/cube_uv.ply", 12, 24},  // 6 quads, two triangles each
    {"assimp/issue623.ply", 0, 0},   // its vertex element announces a list the records lack
    {"assimp/points.ply", 0, 4},     // no faces
    {"lox/no_faces_bbe.ply", 0, 4},  // no faces
    {"lox/sphere_ascii.ply", 768, 386},
    {"lox/sphere_bbe.ply", 768, 386},
    {"lox/sphere_ble.ply", 768, 386},
    {"lox/sphere_vnormals_bbe.ply", 768, 386},
    {"lox/three_tris_many_props_bbe.ply", 3, 5},
    {"lox/unusual_order_bbe.ply", 2, 4},
    {"openmesh/cube-minimal-extra-elements-binary.ply", 12, 8},
    {"openmesh/sphere840.ply", 840, 422},
    {"ply-rs/greg_turk_example1_ok_ascii.ply", 12, 8},
    {"ply-rs/greg_turk_example2_ok_ascii.ply", 12, 8},  // 7 faces: 5 quads and 2 triangles
    {"ply-rs/house_2_ok_little_endian.ply", 3, 5},
    {"trimesh/fuze.ply", 1000, 502},
    {"trimesh/multi.ply", 2, 4},
    {"trimesh/tet.ply", 4, 4},
    {"assimp/sphereWithHole.stl", 285, 855},
    {"assimp/triangle.stl", 1, 3},
    {"assimp/triangle_with_two_solids.stl", 2, 6},
    {"lox/cube_ascii.stl", 12, 36},
    {"pmp/icosahedron_ascii.stl", 20, 60},
    {"pmp/icosahedron_binary.stl", 20, 60},
    {"trimesh/20mm-xyz-cube.stl", 260, 780},  // binary, its header begins "STLB"
    {"converted/Cube_quads_vrml1.wrl", 12, 8},
    {"converted/icosahedron_admesh_vrml1.wrl", 0, 0},  // nodes written "DEF name Coordinate3" are not recognised
    {"converted/spot_vrml1.wrl", 5856, 2930},
    // Written here: seeds for the fuzz targets of the formats the files above lack.
    {"made/cube.off", 12, 8},
    {"made/pyramid.off", 6, 5},  // a quad base, fanned; a colour after its corners
    {"made/tetrahedron.off", 4, 4},
    {"made/cube.ray", 12, 8},
    {"made/pyramid.ray", 6, 5},
    {"made/tetrahedron.ray", 4, 4},
    {"made/cube.cat", 12, 8},
    {"made/pyramid.cat", 6, 5},
    {"made/tetrahedron.cat", 4, 4},
    {"made/cube.ifs", 12, 8},
    {"made/pyramid.ifs", 6, 5},
    {"made/tetrahedron.ifs", 4, 4},
};

}  // namespace

TEST(RealFormatFiles, LoadWithTheirCounts)
{
  for (const RealFile &file : real_files) {
    SCOPED_TRACE(file.path);
    LoadedMesh loaded = LoadPath(DataPath(std::string("formats/") + file.path));
    EXPECT_EQ(loaded.result, file.result);
    EXPECT_EQ(loaded.mesh->faces.NEntries(), file.result);
    EXPECT_EQ(loaded.mesh->vertices.NEntries(), file.vertices);
    EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");
    // A file our readers take loads without a message, but for the warnings
    // about corners and faces left out.
    if (file.result > 0) {
      std::string warning = file.long_face_lines == 0
                                ? ""
                                : WarningReport("Face lines with more than three corners in file FILE: " +
                                                std::to_string(file.long_face_lines) +
                                                "; only the first triangle of each was read, the other corners were ignored");
      if (*file.left_out) warning += WarningReport(std::string("Mesh file FILE: ") + file.left_out);
      EXPECT_EQ(loaded.err, warning);
      EXPECT_TRUE(loaded.mesh->facePositions.Describe(file.result));
    }
  }
}

TEST(RealFormatFiles, EveryCopiedFileIsListed)
{
  const std::vector<std::string> files = ListFiles(DataPath("formats"));
  for (const std::string &file : files) {
    bool listed = false;
    for (const RealFile &real : real_files) listed |= file == real.path;
    EXPECT_TRUE(listed) << file;
  }
}

TEST(RealFormatFiles, VrmlSpotIsTheOffSpot)
{
  LoadedMesh vrml = LoadPath(DataPath("formats/converted/spot_vrml1.wrl"));
  LoadedMesh off = LoadPath(DataPath("spot.off"));
  ASSERT_EQ(vrml.result, off.result);
  ASSERT_EQ(vrml.mesh->vertices.NEntries(), off.mesh->vertices.NEntries());
  for (int i = 0; i < off.mesh->vertices.NEntries(); i++) {
    const R3Point &a = vrml.mesh->vertices[i]->position, &b = off.mesh->vertices[i]->position;
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "vertex " << i;
  }
  for (int i = 0; i < off.mesh->faces.NEntries(); i++) ASSERT_EQ(Corners(vrml.mesh->faces[i]), Corners(off.mesh->faces[i])) << "face " << i;
}

// Inputs the fuzz targets found; each must read without a sanitizer report
// and leave a consistent mesh, from the file and through a pipe (input of
// unknown size), with the same result.
TEST(RealFormatFiles, FuzzFindingsReadCleanly)
{
  const std::vector<std::string> files = ListFiles(DataPath("fuzz"));
  EXPECT_FALSE(files.empty());
  ScratchDir dir;
  for (const std::string &file : files) {
    // The point readers' findings are read by PointFilesTest.
    if (file.find('.') == std::string::npos || file.rfind("points_", 0) == 0) continue;
    SCOPED_TRACE(file);
    LoadedMesh loaded = LoadPath(DataPath("fuzz/" + file));
    EXPECT_EQ(BrokenMeshInvariant(*loaded.mesh), "");
    std::string pipe = dir / ("pipe" + file.substr(file.rfind('.')));
    PipeFeeder feeder(pipe, ReadFile(DataPath("fuzz/" + file)));
    LoadedMesh piped = LoadPath(pipe);
    EXPECT_EQ(BrokenMeshInvariant(*piped.mesh), "");
    EXPECT_EQ(piped.result, loaded.result);
  }
}
