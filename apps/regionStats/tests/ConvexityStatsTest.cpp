/*
 * Runs the convexity statistic on small and real models and compares its result file and messages
 * with known values. Each model test builds a scratch directory holding mesh, segment files, hulls
 * and AreaVol.txt, and only then calls RunConvexity, which leaves one record per measured segment
 * in stats/<mesh>.convexity: convexity, compactness, hull area, hull volume. For the real mesh the
 * expected convexity comes from ReferenceConvexities, which casts its own rays with RayTriangle
 * and so does not depend on how the hull triangles are turned. The last test calls CastRayClosest
 * directly, without files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <mora/Convexity.h>
#include <mora/Segmentation.h>

#include "ConsoleReports.h"
#include "StatsFixtures.h"

using namespace mora;

namespace fs = std::filesystem;

namespace {

// The same hull with every triangle's vertex order reversed.
std::string FlippedOff(const std::string &path)
{
  std::istringstream in(ReadFile(path));
  std::string header;
  int nv, nf, ne;
  in >> header >> nv >> nf >> ne;
  std::ostringstream out;
  // 17 significant digits bring every double back unchanged, so the flipped hull differs from the
  // stored one in orientation only.
  out.precision(17);
  out << "OFF\n" << nv << " " << nf << " 0\n";
  for (int i = 0; i < nv; i++) {
    double x, y, z;
    in >> x >> y >> z;
    out << x << " " << y << " " << z << "\n";
  }
  for (int i = 0; i < nf; i++) {
    int n, a, b, c;
    in >> n >> a >> b >> c;
    // Swapping the outer two indices is enough to reverse a triangle: "3 0 1 2" becomes "3 2 1 0"
    // and its normal changes sign. The count n is read but not used, so the input must hold
    // triangles only.
    out << "3 " << c << " " << b << " " << a << "\n";
  }
  return out.str();
}

// Copies tests/data/hulls/<name> to dir/hulls/<copy>, with the triangles
// turned to face outwards when asked.
void CopyHulls(const ScratchDir &dir, const std::string &name, const std::string &copy, bool outwards = false)
{
  fs::create_directories(dir / ("hulls/" + copy));
  for (const auto &entry : fs::directory_iterator(DataPath("hulls/" + name))) {
    std::string target = dir / ("hulls/" + copy + "/" + entry.path().filename().string());
    // Only the .off files are rewritten; AreaVol.txt is copied as it is, since area and volume do
    // not depend on the vertex order.
    if (outwards && entry.path().extension() == ".off") WriteFile(target, FlippedOff(entry.path().string()));
    else fs::copy_file(entry.path(), target);
  }
}

// Lays out the mesh, segs/<mesh>_<i>.seg for each entry of segs, and an empty stats directory for
// the results. The directory must be fresh: fs::copy_file throws when its target exists.
void SetUpModel(const ScratchDir &dir, const std::string &mesh, const std::vector<std::string> &segs)
{
  fs::copy_file(DataPath(mesh + ".off"), dir / (mesh + ".off"));
  fs::create_directories(dir / "segs");
  fs::create_directories(dir / "stats");
  for (size_t i = 0; i < segs.size(); i++)
    fs::copy_file(DataPath(segs[i]), dir / ("segs/" + mesh + "_" + std::to_string(i) + ".seg"));
}

// The hull directory is passed as a relative name, which is why the expected messages read
// "hulls/cube_0" and not a scratch path.
ProgramResult RunConvexity(const ScratchDir &dir, const std::string &mesh, int nfiles, bool verbose = false)
{
  std::vector<std::string> extra = {"-convexity", "hulls"};
  if (verbose) extra.push_back("-v");
  return RunStats(dir, mesh + ".off", mesh, nfiles, extra);
}

// One record per line, holding the numbers up to the first word that does not parse. Callers check
// the record's size before they index it.
std::vector<std::vector<double>> Records(const std::string &text)
{
  std::vector<std::vector<double>> records;
  for (const std::string &line : Lines(text)) {
    std::istringstream in(line);
    std::vector<double> record;
    for (double value; in >> value;) record.push_back(value);
    records.push_back(record);
  }
  return records;
}

// Nearest crossing of the ray with the triangle from either side at a
// parameter above -1e-6 (Moller-Trumbore), or a negative number.
double RayTriangle(const R3Point &o, const R3Vector &u, const R3Point &a, const R3Point &b, const R3Point &c)
{
  R3Vector e1 = b - a, e2 = c - a, p = u.Cross(e2);
  double det = e1.Dot(p);
  // The determinant vanishes when the ray runs parallel to the triangle's plane or the triangle
  // has no area. Its sign depends on the side the ray comes from, so testing the magnitude accepts
  // both sides.
  if (std::fabs(det) < 1e-14) return -1;
  R3Vector s = o - a;
  double beta = s.Dot(p) / det;
  R3Vector q = s.Cross(e1);
  double gamma = u.Dot(q) / det;
  // Without some slack, a ray through an edge shared by two triangles could miss both of them by
  // rounding.
  const double slack = 1e-7;
  if (beta < -slack || gamma < -slack || beta + gamma > 1 + slack) return -1;
  double t = e2.Dot(q) / det;
  // A face lying on its hull gives a parameter near 0 that rounding may push below it. Taking the
  // magnitude turns -5e-7 into 5e-7, which the caller's t >= 0 test accepts, while a miss stays at
  // -1.
  return t >= -1e-6 ? std::fabs(t) : -1;
}

// Convexity of every measured segment computed afresh: depths along the
// face normals to the nearest hull triangle in either orientation.
std::vector<std::pair<int, double>> ReferenceConvexities(const std::string &mesh_path, const std::string &seg_path,
                                                         const std::string &hull_dir)
{
  std::vector<std::pair<int, double>> values;
  ConsoleReports printed;
  std::unique_ptr<R3Mesh> mesh = LoadSegmentedMesh(mesh_path.c_str(), seg_path.c_str(), printed);
  std::unique_ptr<SegmentLabels> segmentation = BuildSegmentation(*mesh, printed);
  std::istringstream area_volumes(ReadFile(hull_dir + "/AreaVol.txt"));
  const double radius = mesh->MeanCentroidDistance();
  for (int k = 0; k < segmentation->NSegments(); k++) {
    const int nfaces = segmentation->segmentFaceCount[k];
    const double segment_area = segmentation->segmentArea[k];
    int index;
    double area, volume;
    // The record is read before the segment can be skipped; otherwise every later segment would
    // get the numbers of an earlier one.
    area_volumes >> index >> area >> volume;
    // Leaves out segments with fewer than 3 faces or under 0.0001 of the total area, and those
    // whose hull has no positive area or volume. The test compares record by record, so this
    // choice has to match the program's.
    if (nfaces < 3 || segment_area / segmentation->area < 0.0001 || area <= 0 || volume <= 0) continue;
    std::unique_ptr<R3Mesh> hull = LoadMesh((hull_dir + "/" + std::to_string(k) + ".off").c_str(), printed);
    double sum = 0;
    for (int f = 0; f < nfaces; f++) {
      // segmentFaces lists the faces of all segments one after another; segmentStart[k] is where
      // those of segment k begin.
      const R3MeshFace *face = mesh->faces[segmentation->segmentFaces[segmentation->segmentStart[k] + f]];
      const R3Point &p0 = face->vertex[0]->position, &p1 = face->vertex[1]->position, &p2 = face->vertex[2]->position;
      R3Vector normal = (p1 - p0).Cross(p2 - p0);
      // The area needs the length of the cross product, so it is taken before Normalize makes that
      // length 1.
      double face_area = 0.5 * normal.Length();
      normal.Normalize();
      R3Point centroid((p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3, (p0.z + p1.z + p2.z) / 3);
      double depth = 1e300;
      for (int h = 0; h < hull->faces.NEntries(); h++) {
        const R3MeshFace *triangle = hull->faces[h];
        double t = RayTriangle(centroid, normal, triangle->vertex[0]->position, triangle->vertex[1]->position,
                               triangle->vertex[2]->position);
        if (t >= 0 && t < depth) depth = t;
      }
      // A face whose ray meets no hull triangle fails the test here and is kept out of the sum, so
      // that 1e300 cannot swamp it.
      EXPECT_LT(depth, 1e300) << "segment " << k << " face " << f;
      if (depth < 1e300) sum += face_area * depth;
    }
    // The area-weighted mean depth of the segment, divided by the mesh's mean centroid distance so
    // that the model's scale cancels out.
    values.emplace_back(k, sum / (radius * segment_area));
  }
  return values;
}

}  // namespace

TEST(ConvexityStats, CubeIsConvexWithCompactnessSixInEitherOrientation)
{
  for (bool outwards : {false, true}) {
    // Each pass needs its own directory, because the copies would fail on files left by the
    // previous one.
    ScratchDir dir;
    SetUpModel(dir, "cube", {"cube_0.seg"});
    CopyHulls(dir, "cube_0", "cube_0", outwards);
    ProgramResult result = RunConvexity(dir, "cube", 1);
    // The failure tests expect status 1 as well, so success shows only in the empty error text and
    // the result file.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    // Every face lies on the hull, so convexity is 0; compactness is 6 / 1^(2/3) = 6, followed by
    // area 6 and volume 1.
    EXPECT_EQ(ReadFile(dir / "stats/cube.convexity"), "0 6 6 1\n") << outwards;
  }
}

TEST(ConvexityStats, VerboseReports)
{
  ScratchDir dir;
  SetUpModel(dir, "cube", {"cube_0.seg"});
  CopyHulls(dir, "cube_0", "cube_0");
  ProgramResult result = RunConvexity(dir, "cube", 1, true);
  EXPECT_EQ(result.status, 1);
  const std::string expected =
      "Processing convexity/compactness info \n"
      "  ConvHull info in hulls/cube_0\n"
      "   semgentation cube_0 segment 0: hullArea = 6.000000, hullVol = 1.000000\n"
      "  1 convexity info acquired for segmentation cube_0\n"
      "Read mesh from hulls/cube_0/0.off ...\n  Time = T seconds\n  # Faces = 12\n  # Edges = 18\n"
      "  # Vertices = 8\n"
      "  cube_0 segment 0: convexity = 0.000000, compactness = 6.000000\n"
      "Convexity/Compactness info dumped\n";
  // The block must appear in one piece, spelling included; BlankTimes is applied first because the
  // read time differs between runs.
  EXPECT_NE(BlankTimes(result.out).find(expected), std::string::npos) << result.out;
}

TEST(ConvexityStats, RealSegmentsAgreeWithAFreshComputationInEitherOrientation)
{
  std::vector<std::pair<int, double>> reference =
      ReferenceConvexities(DataPath("spot.off"), DataPath("spot_0.seg"), DataPath("hulls/spot_0"));
  std::vector<std::vector<double>> area_volumes = Records(ReadFile(DataPath("hulls/spot_0/AreaVol.txt")));
  // Guards against a comparison that passes because hardly any segment was measured.
  ASSERT_GT(reference.size(), 10u);

  std::vector<std::vector<double>> first;
  for (bool outwards : {false, true}) {
    ScratchDir dir;
    SetUpModel(dir, "spot", {"spot_0.seg"});
    CopyHulls(dir, "spot_0", "spot_0", outwards);
    ProgramResult result = RunConvexity(dir, "spot", 1);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    std::string text = ReadFile(dir / "stats/spot.convexity");
    std::vector<std::vector<double>> records = Records(text);
    ASSERT_EQ(records.size(), reference.size());
    for (size_t r = 0; r < records.size(); r++) {
      // Skipped segments have a row in AreaVol.txt but no record, so row r of the results belongs
      // to segment k, not to segment r.
      const int k = reference[r].first;
      const double expected = reference[r].second, area = area_volumes[k][1], volume = area_volumes[k][2];
      ASSERT_EQ(records[r].size(), 4u);
      // The absolute 1e-6 keeps the tolerance from shrinking to nothing for nearly convex
      // segments.
      EXPECT_NEAR(records[r][0], expected, 1e-5 * expected + 1e-6) << k;
      EXPECT_GE(records[r][0], 0);
      // Area over volume^(2/3) is free of scale: a cube of side 2 gives 24 / 8^(2/3) = 6, just
      // like the unit cube.
      EXPECT_NEAR(records[r][1], area / std::pow(volume, 2.0 / 3), 1e-5 * records[r][1]);
      EXPECT_NEAR(records[r][2], area, 1e-5 * area);
      EXPECT_NEAR(records[r][3], volume, 1e-5 * volume);
    }
    // Outward triangles give the same numbers, to rounding.
    if (outwards) {
      ASSERT_EQ(records.size(), first.size());
      for (size_t r = 0; r < records.size(); r++)
        for (size_t i = 0; i < 4; i++) EXPECT_NEAR(records[r][i], first[r][i], 1e-12 + 1e-6 * first[r][i]);
    }
    // The stored orientation runs first, so the outward pass finds its records here.
    first = records;
  }
}

TEST(ConvexityStats, UnusableHullsAreSkippedAndFacesThatMissTheHullAreCounted)
{
  ScratchDir dir;
  SetUpModel(dir, "cube", {"cube_0.seg"});
  fs::create_directories(dir / "segs");
  // Two segments: faces 0-1 (trivial, 2 faces) and the rest; a -1 record.
  WriteFile(dir / "segs/cube_0.seg", SegFile({5, 5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));
  fs::create_directories(dir / "hulls/cube_0");
  // Segment 0 drops out for its 2 faces, segment 1 for a negative area, a zero volume or a zero
  // area in turn. No hull mesh exists yet, so the empty error text also shows that skipped
  // segments do not have theirs read.
  const struct {
    std::string records, out, err;
  } cases[] = {
      {"0 6 1\n1 -1 -1\n", "", ""},
      {"0 6 1\n1 6 0\n", "", ""},
      {"0 -1 -1\n1 0 1\n", "", ""},
  };
  for (const auto &c : cases) {
    WriteFile(dir / "hulls/cube_0/AreaVol.txt", c.records);
    ProgramResult result = RunConvexity(dir, "cube", 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(ReadFile(dir / "stats/cube.convexity"), c.out) << c.records;
  }

  // A hull far away from the segment: no ray meets it.
  WriteFile(dir / "hulls/cube_0/AreaVol.txt", "0 6 1\n1 1.5 0.125\n");
  // A small tetrahedron near (10, 10, 10). Its true volume is not 0.125, so the record expected
  // below also shows that area and volume come from AreaVol.txt.
  WriteFile(dir / "hulls/cube_0/1.off",
            "OFF\n4 4 0\n10 10 10\n10.5 10 10\n10 10.5 10\n10 10 10.5\n3 0 1 2\n3 0 3 1\n3 1 3 2\n3 0 2 3\n");
  ProgramResult result = RunConvexity(dir, "cube", 1);
  // Of the cube's 12 faces, 2 belong to the trivial segment, which leaves 10. With all depths 0
  // the convexity is 0, and compactness is 1.5 / 0.125^(2/3) = 1.5 / 0.25 = 6.
  EXPECT_EQ(result.err, "  10 faces of segment 1 of segmentation cube_0 meet no hull triangle: their depth counts as 0\n");
  EXPECT_EQ(ReadFile(dir / "stats/cube.convexity"), "0 6 1.5 0.125\n");
}

TEST(ConvexityStats, FailuresLeaveNoResultFile)
{
  const struct {
    std::string what;
    std::string area_vol_1;  // empty: no AreaVol.txt for segmentation 1
    bool hull_0;
    std::string err;
  } cases[] = {
      {"no AreaVol.txt", "", true, "  Cannot locate hull's area & volume info!\n"},
      {"a gap in the records", "0 6 1\n2 6 1\n", true, "  Mismatch of the segment's info!\n"},
      {"too few records", "0 6 1\n", true, "  Mismatch of the segment's info!\n"},
      {"an unreadable area", "0 6 1\n1 six 1\n", true, "  Mismatch of the segment's info!\n"},
      {"no hull file", "0 6 1\n1 6 1\n", false,
       "Unable to open file hulls/cube_1/0.off\n  Cannot read hull fromhulls/cube_1/0.off\n"},
  };
  for (const auto &c : cases) {
    ScratchDir dir;
    // Segmentation 0 is fine, 1 has the fault: nothing may be written.
    SetUpModel(dir, "cube", {"cube_0.seg", "cube_0.seg"});
    // Replaces the copied file with two segments of 6 faces each. Neither is trivial, so both need
    // a record and a hull.
    WriteFile(dir / "segs/cube_1.seg", SegFile({3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4}));
    CopyHulls(dir, "cube_0", "cube_0");
    fs::create_directories(dir / "hulls/cube_1");
    if (!c.area_vol_1.empty()) WriteFile(dir / "hulls/cube_1/AreaVol.txt", c.area_vol_1);
    // The unit cube's hull stands in for both segments, since these cases depend on whether the
    // file can be read, not on its shape.
    if (c.hull_0) WriteFile(dir / "hulls/cube_1/0.off", ReadFile(DataPath("hulls/cube_0/0.off")));
    WriteFile(dir / "hulls/cube_1/1.off", ReadFile(DataPath("hulls/cube_0/0.off")));
    ProgramResult result = RunConvexity(dir, "cube", 2);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err) << c.what;
    EXPECT_FALSE(FileExists(dir / "stats/cube.convexity")) << c.what;
  }

  // The result file cannot be opened.
  ScratchDir dir;
  SetUpModel(dir, "cube", {"cube_0.seg"});
  CopyHulls(dir, "cube_0", "cube_0");
  // A directory bearing the result file's name makes opening it for writing fail.
  fs::create_directories(dir / "stats/cube.convexity");
  ProgramResult result = RunConvexity(dir, "cube", 1);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Cannot dump convexity/compactness info\n");
  EXPECT_TRUE(fs::is_directory(dir / "stats/cube.convexity"));
}

TEST(ConvexityStats, RayCastKeepsTheClosestHitAndTheEarlierOfEqualOnes)
{
  // Three parallel squares' worth of triangles facing -z, at z = 2, 1, 1.
  std::vector<R3TriangleVertex> v = {
      R3TriangleVertex(R3Point(-1, -1, 2)), R3TriangleVertex(R3Point(-1, 1, 2)), R3TriangleVertex(R3Point(1, 0, 2)),
      R3TriangleVertex(R3Point(-1, -1, 1)), R3TriangleVertex(R3Point(-1, 1, 1)), R3TriangleVertex(R3Point(1, 0, 1)),
      R3TriangleVertex(R3Point(-1, -1, 3e6)), R3TriangleVertex(R3Point(-1, 1, 3e6)),
      R3TriangleVertex(R3Point(1, 0, 3e6))};
  // first and second share their vertices, so their distances are exactly equal and only their
  // place in the list can decide between them.
  R3Triangle far_away(&v[0], &v[1], &v[2]), first(&v[3], &v[4], &v[5]), second(&v[3], &v[4], &v[5]),
      beyond(&v[6], &v[7], &v[8]);
  // The rest relies on this vertex order giving a normal towards -z, against the upward ray.
  ASSERT_LT(first.plane.c, 0);
  const R3DirectedLine up(R3Point(0, 0, 0), R3Vector(0, 0, 1));
  const R3Shape *shape = nullptr;
  R3Point point;
  R3Vector normal;
  double t = 0;
  // The farther triangle is listed first, so keeping simply the first hit would return z = 2
  // instead of 1.
  ASSERT_TRUE(CastRayClosest(up, {&far_away, &first, &second}, &shape, &point, &normal, &t));
  EXPECT_EQ(shape, &first);
  EXPECT_DOUBLE_EQ(t, 1);
  EXPECT_DOUBLE_EQ(point.z, 1);
  EXPECT_DOUBLE_EQ(normal.z, -1);
  // Hits at 1e6 or farther do not count; nor do triangles seen from behind.
  EXPECT_FALSE(CastRayClosest(up, {&beyond}));
  // This ray passes through both triangles, at distances 3 and 4, so only their facing can rule
  // them out.
  const R3DirectedLine down(R3Point(0, 0, 5), R3Vector(0, 0, -1));
  EXPECT_FALSE(CastRayClosest(down, {&far_away, &first}));
}
