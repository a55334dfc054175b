// The statistics that follow the cuts: cut lengths, dihedral angles and
// curvature on and off the cuts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include <mora/TextScan.h>

#include "ConsoleReports.h"
#include "StatsCommon.h"
#include "StatsFixtures.h"

using namespace mora;

namespace {

// The verbose lines of the length statistic (those that begin with two blanks
// and are not the mesh reports), and the dead-loop reports.
std::string LengthReport(const std::string &out)
{
  std::string report;
  bool inside = false;
  for (const std::string &line : Lines(out)) {
    if (line == "Processing length info ") inside = true;
    if (line == "Cut length info dumped") inside = false;
    if (inside) report += line + "\n";
  }
  return report;
}

// How often every line occurs.
std::map<std::string, int> Tally(const std::string &text)
{
  std::map<std::string, int> tally;
  for (const std::string &line : Lines(text)) tally[line]++;
  return tally;
}

// Cells (i, j) of an 8 x 6 torus, by segment: ids[i * 6 + j] for both faces.
std::vector<int> TorusSegments(const std::vector<int> &cells)
{
  std::vector<int> ids;
  for (int id : cells) ids.insert(ids.end(), {id, id});
  return ids;
}

// A unit cube of 12 triangles, outward, or inside out.
std::string CubeOff(bool inside_out)
{
  const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                            {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
  std::string text = "OFF\n8 12 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n";
  for (const auto &face : faces) {
    int a = face[0], b = inside_out ? face[2] : face[1], c = inside_out ? face[1] : face[2];
    text += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
  }
  return text;
}

}  // namespace

TEST(CutStats, TwoSegmentsTracedFromBothSidesAndATrivialOne)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  // The equator splits 0 from 1; then face 0 alone is trivial.
  WriteSegmentations(dir, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}, {7, 3, 3, 3, 3, 3, 3, 3}});
  std::string curvature;
  for (int v = 0; v < 6; v++) curvature += std::to_string(v) + ".25 -1 2e-7 1e+07 0 " + std::to_string(v) + "\n";
  WriteFile(dir / "curv.txt", curvature);
  ProgramResult result = RunStats(dir, "oct.off", "oct", 2, {"-length", "-angle", "-curv", "curv.txt", "-v"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(LengthReport(result.out),
            "Processing length info \n"
            "  Seek for cuts in segmenation 0\n"
            "  seeking for cuts in segment 0\n"
            "  seeking for cuts in segment 1\n"
            "  Before delete repeated cuts, 2 cuts are found from 2 segments:\n"
            "    Cut   0: HeadId =     0, Length = 5.65685, nEdges = 4\n"
            "    Cut   1: HeadId =     0, Length = 5.65685, nEdges = 4\n"
            "  After delete repeated cuts, 1 unique cuts are found from 2 segments:\n"
            "    Cut   0: HeadId =     0, Length = 5.65685, nEdges = 4\n"
            "  Seek for cuts in segmenation 1\n"
            "  seeking for cuts in segment 7\n"
            "  seeking for cuts in segment 3\n"
            "  Before delete repeated cuts, 2 cuts are found from 2 segments:\n"
            "    Cut   0: HeadId =     0, Length = 4.24264, nEdges = 3\n"
            "    Cut   1: HeadId =     0, Length = 4.24264, nEdges = 3\n"
            "  After delete repeated cuts, 0 unique cuts are found from 2 segments:\n");
  // The equator is 4 sqrt 2 long; every face centroid lies 1 / sqrt 3 from
  // the centre.
  EXPECT_EQ(ReadFile(dir / "stats/oct.length"), "9.79796\n");
  EXPECT_EQ(ReadFile(dir / "stats/oct.lengthRatio"), "1\n");
  // Every edge of the octahedron bends outwards by pi - acos(-1/3).
  std::string four, sixteen;
  for (int k = 0; k < 4; k++) four += "4.37255\n";
  for (int k = 0; k < 20; k++) sixteen += "4.37255\n";
  EXPECT_EQ(ReadFile(dir / "stats/oct.angleOnCut"), four);
  EXPECT_EQ(ReadFile(dir / "stats/oct.angleNotOnCut"), sixteen);
  // The equator's vertices are 0-3; with the trivial face nothing is on a cut.
  EXPECT_EQ(ReadFile(dir / "stats/oct.curvOnCut"),
            "0.25 -1 2e-07 1e+07 0 0 \n1.25 -1 2e-07 1e+07 0 1 \n2.25 -1 2e-07 1e+07 0 2 \n"
            "3.25 -1 2e-07 1e+07 0 3 \n");
  EXPECT_EQ(ReadFile(dir / "stats/oct.curvNotOnCut"),
            "4.25 -1 2e-07 1e+07 0 4 \n5.25 -1 2e-07 1e+07 0 5 \n0.25 -1 2e-07 1e+07 0 0 \n"
            "1.25 -1 2e-07 1e+07 0 1 \n2.25 -1 2e-07 1e+07 0 2 \n3.25 -1 2e-07 1e+07 0 3 \n"
            "4.25 -1 2e-07 1e+07 0 4 \n5.25 -1 2e-07 1e+07 0 5 \n");
  const std::string reports[] = {"Processing dihedral angle info \n", "dehedral angle on cut info dumped\n",
                                 "dehedral angle not on cut info dumped\n", "Processing curvature info \n",
                                 "  Reading curvature info from curv.txt\n", "curvature on cut info dumped\n",
                                 "curvature not on cut info dumped\n", "Cut length info dumped\n",
                                 "Cut length ratio dumped\n"};
  size_t at = 0;
  for (const std::string &report : reports) {
    size_t found = result.out.find(report, at);
    ASSERT_NE(found, std::string::npos) << report;
    at = found + report.size();
  }
}

TEST(CutStats, ABandBetweenTwoSegmentsHasTwoLoops)
{
  ScratchDir dir;
  WriteFile(dir / "torus.off", TorusOff(8, 6));
  // Rows 0-1, 2-3 and 4-5 of the minor circle: three loops, each between
  // exactly two segments; the band 2-3 is bounded by two of them.
  std::vector<int> cells;
  for (int i = 0; i < 8; i++)
    for (int j = 0; j < 6; j++) cells.push_back(j / 2);
  WriteSegmentations(dir, "t", {TorusSegments(cells)});
  ProgramResult result = RunStats(dir, "torus.off", "t", 1, {"-length", "-v"});
  EXPECT_EQ(result.status, 1);
  std::string report = LengthReport(result.out);
  EXPECT_NE(report.find("  Before delete repeated cuts, 6 cuts are found from 3 segments:\n"), std::string::npos);
  std::string after = report.substr(report.find("  After"));
  // The loop at the outer equator is 8 chords of radius 3, the other two of
  // radius 1.5; the band's two loops are traced from its side and from its
  // neighbours'.
  std::vector<std::string> lines = Lines(after);
  ASSERT_EQ(lines.size(), 4u) << after;
  EXPECT_EQ(lines[0], "  After delete repeated cuts, 3 unique cuts are found from 3 segments:");
  EXPECT_NE(lines[1].find("HeadId =     0, Length = 18.36880, nEdges = 8"), std::string::npos);
  EXPECT_NE(lines[2].find("Length = 9.18440, nEdges = 8"), std::string::npos);
  EXPECT_NE(lines[3].find("Length = 9.18440, nEdges = 8"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "stats/t.lengthRatio"), "1.5\n0.75\n0.75\n");
  EXPECT_EQ(Lines(ReadFile(dir / "stats/t.length")).size(), 3u);
}

TEST(CutStats, ADeadLoopEndsTheTracingOfItsSegment)
{
  ScratchDir dir;
  WriteFile(dir / "torus.off", TorusOff(8, 6));
  // Cells (1, 2) and (2, 1) of segment 1 touch at vertex (2, 2), whose first
  // edge belongs to the lower cell. Traced from (1, 2)'s lowest edge, the
  // trace turns into the lower cell at that vertex and circles it for good,
  // from both sides. Cells (5, 4) and (6, 4), segment 2, are traced only from
  // their own side, since the other segment's tracing ended at its dead loop.
  std::vector<int> cells(48, 0);
  cells[1 * 6 + 2] = cells[2 * 6 + 1] = 1;
  cells[5 * 6 + 4] = cells[6 * 6 + 4] = 2;
  WriteSegmentations(dir, "t", {TorusSegments(cells)});
  ProgramResult result = RunStats(dir, "torus.off", "t", 1, {"-length", "-v"});
  EXPECT_EQ(result.status, 1);
  std::string report = LengthReport(result.out);
  EXPECT_EQ(report.substr(0, report.find("  Before")),
            "Processing length info \n"
            "  Seek for cuts in segmenation 0\n"
            "  seeking for cuts in segment 0\n"
            "  A dead loop is found on segment 0\n"
            "  seeking for cuts in segment 1\n"
            "  A dead loop is found on segment 1\n"
            "  seeking for cuts in segment 2\n");
  // Two chords of radius 1.5, two of radius 2.5 and two unit steps.
  std::vector<std::string> after = Lines(report.substr(report.find("  After")));
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0], "  After delete repeated cuts, 1 unique cuts are found from 3 segments:");
  EXPECT_NE(after[1].find("Length = 8.12293, nEdges = 6"), std::string::npos);
  EXPECT_NE(report.find("  Before delete repeated cuts, 1 cuts are found from 3 segments:\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "stats/t.lengthRatio"), "1\n");
}

TEST(CutStats, ACutFromBorderToBorderIsTracedBothWays)
{
  ScratchDir dir;
  // A flat sheet of 2 x 3 unit squares, the middle row listed first so that
  // the lowest edge of the middle line lies in its middle: the left column
  // is segment 0, the right one segment 1.
  std::string off = "OFF\n12 12 0\n";
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 3; x++) off += std::to_string(x) + " " + std::to_string(y) + " 0\n";
  std::vector<int> ids;
  for (int y : {1, 0, 2}) {
    for (int x = 0; x < 2; x++) {
      int a = y * 3 + x, b = a + 1, c = a + 4, d = a + 3;
      off += "3 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + "\n";
      off += "3 " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
      ids.insert(ids.end(), {x, x});
    }
  }
  WriteFile(dir / "sheet.off", off);
  WriteSegmentations(dir, "s", {ids});
  WriteFile(dir / "curv.txt", "0 0 0 0 0 0\n1 1 1 1 1 1\n2 2 2 2 2 2\n3 3 3 3 3 3\n4 4 4 4 4 4\n5 5 5 5 5 5\n"
                              "6 6 6 6 6 6\n7 7 7 7 7 7\n8 8 8 8 8 8\n9 9 9 9 9 9\n10 10 10 10 10 10\n11 11 11 11 11 11\n");
  ProgramResult result = RunStats(dir, "sheet.off", "s", 1, {"-length", "-angle", "-curv", "curv.txt", "-v"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  std::string report = LengthReport(result.out);
  // Edge 1 is the middle one of the three: traced to the top border, then
  // back from its start to the bottom one, from both sides alike.
  EXPECT_NE(report.find("  Before delete repeated cuts, 2 cuts are found from 2 segments:\n"
                        "    Cut   0: HeadId =     1, Length = 3.00000, nEdges = 3\n"
                        "    Cut   1: HeadId =     1, Length = 3.00000, nEdges = 3\n"),
            std::string::npos)
      << report;
  std::vector<std::string> after = Lines(report.substr(report.find("  After")));
  ASSERT_EQ(after.size(), 2u) << report;
  EXPECT_EQ(after[1], "    Cut   0: HeadId =     1, Length = 3.00000, nEdges = 3");
  EXPECT_EQ(ReadFile(dir / "stats/s.lengthRatio"), "1\n");
  // The 10 border edges have no angle; the 13 inner ones are flat.
  EXPECT_EQ(Tally(ReadFile(dir / "stats/s.angleOnCut")), (std::map<std::string, int>{{"3.14159", 3}}));
  EXPECT_EQ(Tally(ReadFile(dir / "stats/s.angleNotOnCut")), (std::map<std::string, int>{{"3.14159", 10}}));
  EXPECT_EQ(ReadFile(dir / "stats/s.curvOnCut"), "1 1 1 1 1 1 \n4 4 4 4 4 4 \n7 7 7 7 7 7 \n10 10 10 10 10 10 \n");
  EXPECT_EQ(Lines(ReadFile(dir / "stats/s.curvNotOnCut")).size(), 8u);
}

TEST(CutStats, RidgesAndValleys)
{
  ScratchDir dir;
  // The top (faces 2, 3) and the front (4, 5) against the rest: the cut runs
  // along six cube edges.
  const std::vector<int> ids = {0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
  for (bool inside_out : {false, true}) {
    WriteFile(dir / "cube.off", CubeOff(inside_out));
    WriteSegmentations(dir, "c", {ids});
    ProgramResult result = RunStats(dir, "cube.off", "c", 1, {"-angle"});
    EXPECT_EQ(result.status, 1);
    const std::string bend = inside_out ? "1.5708" : "4.71239";
    EXPECT_EQ(Tally(ReadFile(dir / "stats/c.angleOnCut")), (std::map<std::string, int>{{bend, 6}}));
    EXPECT_EQ(Tally(ReadFile(dir / "stats/c.angleNotOnCut")),
              (std::map<std::string, int>{{bend, 6}, {"3.14159", 6}}));
  }
}

TEST(CutStats, CurvatureFileLayoutAndFailures)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  WriteSegmentations(dir, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}});
  // Six numbers per vertex in any arrangement of blanks, tabs and lines.
  std::string per_line, spread;
  for (int k = 0; k < 36; k++) {
    per_line += std::to_string(k * 0.5) + (k % 6 == 5 ? "\n" : " ");
    spread += std::to_string(k * 0.5) + (k % 4 == 3 ? "\n" : "\t ");
  }
  WriteFile(dir / "lines.txt", per_line);
  WriteFile(dir / "spread.txt", spread);
  RunStats(dir, "oct.off", "oct", 1, {"-curv", "lines.txt"});
  std::string on = ReadFile(dir / "stats/oct.curvOnCut"), off = ReadFile(dir / "stats/oct.curvNotOnCut");
  EXPECT_EQ(on.substr(0, 19), "0 0.5 1 1.5 2 2.5 \n");
  ProgramResult result = RunStats(dir, "oct.off", "oct", 1, {"-curv", "spread.txt"});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadFile(dir / "stats/oct.curvOnCut"), on);
  EXPECT_EQ(ReadFile(dir / "stats/oct.curvNotOnCut"), off);

  // Too short, or a word that is no number: no curvature file, the other
  // statistics still run.
  const struct {
    std::string file, err;
  } cases[] = {
      {"1 2 3 4 5 6\n1 2 3 4 5 6\n1 2 3 4 5\n",
       "Curvature info of vertex 2 is missing or unreadable in bad.txt (6 numbers per vertex)\n"},
      {"1 2 3 4 5 6 7 x 9\n", "Curvature info of vertex 1 is missing or unreadable in bad.txt (6 numbers per vertex)\n"},
      {"", "Curvature info of vertex 0 is missing or unreadable in bad.txt (6 numbers per vertex)\n"},
  };
  for (const auto &c : cases) {
    ScratchDir run;
    WriteFile(run / "oct.off", octahedron_off);
    WriteSegmentations(run, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}});
    WriteFile(run / "bad.txt", c.file);
    result = RunStats(run, "oct.off", "oct", 1, {"-curv", "bad.txt", "-numSegments"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_FALSE(FileExists(run / "stats/oct.curvOnCut"));
    EXPECT_FALSE(FileExists(run / "stats/oct.curvNotOnCut"));
    EXPECT_EQ(ReadFile(run / "stats/oct.nseg"), "2\t2\n");
  }
  ScratchDir run;
  WriteFile(run / "oct.off", octahedron_off);
  WriteSegmentations(run, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}});
  result = RunStats(run, "oct.off", "oct", 1, {"-curv", "none.txt", "-angle"});
  EXPECT_EQ(result.err, "Cannot read curvature info from none.txt\n");
  EXPECT_FALSE(FileExists(run / "stats/oct.curvOnCut"));
  EXPECT_TRUE(FileExists(run / "stats/oct.angleOnCut"));
}

TEST(CutStats, ACurvatureStreamWithoutEndIsReadUpToTheLimitOfInputOfUnknownSize)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  WriteSegmentations(dir, "oct", {{0, 0, 0, 0, 1, 1, 1, 1}});
  const std::string mesh = dir / "oct.off", segs = dir / "segs", stats = dir / "stats";
  ConsoleReports printed;
  SegmentationGroup group = LoadSegmentationGroup(mesh.c_str(), segs, "oct", 1, printed);
  ASSERT_EQ(group.failure, SegmentationGroup::NONE);
  const MeshGraph graph(*group.mesh, MeshGraph::EDGES);
  StatsOptions options;
  options.dirStat = stats.c_str();
  options.modelId = "oct";
  SetUnknownSizeInputLimit(1 << 20);
  // Through a pipe: numbers past the limit, and a device of endless zeros.
  const std::string pipe = dir / "curv.fifo";
  PipeFeeder feeder(pipe, "1 2 3 4 5 6\n", 1 << 20);
  for (const std::string &path : {pipe, std::string("/dev/zero")}) {
    options.curvaturePath = path.c_str();
    CurvatureRead read = BeginCurvatureRead(options);
    PendingCurvatureStats pending = BeginCurvatureStats(graph, group.segmentations, std::move(read.numbers));
    testing::internal::CaptureStderr();
    EXPECT_EQ(EndCurvatureStats(options, pending), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Curvature file " + path + " goes past 1048576 bytes of input of unknown size: reading stopped\n");
    EXPECT_FALSE(FileExists(stats + "/oct.curvOnCut"));
    EXPECT_FALSE(FileExists(stats + "/oct.curvNotOnCut"));
  }
  SetUnknownSizeInputLimit(1ll << 30);
}

namespace {

// Reads an OFF file of triangles and a segment file, and counts, without
// the library, the edges between two different non-trivial segments and
// the vertices on them.
struct IndependentCuts {
  int cutEdges = 0, cutVertices = 0;
};

IndependentCuts CountCuts(const std::string &off_path, const std::string &seg_path)
{
  std::istringstream off(ReadFile(off_path)), seg(ReadFile(seg_path));
  std::string header;
  int nvertices, nfaces, nedges;
  off >> header >> nvertices >> nfaces >> nedges;
  std::vector<std::array<double, 3>> points(nvertices);
  for (auto &p : points) off >> p[0] >> p[1] >> p[2];
  std::vector<std::array<int, 3>> faces(nfaces);
  std::vector<int> ids(nfaces);
  std::map<int, std::pair<int, double>> segments;  // id -> faces, area
  double total = 0;
  for (int f = 0; f < nfaces; f++) {
    int n;
    off >> n >> faces[f][0] >> faces[f][1] >> faces[f][2];
    seg >> ids[f];
    const auto &a = points[faces[f][0]], &b = points[faces[f][1]], &c = points[faces[f][2]];
    double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double area = 0.5 * std::sqrt(std::pow(u[1] * v[2] - u[2] * v[1], 2) + std::pow(u[2] * v[0] - u[0] * v[2], 2) +
                                  std::pow(u[0] * v[1] - u[1] * v[0], 2));
    segments[ids[f]].first++;
    segments[ids[f]].second += area;
    total += area;
  }
  auto trivial = [&](int id) { return segments[id].first < 3 || segments[id].second / total < 0.0001; };
  std::map<std::pair<int, int>, std::vector<int>> edge_faces;
  for (int f = 0; f < nfaces; f++)
    for (int k = 0; k < 3; k++) {
      int a = faces[f][k], b = faces[f][(k + 1) % 3];
      edge_faces[{std::min(a, b), std::max(a, b)}].push_back(f);
    }
  IndependentCuts counts;
  std::vector<char> on_cut(nvertices, 0);
  for (const auto &[edge, around] : edge_faces) {
    if (around.size() != 2) continue;
    int s = ids[around[0]], t = ids[around[1]];
    if (s == t || trivial(s) || trivial(t)) continue;
    counts.cutEdges++;
    on_cut[edge.first] = on_cut[edge.second] = 1;
  }
  for (char flag : on_cut) counts.cutVertices += flag;
  return counts;
}

// The numbers of the file in groups of the given sizes, each group summed.
std::vector<double> GroupSums(const std::string &text, const std::vector<int> &sizes)
{
  std::istringstream in(text);
  std::vector<double> sums;
  for (int size : sizes) {
    double sum = 0, value;
    for (int k = 0; k < size && in >> value; k++) sum += value;
    sums.push_back(sum);
  }
  double extra;
  EXPECT_FALSE(in >> extra) << "more numbers than expected";
  return sums;
}

std::vector<int> UniqueCutCounts(const std::string &out)
{
  std::vector<int> counts;
  for (const std::string &line : Lines(out)) {
    if (line.rfind("  Seek for cuts in segmenation ", 0) == 0) counts.push_back(0);
    int count;
    if (std::sscanf(line.c_str(), "  After delete repeated cuts, %d unique", &count) == 1) counts.back() = count;
  }
  return counts;
}

}  // namespace

TEST(CutStats, RealSegmentationsOfAClosedMesh)
{
  ScratchDir dir;
  WriteSegmentations(dir, "spot", {});
  for (int i = 0; i < 3; i++)
    WriteFile(dir / ("segs/spot_" + std::to_string(i) + ".seg"), ReadFile(DataPath("spot_" + std::to_string(i) + ".seg")));
  std::string curvature;
  for (int v = 0; v < 2930; v++) curvature += std::to_string(v) + " 0.5 -0.5 1 2 3\n";
  WriteFile(dir / "curv.txt", curvature);
  ProgramResult result = RunStats(dir, DataPath("spot.off"), "spot", 3,
                                  {"-area", "-numSegments", "-length", "-angle", "-curv", "curv.txt", "-v"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");

  // Segment counts as the files were made; the shares of every segmentation
  // sum to 1, the ratios and the cut-length ratios average 1.
  std::vector<std::string> nseg = Lines(ReadFile(dir / "stats/spot.nseg"));
  ASSERT_EQ(nseg.size(), 3u);
  std::vector<int> nontrivial;
  const int counts[] = {14, 29, 58};
  for (int i = 0; i < 3; i++) {
    int n, m;
    ASSERT_EQ(std::sscanf(nseg[i].c_str(), "%d\t%d", &n, &m), 2);
    EXPECT_EQ(n, counts[i]);
    EXPECT_GT(m, 1);
    nontrivial.push_back(m);
  }
  for (double sum : GroupSums(ReadFile(dir / "stats/spot.area"), nontrivial)) EXPECT_NEAR(sum, 1, 1e-4);
  std::vector<double> ratio_sums = GroupSums(ReadFile(dir / "stats/spot.areaRatio"), nontrivial);
  for (int i = 0; i < 3; i++) EXPECT_NEAR(ratio_sums[i], nontrivial[i], 1e-3);
  std::vector<int> cuts = UniqueCutCounts(result.out);
  ASSERT_EQ(cuts.size(), 3u);
  std::vector<double> cut_sums = GroupSums(ReadFile(dir / "stats/spot.lengthRatio"), cuts);
  for (int i = 0; i < 3; i++) {
    EXPECT_GT(cuts[i], 0);
    EXPECT_NEAR(cut_sums[i], cuts[i], 1e-3);
  }
  EXPECT_EQ(Lines(ReadFile(dir / "stats/spot.length")).size(), static_cast<size_t>(cuts[0] + cuts[1] + cuts[2]));

  // Every edge (8784) and vertex (2930) once per segmentation, split as an
  // independent count of the cuts says.
  int cut_edges = 0, cut_vertices = 0;
  for (int i = 0; i < 3; i++) {
    IndependentCuts expected = CountCuts(DataPath("spot.off"), DataPath("spot_" + std::to_string(i) + ".seg"));
    cut_edges += expected.cutEdges;
    cut_vertices += expected.cutVertices;
  }
  EXPECT_EQ(Lines(ReadFile(dir / "stats/spot.angleOnCut")).size(), static_cast<size_t>(cut_edges));
  EXPECT_EQ(Lines(ReadFile(dir / "stats/spot.angleNotOnCut")).size(), static_cast<size_t>(3 * 8784 - cut_edges));
  EXPECT_EQ(Lines(ReadFile(dir / "stats/spot.curvOnCut")).size(), static_cast<size_t>(cut_vertices));
  EXPECT_EQ(Lines(ReadFile(dir / "stats/spot.curvNotOnCut")).size(), static_cast<size_t>(3 * 2930 - cut_vertices));
}

TEST(CutStats, RealSegmentationOfAMeshOpenAtTheWrist)
{
  ScratchDir dir;
  WriteSegmentations(dir, "hand", {});
  WriteFile(dir / "segs/hand_0.seg", ReadFile(DataPath("hand_1.seg")));
  ProgramResult result = RunStats(dir, DataPath("hand.off"), "hand", 1, {"-length", "-angle", "-v"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  // 2411 edges, 16 of them on the border, which have no angle.
  IndependentCuts expected = CountCuts(DataPath("hand.off"), DataPath("hand_1.seg"));
  EXPECT_EQ(Lines(ReadFile(dir / "stats/hand.angleOnCut")).size(), static_cast<size_t>(expected.cutEdges));
  EXPECT_EQ(Lines(ReadFile(dir / "stats/hand.angleNotOnCut")).size(), static_cast<size_t>(2395 - expected.cutEdges));
  std::vector<int> cuts = UniqueCutCounts(result.out);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_GT(cuts[0], 0);
  EXPECT_NEAR(GroupSums(ReadFile(dir / "stats/hand.lengthRatio"), cuts)[0], cuts[0], 1e-3);
}

TEST(CutStats, IdsClampedIntoOneSegmentHaveNoCutBetweenThem)
{
  ScratchDir dir;
  WriteFile(dir / "oct.off", octahedron_off);
  // 2000000 and 3000000 both land in the segment 1048575; -1 and -2 are
  // segments of their own.
  WriteSegmentations(dir, "oct", {{2000000, 2000000, 2000000, 2000000, 3000000, 3000000, 3000000, 3000000},
                                  {-1, -1, -1, -1, -2, -2, -2, -2}});
  ProgramResult result = RunStats(dir, "oct.off", "oct", 2, {"-length", "-angle", "-numSegments", "-v"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "MORA WARNING\nSegment file segs/oct_0.seg holds ids of 1048576 and above: they are all read as 1048575\n");
  EXPECT_EQ(ReadFile(dir / "stats/oct.nseg"), "1\t1\n2\t2\n");
  EXPECT_EQ(ReadFile(dir / "stats/oct.angleOnCut"), "4.37255\n4.37255\n4.37255\n4.37255\n");
  EXPECT_EQ(ReadFile(dir / "stats/oct.lengthRatio"), "1\n");
  std::string report = LengthReport(result.out);
  EXPECT_NE(report.find("  Seek for cuts in segmenation 0\n  seeking for cuts in segment 1048575\n"
                        "  Seek for cuts in segmenation 1\n  seeking for cuts in segment -1\n"
                        "  seeking for cuts in segment -2\n  Before delete repeated cuts, 2 cuts"),
            std::string::npos)
      << report;
}

namespace {

// A flat sheet of 4 x 3 cells with the column widths 1, 1, w, 1. The cells
// A (column 1, row 1) and B (column 2, row 1) are fans of four triangles
// around their centres, listed first and each starting at the side they
// share, so that side is edge 0 and heads both loops; every other cell is
// two triangles of segment 0.
std::string TwoCellsSheet(double w)
{
  const double xs[] = {-1, 0, 1, 1 + w, 2 + w};
  std::ostringstream out;
  out.precision(17);
  std::vector<std::array<double, 2>> points;
  for (int y = 0; y < 4; y++)
    for (double x : xs) points.push_back({x, y - 1.0});
  auto corner = [](int column, int row) { return row * 5 + column; };
  std::vector<std::array<int, 3>> faces;
  const int fans[2][2] = {{1, 1}, {2, 1}};
  for (int f = 0; f < 2; f++) {
    const int column = fans[f][0], row = fans[f][1];
    const int corners[4] = {corner(column, row), corner(column + 1, row), corner(column + 1, row + 1),
                            corner(column, row + 1)};
    const int centre = static_cast<int>(points.size());
    points.push_back({(xs[column] + xs[column + 1]) / 2, row - 0.5});
    // A starts at its right side (corner 1 to 2), B at its left (3 to 0).
    const int first = (f == 0) ? 1 : 3;
    for (int k = 0; k < 4; k++) faces.push_back({corners[(first + k) % 4], corners[(first + k + 1) % 4], centre});
  }
  for (int row = 0; row < 3; row++)
    for (int column = 0; column < 4; column++) {
      if (row == 1 && (column == 1 || column == 2)) continue;
      const int a = corner(column, row), b = corner(column + 1, row), c = corner(column + 1, row + 1),
                d = corner(column, row + 1);
      faces.push_back({a, b, c});
      faces.push_back({a, c, d});
    }
  out << "OFF\n" << points.size() << " " << faces.size() << " 0\n";
  for (const auto &p : points) out << p[0] << " " << p[1] << " 0\n";
  for (const auto &f : faces) out << "3 " << f[0] << " " << f[1] << " " << f[2] << "\n";
  return out.str();
}

}  // namespace

TEST(CutStats, LoopsOfEqualHeadAndSizeMergeOnlyWhenTheirLengthsAgreeWithin1e6)
{
  // A's loop is 4 long, B's 4 + d: the two share their head and edge count.
  const struct {
    double d;
    std::vector<std::string> ratios;
  } cases[] = {
      {2e-6, {"0.857143", "0.857143", "1.28571"}},
      {5e-7, {"0.8", "1.2"}},
  };
  for (const auto &c : cases) {
    ScratchDir dir;
    WriteFile(dir / "sheet.off", TwoCellsSheet(1 + c.d / 2));
    std::vector<int> ids(8 + 20, 0);
    for (int k = 0; k < 8; k++) ids[k] = k < 4 ? 1 : 2;
    WriteSegmentations(dir, "s", {ids});
    ProgramResult result = RunStats(dir, "sheet.off", "s", 1, {"-length", "-v"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    std::string report = LengthReport(result.out);
    EXPECT_NE(report.find("  Before delete repeated cuts, 3 cuts are found from 3 segments:\n"
                          "    Cut   0: HeadId =     0, Length = 4.00000, nEdges = 4\n"
                          "    Cut   1: HeadId =     0, Length = 4.00000, nEdges = 4\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(Lines(ReadFile(dir / "stats/s.lengthRatio")), c.ratios) << c.d;
  }
}
