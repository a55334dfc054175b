/*
 * Runs the program named by REGIONTIDY on hand-made meshes, point files and the spot data, and
 * compares its exit status, output, messages and written segment file with what is expected. The
 * hand-made inputs are small enough to work out each id on paper; spot is carried onto a
 * subdivided copy and back to check the transfer on a real surface. Tests build their inputs in a
 * ScratchDir, call Tidy and read the result with ReadFile or ReadIds. Status 0 is success or the
 * bare usage text, 1 refused arguments or an unreadable segment file, 255 the other failures.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <mora/Segmentation.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// Tests that name their files relatively pass the scratch directory as cwd, so the expected
// messages can quote short names such as strip.off instead of the directory's path.
ProgramResult Tidy(const std::vector<std::string> &args, const std::string &cwd = "")
{
  return RunProgram(REGIONTIDY, args, cwd);
}

// A strip of four triangles in the plane z = 0, each of area 0.5; face k
// shares an edge with faces k - 1 and k + 1 only.
const char *strip_off =
    "OFF\n6 4 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n2 0 0\n2 1 0\n3 0 1 2\n3 1 3 2\n3 1 4 3\n3 4 5 3\n";

// Six faces: 0-2 form a strip, 3-4 a pair apart from it, 5 lies alone.
const char *six_face_off =
    "OFF\n12 6 0\n"
    "0 0 0\n1 0 0\n0 1 0\n1 1 0\n2 0 0\n"
    "5 0 0\n6 0 0\n5 1 0\n6 1 0\n"
    "9 0 0\n10 0 0\n9 1 0\n"
    "3 0 1 2\n3 1 3 2\n3 1 4 3\n3 5 6 7\n3 6 8 7\n3 9 10 11\n";

// Two triangles sharing only vertex 2.
const char *bow_tie_off = "OFF\n5 2 0\n0 0 0\n1 0 0\n1 1 0\n2 1 0\n2 2 0\n3 0 1 2\n3 2 3 4\n";

// Gives one id per line with a newline after the last, so {0, 1} becomes "0\n1\n". Tests compare
// this text byte for byte with the program's output, which fixes the format of the segment file as
// well as its ids.
std::string Ids(const std::vector<int> &ids)
{
  std::string text;
  for (int id : ids) text += std::to_string(id) + "\n";
  return text;
}

// Reading stops silently at the end or at the first word that is not an int. Tests that index the
// program's output by face therefore assert the size of the result first.
std::vector<int> ReadIds(const std::string &path)
{
  std::istringstream in(ReadFile(path));
  std::vector<int> ids;
  for (int id; in >> id;) ids.push_back(id);
  return ids;
}

// Writes the mesh with every face split into four at its edge midpoints:
// face f becomes faces 4f (at vertex 0), 4f + 1 (vertex 1), 4f + 2
// (vertex 2) and 4f + 3 (the middle one, with f's own centroid).
void WriteSubdividedOff(const R3Mesh &mesh, const std::string &path)
{
  // The original vertices keep their places at the front, midpoints are appended behind them.
  // Faces are written with vertex ids, so this relies on each vertex's id being its index in
  // mesh.vertices.
  std::vector<R3Point> points;
  for (int i = 0; i < mesh.vertices.NEntries(); i++) points.push_back(mesh.vertices[i]->position);
  std::map<std::pair<int, int>, int> midpoints;
  // Returns the index of the midpoint of edge u-v, adding it on first use. The key is ordered by
  // id because two neighbouring faces may walk their common edge in opposite directions: 3-8 and
  // 8-3 must find the same point, or the children on both sides would share no edge and a segment
  // would fall apart there.
  auto midpoint = [&](const R3MeshVertex *u, const R3MeshVertex *v) {
    std::pair<int, int> key(std::min(u->id, v->id), std::max(u->id, v->id));
    auto found = midpoints.find(key);
    if (found != midpoints.end()) return found->second;
    // These refer to the mesh's own positions, not to elements of points, so the push_back below
    // cannot leave them dangling.
    const R3Point &p = u->position, &q = v->position;
    points.push_back(R3Point((p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2));
    return midpoints[key] = static_cast<int>(points.size()) - 1;
  };
  // Face lines are collected apart from the points because the OFF header states the vertex count
  // first, and that is known only once the last midpoint has been made.
  std::string faces;
  for (int f = 0; f < mesh.faces.NEntries(); f++) {
    R3MeshVertex *const *v = mesh.faces[f]->vertex;
    int a = v[0]->id, b = v[1]->id, c = v[2]->id;
    int ab = midpoint(v[0], v[1]), bc = midpoint(v[1], v[2]), ca = midpoint(v[2], v[0]);
    // The order of the four children is what lets tests find a parent as f / 4. Each child keeps
    // the parent's winding, and the middle one has its centroid because the mean of the three
    // midpoints is the mean of the three corners.
    const int children[4][3] = {{a, ab, ca}, {ab, b, bc}, {ca, bc, c}, {ab, bc, ca}};
    for (const auto &child : children)
      faces += "3 " + std::to_string(child[0]) + " " + std::to_string(child[1]) + " " + std::to_string(child[2]) + "\n";
  }
  std::string text = "OFF\n" + std::to_string(points.size()) + " " + std::to_string(mesh.faces.NEntries() * 4) + " 0\n";
  char line[128];
  for (const R3Point &p : points) {
    // 17 significant digits bring a double back unchanged when read, so rounding in the text moves
    // no vertex.
    std::snprintf(line, sizeof(line), "%.17g %.17g %.17g\n", p.x, p.y, p.z);
    text += line;
  }
  WriteFile(path, text + faces);
}

// spot.off subdivided into path (WriteSubdividedOff); spot's face count, or
// 0 when it cannot be read.
int WriteSubdividedSpot(const std::string &path)
{
  ConsoleReports printed;
  std::unique_ptr<R3Mesh> spot = LoadMesh(DataPath("spot.off").c_str(), printed);
  // Nothing is written on this path, which is why callers assert a positive count before they use
  // the file.
  if (!spot) return 0;
  WriteSubdividedOff(*spot, path);
  return spot->faces.NEntries();
}

}  // namespace

// Checks the command line alone: the named files do not exist, and the complaints are still about
// the arguments. In the third row -v, -x and -debug are not counted as file names, so "extra" is
// the fifth name and is refused. The message for an invalid argument ends without a newline,
// unlike the one for missing input.
TEST(RegionTidy, UsageAndArgumentErrors)
{
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{}, 0, "Usage: regionTidy fnMeshIn fnSegIn fnSegOut fnMeshOut [options]\n", ""},
      {{"a.off", "a.seg", "b.seg", "b.off", "extra"}, 1, "", "Invalid program argument: extra"},
      {{"a.off", "-v", "a.seg", "b.seg", "-x", "b.off", "-debug", "extra"}, 1, "", "Invalid program argument: extra"},
      {{"a.off", "a.seg", "b.seg"}, 1, "", "missing input!\n"},
      {{"-v"}, 1, "", "missing input!\n"},
  };
  for (const auto &c : cases) {
    ProgramResult result = Tidy(c.args);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

// Each row breaks one input or the output and expects the exact message. An unreadable segment
// file differs from the other rows: it is reported on standard output with status 1, not on
// standard error with 255.
TEST(RegionTidy, FailuresOfTheInputsAndTheOutput)
{
  ScratchDir dir;
  WriteFile(dir / "strip.off", strip_off);
  WriteFile(dir / "strip.seg", Ids({1, 1, 1, 1}));
  WriteFile(dir / "short.seg", Ids({1, 1, 1}));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"strip.off", "none.seg", "out.seg", "strip.off"}, 1, "Cannot read seg info from none.seg\n", ""},
      {{"none.off", "strip.seg", "out.seg", "strip.off"}, 255, "", "Unable to open file none.off\n"},
      {{"strip.off", "strip.seg", "out.seg", "none.off"}, 255, "", "Unable to open file none.off\n"},
      {{"strip.off", "short.seg", "out.seg", "strip.off"}, 255, "",
       "Input error!\nSegment file short.seg holds 3 ids, but the mesh strip.off has 4 faces\n"},
      {{"strip.off", "strip.seg", "out.seg", "dir.off"}, 255, "",
       "MORA ERROR: Is a directory\nUnable to read file dir.off: it is a directory, not a regular file\n"},
      {{"strip.off", "strip.seg", "no/such/dir/out.seg", "strip.off"}, 255, "",
       "Cannot write segment file no/such/dir/out.seg\n"},
      // A file that opens but cannot take the data (a full disk) is removed.
      {{"strip.off", "strip.seg", "full/out.seg", "strip.off"}, 255, "",
       "Cannot write segment file full/out.seg\nRemoved the incomplete file full/out.seg\n"},
      {{"strip.off", "strip.seg", "read-only/out.seg", "strip.off"}, 255, "",
       "Cannot write segment file read-only/out.seg\n"},
  };
  // The directories and the link named by the rows must be in place before the loop. dir.off is a
  // directory with a mesh's name, which can be opened but not read as a file.
  ASSERT_EQ(mkdir((dir / "full").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "dir.off").c_str(), 0755), 0);
  // Through this link the output opens normally, but writes fail for lack of space. The expected
  // removal takes away the link in the scratch directory, not the device it points to.
  ASSERT_EQ(symlink("/dev/full", (dir / "full/out.seg").c_str()), 0);
  MakeReadOnlyDir(dir, dir / "read-only");
  // Root may write into a directory whatever its permission bits say, so the read-only row has to
  // run as another user. A non-empty text is the reason why there is none to switch to.
  const std::string no_user = NoUserToSwitchTo();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    // rfind with position 0 tests for a prefix. Only the read-only row is passed over; the skip is
    // announced after the loop so that the remaining rows are still checked.
    if (c.args[2].rfind("read-only", 0) == 0 && !no_user.empty()) continue;
    ProgramResult result = c.args[2].rfind("read-only", 0) == 0 ? RunUnprivileged(REGIONTIDY, c.args, dir.path())
                                                                 : Tidy(c.args, dir.path());
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    // In these rows args[2] is the output file. Whether it was never created or was removed after
    // a failed write, nothing may be left under its name.
    EXPECT_FALSE(FileExists(dir / c.args[2]));
  }
  if (!no_user.empty()) GTEST_SKIP() << "the read-only output directory was not tried: " << no_user;
}

// A device named as the segment file (/dev/full, /dev/stdout onto a full
// disk) is a failed write like any other, but its name is not the program's
// to remove: run as root, that took the device away for every program on the
// machine. The test makes a device of its own that takes no bytes.
TEST(RegionTidy, ADeviceThatTakesNoBytesFailsAndStays)
{
  ScratchDir dir;
  WriteFile(dir / "strip.off", strip_off);
  WriteFile(dir / "strip.seg", Ids({1, 1, 1, 1}));
  // Character device 1, 7 is the one Linux offers as /dev/full: it opens, and writes to it fail
  // with "no space left". Making it inside the scratch directory keeps the machine's own device
  // out of reach if the program does remove its output.
  if (mknod((dir / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
    GTEST_SKIP() << "no device can be made here (mknod needs the right to make devices): " << std::strerror(errno);
  const ProgramResult result = Tidy({"strip.off", "strip.seg", "full", "strip.off"}, dir.path());
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.out, "");
  // No line about a removed file follows here, in contrast to the row for full/out.seg in the test
  // above.
  EXPECT_EQ(result.err, "Cannot write segment file full\n");
  struct stat device;
  // lstat looks at the name itself without following a link, so this also notices a device
  // replaced by something else.
  ASSERT_EQ(lstat((dir / "full").c_str(), &device), 0) << "the device was removed";
  EXPECT_TRUE(S_ISCHR(device.st_mode));
}

// Ids are first renumbered by first appearance, then segments are split into pieces joined across
// edges. The first piece keeps the id and later ones get new ids above those in use. With 8 9 8 8
// 8 9 on the six faces, 8 becomes 0 and 9 becomes 1; face 2 is cut off and gets 2, the pair 3-4
// gets 3, and face 5 gets 4. In the bow tie a common vertex does not join the faces, so one id
// becomes two. Negative ids are treated like the others.
TEST(RegionTidy, RenumbersInOrderOfFirstAppearanceAndSplitsPieces)
{
  ScratchDir dir;
  WriteFile(dir / "strip.off", strip_off);
  WriteFile(dir / "six.off", six_face_off);
  WriteFile(dir / "bow.off", bow_tie_off);
  const struct {
    const char *mesh;
    std::vector<int> in, out;
  } cases[] = {
      {"strip.off", {5, 5, 2, 0}, {0, 0, 1, 2}},
      {"strip.off", {7, 7, 7, 7}, {0, 0, 0, 0}},
      // Faces 0 and 2 share no edge: the piece of face 2 gets the next free id.
      {"strip.off", {5, 2, 5, 0}, {0, 1, 3, 2}},
      {"strip.off", {-4, 3, -4, -2}, {0, 1, 3, 2}},
      {"six.off", {3, 3, 3, 3, 3, 3}, {0, 0, 0, 1, 1, 2}},
      {"six.off", {8, 9, 8, 8, 8, 9}, {0, 1, 2, 3, 3, 4}},
      {"bow.off", {2, 2}, {0, 1}},
  };
  // The mesh is both source and target here, so the transfer changes nothing and only the
  // renumbering and splitting show in the result.
  for (const auto &c : cases) {
    WriteFile(dir / "in.seg", Ids(c.in));
    ProgramResult result = Tidy({c.mesh, "in.seg", "out.seg", c.mesh}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "out.seg"), Ids(c.out)) << c.mesh << " " << Ids(c.in);
  }
}

// Fixes the whole verbose report for ids 5 2 5 0. Three segments go in, the first holding faces 0
// and 2 with area 1 of 2; splitting these makes four of one face and area 0.5 each. The 9 edges
// are 4 * 3 sides less the 3 shared ones.
TEST(RegionTidy, VerboseReportsShowTheSegmentsBeforeAndAfterSplitting)
{
  ScratchDir dir;
  WriteFile(dir / "strip.off", strip_off);
  WriteFile(dir / "in.seg", Ids({5, 2, 5, 0}));
  ProgramResult result = Tidy({"-v", "strip.off", "in.seg", "out.seg", "strip.off"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The measured times differ from run to run, so they are replaced by T before the text is
  // compared.
  EXPECT_EQ(BlankTimes(result.out),
            "Read mesh from strip.off and in.seg ...\n  Time = T seconds\n"
            "Read mesh from strip.off ...\n  Time = T seconds\n  # Faces = 4\n  # Edges = 9\n  # Vertices = 6\n"
            "Transfered segmentation ...\n  Time = T seconds\n  # Tree Nodes = 1\n"
            "Created segmentation ...\n  Time = T seconds\n  Area = 2\n  # Segments = 3\n"
            "    0 : 2 (50.00%) 1 (50.00%)\n    1 : 1 (25.00%) 0.5 (25.00%)\n    2 : 1 (25.00%) 0.5 (25.00%)\n"
            "Separate parts ...\n  Time = T seconds\n  # Segments old = 3\n"
            "      0 :     2 (50.00%) 1 (50.00%)\n"
            "      1 :     1 (25.00%) 0.5 (25.00%)\n"
            "      2 :     1 (25.00%) 0.5 (25.00%)\n"
            "Created segmentation ...\n  Time = T seconds\n  Area = 2\n  # Segments = 4\n"
            "    0 : 1 (25.00%) 0.5 (25.00%)\n    1 : 1 (25.00%) 0.5 (25.00%)\n"
            "    2 : 1 (25.00%) 0.5 (25.00%)\n    3 : 1 (25.00%) 0.5 (25.00%)\n"
            "  # Segments new = 4\n"
            "      0 :     1 (25.00%) 0.5 (25.00%)\n"
            "      1 :     1 (25.00%) 0.5 (25.00%)\n"
            "      2 :     1 (25.00%) 0.5 (25.00%)\n"
            "      3 :     1 (25.00%) 0.5 (25.00%)\n");
  EXPECT_EQ(ReadFile(dir / "out.seg"), Ids({0, 1, 3, 2}));
}

TEST(RegionTidy, TransfersOntoItselfAFinerAndACoarserVersionOfARealMesh)
{
  ScratchDir dir;
  const int nfaces = WriteSubdividedSpot(dir / "fine.off");
  ASSERT_GT(nfaces, 0);

  // Onto itself: the source ids, renumbered and split into pieces. Folding
  // the 29 segments into 5 ids makes segments of several pieces.
  std::vector<int> source = ReadIds(DataPath("spot_1.seg"));
  // Ids that agree modulo 5 fall together, such as 7 and 12, which both become 12. The offset of
  // 10 keeps the source ids apart from the new ones, which start at 0.
  for (int &id : source) id = 10 + id % 5;
  WriteFile(dir / "source.seg", Ids(source));
  const std::string spot_off = DataPath("spot.off");
  ProgramResult result = Tidy({spot_off, dir / "source.seg", dir / "self.seg", spot_off});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<int> self = ReadIds(dir / "self.seg");
  ASSERT_EQ(static_cast<int>(self.size()), nfaces);
  // Every new id stands for one source id; the first face of each source id
  // (in face order) carries the source id's rank, later pieces ids above.
  std::map<int, int> source_of, rank;
  int max_id = -1;
  for (int f = 0; f < nfaces; f++) {
    // The first face seen with a new id fixes the source id it stands for; a later face with that
    // id but another source id would mean two segments had been merged.
    if (!source_of.count(self[f])) source_of[self[f]] = source[f];
    EXPECT_EQ(source_of[self[f]], source[f]) << f;
    // rank.size() is read before the insertion, so the first source id met gets 0, the next 1 and
    // so on. A segment's first face lies in its first piece, which keeps that number.
    if (!rank.count(source[f])) {
      int next = static_cast<int>(rank.size());
      rank[source[f]] = next;
      EXPECT_EQ(self[f], next) << f;
    }
    max_id = std::max(max_id, self[f]);
  }
  EXPECT_EQ(static_cast<int>(source_of.size()), max_id + 1);  // dense
  EXPECT_GT(source_of.size(), rank.size());                   // some segment fell apart

  // Onto the finer mesh: every child takes its parent's id.
  result = Tidy({spot_off, dir / "source.seg", dir / "fine.seg", dir / "fine.off"});
  ASSERT_EQ(result.status, 0) << result.err;
  std::vector<int> fine = ReadIds(dir / "fine.seg");
  ASSERT_EQ(static_cast<int>(fine.size()), 4 * nfaces);
  // Integer division leads from a child to its parent: faces 4 to 7 of the fine mesh all give 1.
  for (int f = 0; f < 4 * nfaces; f++) ASSERT_EQ(fine[f], self[f / 4]) << f;

  // And back onto the coarser one: each face's centroid lies on its middle
  // child, so the result is that of tidying the self-transfer's file again
  // (which renumbers its split-off pieces in order of first appearance).
  result = Tidy({dir / "fine.off", dir / "fine.seg", dir / "coarse.seg", spot_off});
  ASSERT_EQ(result.status, 0) << result.err;
  result = Tidy({spot_off, dir / "self.seg", dir / "again.seg", spot_off});
  ASSERT_EQ(result.status, 0) << result.err;
  // Shows that the comparison below has something to prove. A split can leave ids out of order, as
  // 0 1 3 2 on the strip; tidying that file again gives 0 1 2 3.
  EXPECT_NE(ReadIds(dir / "again.seg"), self);
  EXPECT_EQ(ReadIds(dir / "coarse.seg"), ReadIds(dir / "again.seg"));
}

// The target's faces 1 and 3 are the distant pair. The transfer gives 4 -1 4 -1 6 6, and
// renumbering by first appearance makes that 0 1 0 1 2 2. The two distant faces share an edge, so
// they stay one segment. The message is a notice: the status remains 0 and the file is written.
TEST(RegionTidy, FacesFarFromTheSourceGetASegmentOfTheirOwn)
{
  ScratchDir dir;
  WriteFile(dir / "strip.off", strip_off);
  WriteFile(dir / "in.seg", Ids({4, 4, 6, 6}));
  // The same strip, then a pair of triangles two million units away.
  WriteFile(dir / "target.off",
            "OFF\n10 6 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n2 0 0\n2 1 0\n"
            "2e6 0 0\n2000001 0 0\n2e6 1 0\n2000001 1 0\n"
            "3 0 1 2\n3 6 7 8\n3 1 3 2\n3 7 9 8\n3 1 4 3\n3 4 5 3\n");
  ProgramResult result = Tidy({"strip.off", "in.seg", "out.seg", "target.off"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "2 target faces lie 1000000 or more from every source face: they get segment id -1\n");
  EXPECT_EQ(ReadFile(dir / "out.seg"), Ids({0, 1, 0, 1, 2, 2}));
}

TEST(RegionTidy, ASourceFaceWithoutAreaTakesOnlyThePointsNearIt)
{
  ScratchDir dir;
  // Face 0 has three collinear corners above the square of faces 1 and 2;
  // the unused far vertex keeps all three faces in one leaf.
  WriteFile(dir / "source.off",
            "OFF\n8 3 0\n0.9 0.9 0.5\n0.95 0.95 0.5\n1 1 0.5\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n10 10 10\n"
            "3 0 1 2\n3 3 4 5\n3 4 6 5\n");
  WriteFile(dir / "source.seg", Ids({7, 1, 2}));
  WriteFile(dir / "square.off", "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n3 1 3 2\n");
  ProgramResult result = Tidy({"source.off", "source.seg", "out.seg", "square.off"}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(dir / "out.seg"), Ids({0, 1}));
}

// With -keepSegments the ids are carried over as they stand, without renumbering or splitting. The
// test goes from spot to itself, to the finer mesh and back, and expects the source ids each time.
TEST(RegionTidy, KeepSegmentsCarriesAGroundTruthOntoARemeshedModelUnchanged)
{
  ScratchDir dir;
  const int nfaces = WriteSubdividedSpot(dir / "fine.off");
  ASSERT_GT(nfaces, 0);

  // A ground truth whose ids are neither dense nor in order of first
  // appearance, with segments of several pieces, and a negative id.
  std::vector<int> truth = ReadIds(DataPath("spot_1.seg"));
  for (int &id : truth) id = 10 + id % 5;
  // The negative id shows that the option passes on such a value like any other instead of taking
  // it for a missing segment.
  truth[7] = -3;
  WriteFile(dir / "truth.seg", Ids(truth));
  const std::string spot_off = DataPath("spot.off");

  ProgramResult result = Tidy({"-keepSegments", spot_off, dir / "truth.seg", dir / "self.seg", spot_off});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadIds(dir / "self.seg"), truth);

  // The options come last here and first in the run above, so both places are covered. The verbose
  // text must report the transfer but not the splitting step.
  result = Tidy({spot_off, dir / "truth.seg", dir / "fine.seg", dir / "fine.off", "-keepSegments", "-v"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("Transfered segmentation ...\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("Separate parts"), std::string::npos) << result.out;
  std::vector<int> fine = ReadIds(dir / "fine.seg");
  ASSERT_EQ(static_cast<int>(fine.size()), 4 * nfaces);
  for (int f = 0; f < 4 * nfaces; f++) ASSERT_EQ(fine[f], truth[f / 4]) << f;

  // The way back works because each coarse face's centroid lies on its middle child, which carries
  // the parent's id.
  result = Tidy({dir / "fine.off", dir / "fine.seg", dir / "back.seg", spot_off, "-keepSegments"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadIds(dir / "back.seg"), truth);

  // Without the option the same transfer is split and renumbered.
  result = Tidy({spot_off, dir / "truth.seg", dir / "tidy.seg", spot_off});
  ASSERT_EQ(result.status, 0) << result.err;
  // These must differ: a tidied file starts with id 0, while the folded ids are 10 or more.
  EXPECT_NE(ReadIds(dir / "tidy.seg"), truth);
}

namespace {

// A .npy file of the given header dictionary and data bytes (version 1.0).
std::string Npy(const std::string &dictionary, const std::string &data, char major = 1)
{
  // The 10 bytes before the dictionary are the 6 of the magic string, 2 of the version and 2 of
  // the length. Spaces and a final newline bring the sum to a multiple of 64: a dictionary of 59
  // characters is padded to 117, the newline makes 118, and 10 + 118 = 128.
  std::string header = dictionary;
  while ((10 + header.size() + 1) % 64 != 0) header += ' ';
  header += '\n';
  // The length is given because the version bytes are appended one by one; the minor version is a
  // zero byte, which a C string could not carry.
  std::string text = std::string("\x93NUMPY", 6) + major + '\0';
  // The header length is stored as two bytes, the low one first, and counts the padding and the
  // newline: 118 gives the bytes 118 and 0.
  text += static_cast<char>(header.size() & 0xff);
  text += static_cast<char>(header.size() >> 8);
  return text + header + data;
}

// Copies the values as they lie in memory, so the '<' in the dictionaries holds only on a
// little-endian machine, and T must be a plain number type.
template <class T>
std::string Bytes(const std::vector<T> &values)
{
  return std::string(reinterpret_cast<const char *>(values.data()), values.size() * sizeof(T));
}

// Points on the strip's four faces: two labelled 5 and one 3 on face 0, one
// 8 and one 2 on face 1 (a tie: 2), none on face 2 (the point nearest its
// centroid is face 1's 8), 4 on face 3.
const std::vector<double> strip_points = {0.2, 0.2, 0, 0.3, 0.2, 0, 0.2, 0.3, 0, 0.9, 0.8, 0,
                                          0.8, 0.9, 0, 1.8, 0.9, 0};
// One label per row of three coordinates above, in the same order. On face 1 the tie goes to 2
// although 8 comes first in the file.
const std::vector<int> strip_labels = {5, 5, 3, 8, 2, 4};

}  // namespace

// The faces should get 5, 2, 8 and 4. Face 2 holds no point and takes the label of the nearest
// point itself, 8, not the 2 that won on the face where that point lies. The same points are given
// as .npy with a segment file and as PLY with labels of its own. Without -keepSegments the four
// different labels become 0 to 3.
TEST(RegionTidy, PointsCarryTheirMajorityLabelOntoTheFaces)
{
  ScratchDir dir;
  WriteFile(dir / "strip.off", strip_off);
  WriteFile(dir / "points.npy", Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (6, 3), }", Bytes(strip_points)));
  WriteFile(dir / "points.seg", Ids(strip_labels));
  std::string ply = "ply\nformat ascii 1.0\nelement vertex 6\nproperty float x\nproperty float y\nproperty float z\n"
                    "property uchar label\nelement face 0\nproperty list uchar int vertex_indices\nend_header\n";
  // z is written as a plain 0 because the points all lie in the strip's plane.
  for (size_t i = 0; i < strip_labels.size(); i++)
    ply += std::to_string(strip_points[3 * i]) + " " + std::to_string(strip_points[3 * i + 1]) + " 0 " +
           std::to_string(strip_labels[i]) + "\n";
  WriteFile(dir / "points.ply", ply);
  const struct {
    std::vector<std::string> args;
    std::string ids;
  } cases[] = {
      {{"-points", "points.npy", "-labels", "points.seg", "out.seg", "strip.off", "-keepSegments"}, "5\n2\n8\n4\n"},
      {{"-points", "points.ply", "out.seg", "strip.off", "-keepSegments"}, "5\n2\n8\n4\n"},
      // The options anywhere; the labels of a segment file in place of the
      // PLY file's own.
      {{"out.seg", "-keepSegments", "-points", "points.ply", "strip.off", "-labels", "points.seg"}, "5\n2\n8\n4\n"},
      // Split and renumbered as any carried segmentation.
      {{"-points", "points.npy", "-labels", "points.seg", "out.seg", "strip.off"}, "0\n1\n2\n3\n"},
  };
  for (const auto &c : cases) {
    ProgramResult result = Tidy(c.args, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(dir / "out.seg"), c.ids);
  }
  // Face 2 is the one face of four without a point, hence the 25 percent.
  ProgramResult verbose = Tidy({"-points", "points.ply", "out.seg", "strip.off", "-keepSegments", "-v"}, dir.path());
  EXPECT_EQ(verbose.status, 0);
  EXPECT_NE(verbose.out.find("Read 6 points from points.ply\n"), std::string::npos) << verbose.out;
  EXPECT_NE(verbose.out.find("  # Faces without a point = 1 of 4 (25.00%)\n"), std::string::npos) << verbose.out;
}

// Each bad file has one thing wrong, so that its message can be tied to that cause. Rows refused
// for their arguments name files that are not created here, such as points.ply and a.off, since
// the arguments are judged before a file is opened. With -points only two names may follow, the
// output and the target mesh, so a third is invalid.
TEST(RegionTidy, BadPointFilesAndTheirLabels)
{
  ScratchDir dir;
  WriteFile(dir / "strip.off", strip_off);
  const std::string rows = "{'descr': '<f8', 'fortran_order': False, 'shape': (6, 3), }";
  WriteFile(dir / "points.npy", Npy(rows, Bytes(strip_points)));
  // 9 * 2 values take the same 144 bytes as 6 * 3, so the amount of data is right and only the
  // shape can be refused.
  WriteFile(dir / "flat.npy", Npy("{'descr': '<f8', 'fortran_order': False, 'shape': (9, 2), }", Bytes(strip_points)));
  // Dropping one double leaves 136 of the 144 bytes that the shape asks for.
  WriteFile(dir / "short.npy", Npy(rows, Bytes(strip_points).substr(8)));
  // This file and the next carry no data: the message is expected to name the type, so the type
  // must be checked before the size.
  WriteFile(dir / "complex.npy", Npy("{'descr': '<c16', 'fortran_order': False, 'shape': (6, 3), }", ""));
  WriteFile(dir / "records.npy", Npy("{'descr': [('x', '<f8')], 'fortran_order': False, 'shape': (6,), }", ""));
  WriteFile(dir / "text.npy", "x y z\n");
  WriteFile(dir / "six.seg", Ids(strip_labels));
  // Too few and too many labels have messages of their own: five ids are reported with both
  // counts, seven only as more than the 6 points.
  WriteFile(dir / "five.seg", Ids({1, 2, 3, 4, 5}));
  WriteFile(dir / "seven.seg", Ids({1, 2, 3, 4, 5, 6, 7}));
  const std::string header = "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nproperty float z\n";
  WriteFile(dir / "nolabel.ply", header + "end_header\n0 0 0\n");
  WriteFile(dir / "floatlabel.ply", header + "property float label\nend_header\n0 0 0 1.5\n");
  WriteFile(dir / "biglabel.ply", header + "property uint label\nend_header\n0 0 0 3000000000\n");
  WriteFile(dir / "noz.ply", "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\n"
                             "property int label\nend_header\n0 0 1\n");
  const std::string npy = "Cannot read the .npy file ";
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"-points", "points.npy", "out.seg", "strip.off"}, 1, "",
       "The .npy file points.npy holds no labels: give their segment file with -labels\n"},
      {{"-labels", "six.seg", "a.off", "a.seg", "out.seg", "strip.off"}, 1, "",
       "-labels goes with -points: the labels of a point file\n"},
      {{"-points", "points.ply", "a.off", "out.seg", "strip.off"}, 1, "", "Invalid program argument: strip.off"},
      {{"-points", "points.ply", "strip.off"}, 1, "", "missing input!\n"},
      {{"strip.off", "-points"}, 1, "", "Invalid program argument: -points"},
      {{"-points", "points.npy", "-labels", "none.seg", "out.seg", "strip.off"}, 1,
       "Cannot read seg info from none.seg\n", ""},
      {{"-points", "points.npy", "-labels", "five.seg", "out.seg", "strip.off"}, 255, "",
       "Input error!\nSegment file five.seg holds 5 ids, but the point file points.npy holds 6 points\n"},
      {{"-points", "points.npy", "-labels", "seven.seg", "out.seg", "strip.off"}, 255, "",
       "Segment file seven.seg holds more ids than the 6 points of the point file points.npy\n"},
      {{"-points", "flat.npy", "-labels", "six.seg", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\n" + npy + "flat.npy: its shape (9, 2) is not (N, 3): one row of x, y, z per point\n"},
      {{"-points", "short.npy", "-labels", "six.seg", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\n" + npy + "short.npy: its shape (6, 3) needs 144 bytes of data, but it holds 136\n"},
      {{"-points", "complex.npy", "-labels", "six.seg", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\n" + npy + "complex.npy: its values are of type '<c16', not float32, float64 or an integer type\n"},
      {{"-points", "records.npy", "-labels", "six.seg", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\n" + npy + "records.npy: its descr is not a plain type (an array of records?)\n"},
      {{"-points", "text.npy", "-labels", "six.seg", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\n" + npy + "text.npy: it does not begin as a .npy file (\\x93NUMPY)\n"},
      {{"-points", "none.npy", "-labels", "six.seg", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR: No such file or directory\nUnable to open point file none.npy\n"},
      {{"-points", "strip.off", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\nUnable to read point file strip.off: it is neither .ply nor .npy\n"},
      {{"-points", "nolabel.ply", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\nPLY file nolabel.ply has no vertex property label: no labels for its points\n"},
      {{"-points", "floatlabel.ply", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\nPLY file floatlabel.ply: its vertex property label is float, not of an integer type\n"},
      {{"-points", "noz.ply", "out.seg", "strip.off"}, 255, "",
       "MORA ERROR\nPLY file noz.ply: its vertex element has no number property z\n"},
      {{"-points", "biglabel.ply", "out.seg", "strip.off"}, 255, "",
       "ply_get_element: 3000000000 does not fit in type int, property 'label' in record 0 of element 'vertex' "
       "on line 9\nMORA ERROR\nUnable to read ply file: biglabel.ply\n"},
      {{"-points", "points.npy", "-labels", "six.seg", "out.seg", "none.off"}, 255, "", "Unable to open file none.off\n"},
  };
  for (const auto &c : cases) {
    ProgramResult result = Tidy(c.args, dir.path());
    EXPECT_EQ(result.status, c.status) << c.args[1] << result.err;
    EXPECT_EQ(result.out, c.out) << c.args[1];
    EXPECT_EQ(result.err, c.err) << c.args[1];
    // No row may leave an output behind, including the last, where the points are good and only
    // the target mesh cannot be opened.
    EXPECT_FALSE(FileExists(dir / "out.seg")) << c.args[1];
  }
}
