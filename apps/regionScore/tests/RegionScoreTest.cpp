#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

const char *const kExtensions[] = {".CE", ".HD", ".RI", ".CD", ".ARI", ".VI", ".NMI", ".FMI", ".IoU", ".mIoU", ".BF"};
const std::set<std::string> kEveryFile(std::begin(kExtensions), std::end(kExtensions));

ProgramResult Score(const std::vector<std::string> &args, const std::string &cwd = "")
{
  return RunProgram(PROGRAM, args, cwd);
}

// A strip of rows x 1 rectangles of 2 x 1, each split into two faces of area
// 1, scaled; with columns = 2 a second strip stands apart, unconnected.
std::string Strip(int rows, int parts = 1, double scale = 1)
{
  std::ostringstream off;
  const int nvertices = 2 * (rows + 1), nfaces = 2 * rows;
  off << "OFF\n" << parts * nvertices << " " << parts * nfaces << " 0\n";
  for (int part = 0; part < parts; part++)
    for (int y = 0; y <= rows; y++)
      for (int x = 0; x < 2; x++) off << scale * (2 * x + 10 * part) << " " << scale * y << " 0\n";
  for (int part = 0; part < parts; part++) {
    for (int y = 0; y < rows; y++) {
      int v = part * nvertices + 2 * y;
      off << "3 " << v << " " << v + 1 << " " << v + 3 << "\n";
      off << "3 " << v << " " << v + 3 << " " << v + 2 << "\n";
    }
  }
  return off.str();
}

std::string Ids(const std::vector<int> &ids)
{
  std::string text;
  for (int id : ids) text += std::to_string(id) + "\n";
  return text;
}

// Writes the mesh and the segment files dir/m_0.seg ... and returns the
// mesh path.
std::string WriteGroup(const ScratchDir &dir, const std::string &mesh, const std::vector<std::vector<int>> &segs)
{
  WriteFile(dir / "m.off", mesh);
  for (size_t i = 0; i < segs.size(); i++) WriteFile(dir / ("m_" + std::to_string(i) + ".seg"), Ids(segs[i]));
  return dir / "m.off";
}

std::map<std::string, std::string> Results(const std::string &base)
{
  std::map<std::string, std::string> files;
  for (const char *extension : kExtensions)
    if (FileExists(base + extension)) files[extension] = ReadFile(base + extension);
  return files;
}

std::string Number(double value)
{
  std::ostringstream out;
  out << value;
  return out.str();
}

const char *const kSpotCE =
    "0.0263751\t0.0139359\t0.0321437\t0.01019\n0.0203814\t0.0179484\t0.0154765\t0.0134493\n"
    "0.0766622\t0.0288584\t0.0713548\t0.0271233\n";
const char *const kSpotHD =
    "0.195729\t0.00817847\t0.38328\n0.195729\t0.38328\t0.00817847\n0.193893\t0.00595713\t0.381828\n"
    "0.193893\t0.381828\t0.00595713\n0.0338733\t0.0342435\t0.033503\n0.0338733\t0.033503\t0.0342435\n";
const char *const kSpotRI = "0.324618\n0.314456\n0.020373\n";
const char *const kSpotCD = "0.108524\n0.0986485\n0.0119753\n";

}  // namespace

TEST(RegionScore, UsageAndArgumentErrors)
{
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{}, 0, "Usage: regionScore fnMesh dirIn dirOut modelId nSegs [options]\n", ""},
      {{"m.off", "-x"}, 1, "", "Invalid program argument: -x"},
      {{"m.off", "-"}, 1, "", "Invalid program argument: -"},
      {{"m.off", "-ce"}, 1, "", "Invalid program argument: -ce"},
      {{"m.off", "in", "out", "m", "3", "extra"}, 1, "", "Invalid program argument: extra"},
      {{"-v"}, 1, "", "Please specify the input, ref, and stat files!\n"},
      {{"m.off", "in"}, 1, "", "Please specify the input, ref, and stat files!\n"},
      {{"m.off", "in", "out"}, 5, "", "No enough files to evaluate!\n"},
      {{"m.off", "in", "out", "m"}, 5, "", "No enough files to evaluate!\n"},
      {{"m.off", "in", "out", "m", "1"}, 5, "", "No enough files to evaluate!\n"},
      {{"m.off", "in", "out", "m", "two"}, 5, "", "No enough files to evaluate!\n"},
      {{"m.off", "in", "out", "m", "99999999999999999999", "-x"}, 1, "", "Invalid program argument: -x"},
      {{"m.off", "-ari"}, 1, "", "Invalid program argument: -ari"},
      {{"m.off", "in", "out", "m", "2", "-BFtol"}, 1, "", "Invalid program argument: -BFtol"},
      {{"m.off", "-BFtol", "x"}, 1, "", "Invalid program argument: -BFtol x"},
      {{"m.off", "-BFtol", "-0.5"}, 1, "", "Invalid program argument: -BFtol -0.5"},
      {{"m.off", "-BFtol", "0.1x"}, 1, "", "Invalid program argument: -BFtol 0.1x"},
      {{"m.off", "-BFtol", "inf"}, 1, "", "Invalid program argument: -BFtol inf"},
  };
  for (const auto &c : cases) {
    ProgramResult result = Score(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.size();
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST(RegionScore, SpotGroupWritesEveryPairInPairOrder)
{
  ScratchDir out;
  ProgramResult result = Score({DataPath("spot.off"), MORA_TEST_DATA, out.path(), "spot", "3"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  std::map<std::string, std::string> expected = {
      {".CE", kSpotCE}, {".HD", kSpotHD}, {".RI", kSpotRI}, {".CD", kSpotCD}};
  EXPECT_EQ(Results(out / "spot"), expected);

  // Only the first two files: one record each.
  ScratchDir two;
  EXPECT_EQ(Score({DataPath("spot.off"), MORA_TEST_DATA, two.path(), "spot", "2", "-RI", "-CD"}).status, 0);
  EXPECT_EQ(Results(two / "spot"), (std::map<std::string, std::string>{{".RI", "0.324618\n"}, {".CD", "0.108524\n"}}));
}

TEST(RegionScore, OptionsSelectTheMeasuresAnywhereOnTheLine)
{
  ScratchDir dir;
  std::string mesh = WriteGroup(dir, Strip(2), {{0, 0, 1, 1}, {0, 0, 0, 1}});
  const struct {
    std::vector<std::string> args;
    std::set<std::string> files;
  } cases[] = {
      // With no measure named, the four of the first release; -all runs
      // every measure, and a single measure after it cancels it.
      {{mesh, dir.path(), "OUT", "m", "2"}, {".CE", ".HD", ".RI", ".CD"}},
      {{mesh, dir.path(), "OUT", "m", "2", "-BFtol", "0.5"}, {".CE", ".HD", ".RI", ".CD"}},
      {{"-CE", mesh, dir.path(), "OUT", "m", "2", "-all"}, kEveryFile},
      {{"-all", mesh, dir.path(), "OUT", "m", "2"}, kEveryFile},
      {{mesh, "-all", dir.path(), "OUT", "-CE", "m", "2"}, {".CE"}},
      {{mesh, dir.path(), "-RI", "OUT", "m", "-CE", "2"}, {".CE", ".RI"}},
      {{mesh, dir.path(), "OUT", "m", "2", "-HD", "-CD"}, {".HD", ".CD"}},
      {{mesh, dir.path(), "OUT", "m", "2", "-semantic", "-ARI"}, {".mIoU", ".ARI"}},
      {{mesh, "-BFtol", "0", dir.path(), "-IoU", "OUT", "m", "2", "-BF", "-VI", "-NMI", "-FMI"},
       {".IoU", ".BF", ".VI", ".NMI", ".FMI"}},
  };
  for (const auto &c : cases) {
    ScratchDir out;
    std::vector<std::string> args = c.args;
    for (std::string &arg : args)
      if (arg == "OUT") arg = out.path();
    ProgramResult result = Score(args);
    EXPECT_EQ(result.status, 0);
    std::set<std::string> files;
    for (const auto &file : Results(out / "m")) files.insert(file.first);
    EXPECT_EQ(files, c.files);
  }
}

TEST(RegionScore, WorkedExamplesOfFourUnitFaces)
{
  // A = {0,1 | 2,3} against B = {0,1,2 | 3}, against one segment, and
  // against itself.
  ScratchDir dir;
  std::string mesh = WriteGroup(dir, Strip(2), {{0, 0, 1, 1}, {0, 0, 0, 1}, {4, 4, 4, 4}, {1, 1, 0, 0}});
  ProgramResult result = Score({mesh, dir.path(), dir.path(), "m", "4"});
  EXPECT_EQ(result.status, 0);
  // The one-segment file has no cut: its cut discrepancy with a segmented
  // one is 0 and says nothing, so each such pair warns.
  auto no_cut = [&](int a, int b) {
    const std::string first = dir / ("m_" + std::to_string(a) + ".seg"), second = dir / ("m_" + std::to_string(b) + ".seg");
    return "MORA WARNING\nCut discrepancy of " + first + " and " + second + ": " + (dir / "m_2.seg") +
           " has no cut (no edge lies between two of its segments), so the score is 0\n";
  };
  EXPECT_EQ(result.err, no_cut(0, 2) + no_cut(1, 2) + no_cut(2, 3));
  // Pairs: 01 02 03 12 13 23. The cut distance of 01: the cut vertices 2, 5
  // and 2, 3 lie at 0 and 1 from the other cut; the mean 0.5 divided by the
  // mean centroid distance (sqrt 5 + sqrt 2) / 6.
  std::map<std::string, std::string> expected = {
      {".CE", "0.25\t0.125\t0.25\t0.125\n0\t0\t0\t0\n0\t0\t0\t0\n0\t0\t0\t0\n"
              "0.25\t0.125\t0.25\t0.125\n0\t0\t0\t0\n"},
      {".HD", "0.25\t0.25\t0.25\n0.25\t0.25\t0.25\n0.25\t0.5\t0\n0.25\t0\t0.5\n0\t0\t0\n0\t0\t0\n"
              "0.125\t0.25\t0\n0.125\t0\t0.25\n0.25\t0.25\t0.25\n0.25\t0.25\t0.25\n0.25\t0\t0.5\n0.25\t0.5\t0\n"},
      {".RI", "0.5\n0.666667\n0\n0.5\n0.5\n0.666667\n"},
      {".CD", Number(0.5 / ((std::sqrt(5.0) + std::sqrt(2.0)) / 6)) + "\n0\n0\n0\n" +
                  Number(0.5 / ((std::sqrt(5.0) + std::sqrt(2.0)) / 6)) + "\n0\n"},
  };
  EXPECT_EQ(Results(dir / "m"), expected);
}

TEST(RegionScore, WorkedExamplesOfTheMeasuresBeyondTheFirstFour)
{
  // Four faces of area 1 (so every _area value is its count's): S0 = {0,1 |
  // 2,3}, S1 = {0,1,2 | 3}, S2 one segment (id 4), S3 = S0 with its ids.
  // Pairs 01 02 03 12 13 23, the second of each the reference.
  ScratchDir dir;
  std::string mesh = WriteGroup(dir, Strip(2), {{0, 0, 1, 1}, {0, 0, 0, 1}, {4, 4, 4, 4}, {0, 0, 1, 1}});
  ProgramResult result = Score({mesh, dir.path(), dir.path(), "m", "4", "-ARI", "-VI", "-NMI", "-FMI", "-IoU",
                                "-semantic"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  auto line = [](const std::vector<double> &values, int repeat) {
    std::string text;
    for (int r = 0; r < repeat; r++)
      for (size_t k = 0; k < values.size(); k++) text += Number(values[k]) + (k + 1 < values.size() ? "\t" : "\n");
    return text;
  };
  const double ln2 = std::log(2.0);
  // S0 against S1: H(S0|S1) = 1/2 ln 3/2 + 1/4 ln 3, H(S1|S0) = 1/2 ln 2;
  // H(S1) = -(3/4 ln 3/4 + 1/4 ln 1/4), I = H(S1) - H(S1|S0).
  const double h01 = 0.5 * std::log(1.5) + 0.25 * std::log(3.0), h10 = 0.5 * ln2;
  const double h_s1 = -(0.75 * std::log(0.75) + 0.25 * std::log(0.25));
  const double nmi01 = (h_s1 - h10) / ((ln2 + h_s1) / 2);
  // Two segments against one: FMI 4 / sqrt(4 * 12); S1 against one:
  // 6 / sqrt(6 * 12).
  const double fmi_two_one = 4 / std::sqrt(48.0), fmi_s1_one = 6 / std::sqrt(72.0);
  std::map<std::string, std::string> expected = {
      {".ARI", line({0, 0}, 2) + line({1, 1}, 1) + line({0, 0}, 3)},
      {".VI", line({h01 + h10, h01, h10, h01 + h10, h01, h10}, 1) + line({ln2, ln2, 0, ln2, ln2, 0}, 1) +
                  line({0, 0, 0, 0, 0, 0}, 1) + line({h_s1, h_s1, 0, h_s1, h_s1, 0}, 1) +
                  line({h01 + h10, h10, h01, h01 + h10, h10, h01}, 1) + line({ln2, 0, ln2, ln2, 0, ln2}, 1)},
      {".NMI", line({nmi01, nmi01}, 1) + line({0, 0}, 1) + line({1, 1}, 1) + line({0, 0}, 1) +
                   line({nmi01, nmi01}, 1) + line({0, 0}, 1)},
      {".FMI", line({1 / std::sqrt(6.0), 1 / std::sqrt(6.0)}, 1) + line({fmi_two_one, fmi_two_one}, 1) +
                   line({1, 1}, 1) + line({fmi_s1_one, fmi_s1_one}, 1) +
                   line({1 / std::sqrt(6.0), 1 / std::sqrt(6.0)}, 1) + line({fmi_two_one, fmi_two_one}, 1)},
      // Means over the reference's segments: S1's IoU 2/3 and 1/2; one
      // segment's best is half (or 3/4) of it; S3's 2/3 and 1/2; of S3's two
      // segments against one, each 1/2, one of them matched.
      {".IoU", line({7.0 / 12, 7.0 / 12, 7.0 / 12, 7.0 / 12}, 1) + line({0.5, 0.5, 0.5, 0.5}, 1) +
                   line({1, 1, 1, 1}, 1) + line({0.75, 0.75, 0.75, 0.75}, 1) +
                   line({7.0 / 12, 7.0 / 12, 7.0 / 12, 7.0 / 12}, 1) + line({0.5, 0.5, 0.25, 0.25}, 1)},
      // Ids as classes: no face of S2 has the class of the others.
      {".mIoU", line({7.0 / 12, 7.0 / 12, 0.75, 0.75}, 1) + line({0, 0, 0, 0}, 1) + line({1, 1, 1, 1}, 1) +
                    line({0, 0, 0, 0}, 1) + line({7.0 / 12, 7.0 / 12, 0.75, 0.75}, 1) + line({0, 0, 0, 0}, 1)},
  };
  std::map<std::string, std::string> files = Results(dir / "m");
  EXPECT_EQ(files, expected);
}

TEST(RegionScore, BoundaryFOfCutsShiftedByOneRing)
{
  // A strip of 10 rows (bounding-box diagonal sqrt 104, rows 1 apart): the
  // cut between two rows is one edge of length 2, and a cut one row further
  // is 1 away along the strip's edges. S0 cuts at heights 3 and 6, S1 at 3
  // and 7, S2 at 4 and 7 (S0's cuts one ring up), S3 not at all.
  ScratchDir dir;
  auto rows = [](std::vector<int> cuts) {
    std::vector<int> ids;
    for (int y = 0; y < 10; y++) {
      int segment = 0;
      for (int cut : cuts) segment += y >= cut;
      ids.push_back(segment);
      ids.push_back(segment);
    }
    return ids;
  };
  std::string mesh = WriteGroup(dir, Strip(10), {rows({3, 6}), rows({3, 7}), rows({4, 7}), rows({})});
  const double diagonal = std::sqrt(104.0);
  const struct {
    std::string tolerance;
    std::string bf;
  } cases[] = {
      // Pairs 01 02 03 12 13 23. Below one ring: of S0's cut against S1's
      // only the edge at 3 lies on the other; S0 and S2 share nothing; a cut
      // against none scores 0, 0, 0.
      {"0.09", "0.5\t0.5\t0.5\n0\t0\t0\n0\t0\t0\n0.5\t0.5\t0.5\n0\t0\t0\n0\t0\t0\n"},
      // One ring and more: every cut edge lies within the tolerance.
      {Number(1.001 / diagonal), "1\t1\t1\n1\t1\t1\n0\t0\t0\n1\t1\t1\n0\t0\t0\n0\t0\t0\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.tolerance);
    ProgramResult result = Score({mesh, dir.path(), dir.path(), "m", "4", "-BF", "-BFtol", c.tolerance});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(dir / "m.BF"), c.bf);
  }
  // Neither has a cut: 1, 1, 1; the default tolerance is 0.01 of the
  // diagonal, less than one ring here.
  WriteGroup(dir, Strip(10), {rows({}), rows({}), rows({3, 6}), rows({4, 7})});
  ProgramResult result = Score({mesh, dir.path(), dir.path(), "m", "4", "-BF"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "m.BF"), "1\t1\t1\n0\t0\t0\n0\t0\t0\n0\t0\t0\n0\t0\t0\n0\t0\t0\n");
}

TEST(RegionScore, VerboseReportsEveryStepInOrder)
{
  ScratchDir dir;
  std::string mesh = WriteGroup(dir, Strip(2), {{0, 0, 1, 1}, {0, 0, 0, 1}});
  ProgramResult result = Score({"-v", mesh, dir.path(), dir.path(), "m", "2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  std::string loaded = "  Time = T seconds\nCreated segmentation ...\n  Time = T seconds\n  Area = 4\n"
                       "  # Segments = 2\n";
  std::string cd = Number(0.5 / ((std::sqrt(5.0) + std::sqrt(2.0)) / 6));
  char score[64];
  std::snprintf(score, sizeof(score), "%f", 0.5 / ((std::sqrt(5.0) + std::sqrt(2.0)) / 6));
  EXPECT_EQ(BlankTimes(result.out),
            "Reading in 2 meshs from " + dir.path() + "...\n"
            "Read mesh from " + mesh + " and " + (dir / "m_0.seg") + " ...\n" + loaded +
            "    0 : 2 (50.00%) 2 (50.00%)\n    1 : 2 (50.00%) 2 (50.00%)\n"
            "Read mesh from " + mesh + " and " + (dir / "m_1.seg") + " ...\n" + loaded +
            "    0 : 3 (75.00%) 3 (75.00%)\n    1 : 1 (25.00%) 1 (25.00%)\n"
            "All meshes read in!\n  Time = T seconds\nGroup evaluation begins...\n"
            "comparing 0 with 1 in CE...\nEvaluation of Consistency Error ...\n"
            "  GCE  = 0.25 \n  LCE  = 0.12 \n  GCEa = 0.25 \n  LCEa = 0.12 \n  Time = T seconds\n"
            "comparing 0 with 1 in HD...\nEvaluation of Hamming Distance ...\n"
            "  HammingDistance  = 0.25 \n  MissingRate  = 0.25 \n  FalseAlarmRate = 0.25 \n  Time = T seconds\n"
            "comparing 0 with 1 in RI...\nEvaluating Rand Index ...\n  RI = 0.50 \n  Time = T seconds\n"
            "comparing 0 with 1 in CD...\n"
            "Evaluating, using the cuts of segmentation 1 and the vertices of 2 ...\n"
            "  Maximum distance of a vertex from a cut = 1.000000\n"
            "  Minimum distance of a vertex from a cut = 0.000000\n"
            "  Total distance of vertices from cuts = 4.000000\n"
            "  Average distance of a vertex from a cut = 0.666667\n"
            "Evaluating, using the cuts of segmentation 2 and the vertices of 1 ...\n"
            "  Maximum distance of a vertex from a cut = 2.000000\n"
            "  Minimum distance of a vertex from a cut = 0.000000\n"
            "  Total distance of vertices from cuts = 5.000000\n"
            "  Average distance of a vertex from a cut = 0.833333\n"
            "Evaluation of Cut Discrepancy...\n  Time = T seconds\n"
            "  Maximum distance between vertices on cuts in different meshes = 1.000000\n"
            "  Minimum distance between vertices on cuts in different meshes = 0.000000\n"
            "  The score (average distance between vertices on a cut) is " + std::string(score) + "\n"
            "All evaluations finished!\n  Time = T seconds\n"
            "CE results dumped!\nHD results dumped\nRI results dumped\nCD results dumped\n");
  EXPECT_EQ(ReadFile(dir / "m.CD"), cd + "\n");

  // Without a cut on one side the score is 0, with its own report.
  WriteFile(dir / "m_1.seg", Ids({3, 3, 3, 3}));
  result = Score({mesh, dir.path(), dir.path(), "m", "2", "-CD", "-v"});
  EXPECT_NE(result.out.find("  Minimum distance between vertices on cuts in different meshes = 340282346638528859811704183484516925440.000000\n"
                            "  Neither of the meshes has been segmented, hence the score is 0\n"
                            "All evaluations finished!\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(ReadFile(dir / "m.CD"), "0\n");

  // The measures beyond the first four report in the order of their files.
  // B's cut (the diagonal from vertex 2 to 5) meets A's (vertex 2 to 3) at
  // vertex 2; their other ends are 1 apart, beyond 0.01 of the diagonal
  // sqrt 8.
  WriteFile(dir / "m_1.seg", Ids({0, 0, 0, 1}));
  result = Score({mesh, dir.path(), dir.path(), "m", "2", "-ARI", "-VI", "-NMI", "-FMI", "-IoU", "-semantic", "-BF",
                  "-v"});
  EXPECT_EQ(result.status, 0);
  const std::string report = BlankTimes(result.out);
  EXPECT_EQ(report.substr(report.find("Group evaluation begins...\n")),
            "Group evaluation begins...\n"
            "comparing 0 with 1 in ARI...\nEvaluating Adjusted Rand Index ...\n"
            "  ARI = 0.00 \n  ARI_area = 0.00 \n  Time = T seconds\n"
            "comparing 0 with 1 in VI...\nEvaluating Variation of Information ...\n"
            "  VI = 0.82 \n  H_A_given_B = 0.48 \n  H_B_given_A = 0.35 \n"
            "  VI_area = 0.82 \n  H_A_given_B_area = 0.48 \n  H_B_given_A_area = 0.35 \n  Time = T seconds\n"
            "comparing 0 with 1 in NMI...\nEvaluating Normalized Mutual Information ...\n"
            "  NMI = 0.34 \n  NMI_area = 0.34 \n  Time = T seconds\n"
            "comparing 0 with 1 in FMI...\nEvaluating Fowlkes-Mallows Index ...\n"
            "  FMI = 0.41 \n  FMI_area = 0.41 \n  Time = T seconds\n"
            "comparing 0 with 1 in IoU...\nEvaluating Part IoU ...\n"
            "  IoU_best = 0.58 \n  IoU_best_area = 0.58 \n  IoU_matched = 0.58 \n  IoU_matched_area = 0.58 \n"
            "  Time = T seconds\n"
            "comparing 0 with 1 in semantic...\nEvaluating Semantic IoU ...\n"
            "  mIoU = 0.58 \n  mIoU_area = 0.58 \n  accuracy = 0.75 \n  accuracy_area = 0.75 \n  Time = T seconds\n"
            "comparing 0 with 1 in BF...\nEvaluating Boundary F-score ...\n"
            "  Tolerance = 0.0282843 \n  BF_precision = 0.00 \n  BF_recall = 0.00 \n  BF = 0.00 \n  Time = T seconds\n"
            "All evaluations finished!\n  Time = T seconds\n"
            "ARI results dumped\nVI results dumped\nNMI results dumped\nFMI results dumped\nIoU results dumped\n"
            "mIoU results dumped\nBF results dumped\n");
}

TEST(RegionScore, SegmentPathsFromDirectoryModelAndIndex)
{
  // Eleven files: the last is m_10.seg. The directory gets one slash whether
  // or not it ends in one; empty directories are the current one.
  ScratchDir dir;
  std::vector<std::vector<int>> segs(11, {0, 0, 1, 1});
  std::string mesh = WriteGroup(dir, Strip(2), segs);
  for (const std::string &in : {dir.path(), dir.path() + "/", std::string("")}) {
    ScratchDir out;
    std::string out_dir = in.empty() ? "" : out.path() + "/";
    ProgramResult result = Score({mesh, in, out_dir, "m", "11", "-RI"}, in.empty() ? dir.path() : "");
    EXPECT_EQ(result.status, 0) << result.err;
    std::string expected;
    for (int i = 0; i < 55; i++) expected += "0\n";
    EXPECT_EQ(ReadFile((in.empty() ? dir : out) / "m.RI"), expected);
  }
  std::remove((dir / "m_10.seg").c_str());
  ProgramResult result = Score({mesh, dir.path(), dir.path(), "m", "11", "-RI"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "Cannot read seg info from " + (dir / "m_10.seg") + "\n");
}

TEST(RegionScore, LoadingFailuresEndTheRunBeforeAnyResult)
{
  ScratchDir dir;
  std::string mesh = WriteGroup(dir, Strip(2), {{0, 0, 1, 1}, {0, 0, 1}});
  const struct {
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      // "Cannot read mesh" names the mesh, and only when the mesh failed.
      {{mesh, dir.path(), dir.path(), "m", "2"}, "",
       "Input error!\nSegment file " + (dir / "m_1.seg") + " holds 3 ids, but the mesh " + mesh + " has 4 faces\n"},
      {{mesh, dir.path(), dir.path(), "x", "2"}, "Cannot read seg info from " + (dir / "x_0.seg") + "\n", ""},
      {{dir / "none.off", dir.path(), dir.path(), "m", "2"}, "",
       "Unable to open file " + (dir / "none.off") + "\nCannot read mesh " + (dir / "none.off") + "\n"},
  };
  for (const auto &c : cases) {
    ProgramResult result = Score(c.args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(Results(dir / "m").empty());
  }
}

TEST(RegionScore, UnwritableResultFilesAreReportedEveryFileIsTriedAndTheRunFails)
{
  const std::string all_four = "Cannot dump the CE results\nCannot dump the HD results\nCannot dump the RI results\n"
                               "Cannot dump the CD results\n";
  const struct {
    const char *what;
    std::string out_dir;  // under the scratch directory
    std::string err;      // OUT written for the output directory
    std::map<std::string, std::string> results;
    std::vector<std::string> options = {};
  } cases[] = {
      {"missing output directory", "missing", all_four, {}},
      {"missing output directory, every measure", "missing",
       all_four + "Cannot dump the ARI results\nCannot dump the VI results\nCannot dump the NMI results\n"
                  "Cannot dump the FMI results\nCannot dump the IoU results\nCannot dump the mIoU results\n"
                  "Cannot dump the BF results\n",
       {}, {"-all"}},
      {"read-only output directory", "read-only", all_four, {}},
      // A file that opens but cannot take the data (a full disk) is removed,
      // not left empty; the other files are still written.
      {"result file on a full disk", "full",
       "Cannot dump the HD results\nRemoved the incomplete file OUT/m.HD\n",
       {{".CE", "0.25\t0.125\t0.25\t0.125\n"}, {".RI", "0.5\n"}, {".CD", "0.821854\n"}}},
  };
  const std::string no_user = NoUserToSwitchTo();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.out_dir == "read-only" && !no_user.empty()) continue;
    ScratchDir dir;
    std::string mesh = WriteGroup(dir, Strip(2), {{0, 0, 1, 1}, {0, 0, 0, 1}});
    std::string out_dir = dir / c.out_dir;
    ProgramResult result;
    if (c.out_dir == "read-only") {
      MakeReadOnlyDir(dir, out_dir);
      result = RunUnprivileged(PROGRAM, {mesh, dir.path(), out_dir, "m", "2", "-v"});
    } else {
      if (c.out_dir == "full") {
        ASSERT_EQ(mkdir(out_dir.c_str(), 0755), 0);
        ASSERT_EQ(symlink("/dev/full", (out_dir + "/m.HD").c_str()), 0);
      }
      std::vector<std::string> args = {mesh, dir.path(), out_dir, "m", "2", "-v"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      result = Score(args);
    }
    EXPECT_EQ(result.status, 1);
    std::string err = c.err;
    for (size_t at = err.find("OUT"); at != std::string::npos; at = err.find("OUT", at)) err.replace(at, 3, out_dir);
    EXPECT_EQ(result.err, err);
    // The verbose report says "dumped" of the files written, and of no other.
    std::string dumped;
    for (const char *name : {"CE", "HD", "RI", "CD"})
      if (c.results.count(std::string(".") + name))
        dumped += std::string(name) + (std::string(name) == "CE" ? " results dumped!\n" : " results dumped\n");
    const size_t at = result.out.find("All evaluations finished!\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(result.out.substr(result.out.find('\n', result.out.find("  Time = ", at)) + 1), dumped);
    EXPECT_EQ(Results(out_dir + "/m"), c.results);
  }
  if (!no_user.empty()) GTEST_SKIP() << "the read-only output directory was not tried: " << no_user;
}

TEST(RegionScore, RenumberedAndNonDenseFilesScoreLikeDenseOnes)
{
  // Ids 1 to k, gaps, negative ids and one id beyond the table all give the
  // same groups, so every result file must be identical.
  ScratchDir dense, sparse;
  for (int i = 0; i < 3; i++) {
    std::string name = "spot_" + std::to_string(i) + ".seg";
    std::istringstream in(ReadFile(DataPath(name)));
    std::vector<int> ids;
    for (int id; in >> id;) ids.push_back(id);
    WriteFile(dense / name, Ids(ids));
    for (int &id : ids) id = id == 3 ? 2000000 : id % 2 ? -(7 * id + 1) : 1000 + 13 * id;
    WriteFile(sparse / name, Ids(ids));
  }
  for (const ScratchDir *dir : {&dense, &sparse})
    ASSERT_EQ(Score({DataPath("spot.off"), dir->path(), dir->path(), "spot", "3"}).status, 0);
  EXPECT_EQ(Results(sparse / "spot"), Results(dense / "spot"));
  EXPECT_EQ(ReadFile(dense / "spot.CD"), kSpotCD);

  // The same groups under other ids score exactly 0 on every dissimilarity
  // and 1 on every similarity (sums of the same areas in other orders once
  // left the Hamming distance at 4e-15 and the Rand index measure at 3e-17);
  // as classes the ids share nothing.
  WriteFile(dense / "spot_1.seg", ReadFile(sparse / "spot_0.seg"));
  ASSERT_EQ(Score({DataPath("spot.off"), dense.path(), dense.path(), "spot", "2", "-all"}).status, 0);
  const std::map<std::string, std::string> equal = {
      {".CE", "0\t0\t0\t0\n"},       {".HD", "0\t0\t0\n0\t0\t0\n"},   {".RI", "0\n"},
      {".CD", "0\n"},                 {".ARI", "1\t1\n"},               {".VI", "0\t0\t0\t0\t0\t0\n"},
      {".NMI", "1\t1\n"},             {".FMI", "1\t1\n"},               {".IoU", "1\t1\t1\t1\n"},
      {".mIoU", "0\t0\t0\t0\n"},      {".BF", "1\t1\t1\n"}};
  EXPECT_EQ(Results(dense / "spot"), equal);
}

TEST(RegionScore, ScalingTheMeshKeepsTheCutDiscrepancy)
{
  ScratchDir dir, scaled;
  std::vector<std::vector<int>> segs = {{0, 0, 1, 1, 1, 2}, {0, 1, 1, 1, 2, 2}};
  std::string mesh = WriteGroup(dir, Strip(3), segs);
  std::string big = WriteGroup(scaled, Strip(3, 1, 8), segs);
  ASSERT_EQ(Score({mesh, dir.path(), dir.path(), "m", "2"}).status, 0);
  ASSERT_EQ(Score({big, scaled.path(), scaled.path(), "m", "2"}).status, 0);
  EXPECT_EQ(ReadFile(scaled / "m.CD"), ReadFile(dir / "m.CD"));
  EXPECT_NE(ReadFile(dir / "m.CD"), "0\n");
}

TEST(RegionScore, DegenerateMeshesGiveFiniteScores)
{
  ScratchDir dir;
  // One face: no pair of faces for the Rand index, nor for the
  // Fowlkes-Mallows index, 0 without a pair; the same grouping under other
  // ids, which as classes share nothing.
  std::string mesh = WriteGroup(dir, "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", {{0}, {5}});
  ASSERT_EQ(Score({mesh, dir.path(), dir.path(), "m", "2", "-all"}).status, 0);
  EXPECT_EQ(Results(dir / "m"), (std::map<std::string, std::string>{
                                    {".CE", "0\t0\t0\t0\n"}, {".HD", "0\t0\t0\n0\t0\t0\n"}, {".RI", "0\n"}, {".CD", "0\n"},
                                    {".ARI", "1\t1\n"}, {".VI", "0\t0\t0\t0\t0\t0\n"}, {".NMI", "1\t1\n"},
                                    {".FMI", "0\t0\n"}, {".IoU", "1\t1\t1\t1\n"}, {".mIoU", "0\t0\t0\t0\n"},
                                    {".BF", "1\t1\t1\n"}}));

  // Faces without area: the area-based numbers are those of equal
  // labellings (nothing has weight to disagree on; no pair to lie together,
  // so FMI_area 0), the counts still count; the cut edges have length, and
  // lie apart.
  std::string flat = "OFF\n6 4 0\n0 0 0\n1 0 0\n2 0 0\n3 0 0\n4 0 0\n5 0 0\n"
                     "3 0 1 2\n3 2 1 3\n3 2 3 4\n3 4 3 5\n";
  mesh = WriteGroup(dir, flat, {{0, 0, 1, 1}, {0, 0, 0, 1}});
  ProgramResult result = Score({mesh, dir.path(), dir.path(), "m", "2", "-all"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Results(dir / "m"), (std::map<std::string, std::string>{{".CE", "0.25\t0.125\t0\t0\n"},
                                                                    {".HD", "0\t0\t0\n0\t0\t0\n"},
                                                                    {".RI", "0.5\n"},
                                                                    {".CD", "0\n"},
                                                                    {".ARI", "0\t1\n"},
                                                                    {".VI", "0.823959\t0.477386\t0.346574\t0\t0\t0\n"},
                                                                    {".NMI", "0.343711\t1\n"},
                                                                    {".FMI", "0.408248\t0\n"},
                                                                    {".IoU", "0.583333\t1\t0.583333\t1\n"},
                                                                    {".mIoU", "0.583333\t1\t0.75\t1\n"},
                                                                    {".BF", "0\t0\t0\n"}}));
}

TEST(RegionScore, AreasThatAreNotNumbersNeverScoreAsAPerfectMatch)
{
  // One corner at nan: the faces on it, the total area and the mesh's size
  // are not numbers, so neither are the numbers measured by area, nor the
  // boundary F-score, whose cut edges meet the corner.
  ScratchDir dir;
  std::string mesh = WriteGroup(dir, "OFF\n6 4 0\n0 0 0\n2 0 0\n0 1 0\nnan 1 0\n0 2 0\n2 2 0\n"
                                     "3 0 1 3\n3 0 3 2\n3 2 3 5\n3 2 5 4\n",
                                {{0, 0, 1, 1}, {0, 0, 0, 1}});
  ASSERT_EQ(Score({mesh, dir.path(), dir.path(), "m", "2", "-all"}).status, 0);
  auto fields = [&](const char *extension) {
    std::vector<std::string> words;
    std::istringstream in(ReadFile(dir / ("m" + std::string(extension))));
    for (std::string word; in >> word;) words.push_back(word.find("nan") != std::string::npos ? "nan" : word);
    return words;
  };
  EXPECT_EQ(fields(".CE"), (std::vector<std::string>{"0.25", "0.125", "nan", "nan"}));
  EXPECT_EQ(fields(".HD"), std::vector<std::string>(6, "nan"));
  EXPECT_EQ(fields(".RI"), std::vector<std::string>{"0.5"});
  EXPECT_EQ(fields(".CD"), std::vector<std::string>{"nan"});
  EXPECT_EQ(fields(".ARI"), (std::vector<std::string>{"0", "nan"}));
  EXPECT_EQ(fields(".VI"), (std::vector<std::string>{"0.823959", "0.477386", "0.346574", "nan", "nan", "nan"}));
  EXPECT_EQ(fields(".NMI"), (std::vector<std::string>{"0.343711", "nan"}));
  EXPECT_EQ(fields(".FMI"), (std::vector<std::string>{"0.408248", "nan"}));
  EXPECT_EQ(fields(".IoU"), (std::vector<std::string>{"0.583333", "nan", "0.583333", "nan"}));
  EXPECT_EQ(fields(".mIoU"), (std::vector<std::string>{"0.583333", "nan", "0.75", "nan"}));
  EXPECT_EQ(fields(".BF"), std::vector<std::string>(3, "nan"));
}

TEST(RegionScore, CutVerticesThatTheOtherCutCannotReachAreLeftOutWithAWarning)
{
  // Distances run along edges only within a part of the mesh: a cut vertex
  // on a part that holds none of the other cut has no distance to it. Such
  // vertices are left out of the mean and counted in a warning; a file
  // without a cut against one with a cut scores 0, with its own warning.
  // The teapot has four parts (body, lid, handle, spout); teapot_0.seg cuts
  // fewer of them than teapot_1.seg.
  ScratchDir dir;
  const std::string two_strips = Strip(2, 2);
  WriteFile(dir / "zero.seg", Ids(std::vector<int>(6320, 0)));
  struct Case {
    const char *name;
    std::string mesh, first, second, cd, warning;
  } cases[] = {
      {"the teapot", DataPath("teapot.off"), DataPath("teapot_0.seg"), DataPath("teapot_1.seg"), "0.680538\n",
       ": 0 of the 107 vertices on the cut of F and 107 of the 341 on the cut of S lie on parts of the mesh that the "
       "other cut does not reach: they are left out of the mean"},
      {"the teapot in one segment", DataPath("teapot.off"), dir / "zero.seg", DataPath("teapot_1.seg"), "0\n",
       ": F has no cut (no edge lies between two of its segments), so the score is 0"},
      {"the same the other way", DataPath("teapot.off"), DataPath("teapot_1.seg"), dir / "zero.seg", "0\n",
       ": S has no cut (no edge lies between two of its segments), so the score is 0"},
      {"one strip cut alike, the other by one only", "strips", Ids({0, 0, 1, 1, 2, 2, 2, 2}),
       Ids({0, 0, 1, 1, 2, 2, 3, 3}), "0\n",
       ": 0 of the 2 vertices on the cut of F and 2 of the 4 on the cut of S lie on parts of the mesh that the other "
       "cut does not reach: they are left out of the mean"},
      {"each strip cut by one only", "strips", Ids({0, 0, 1, 1, 2, 2, 2, 2}), Ids({0, 0, 0, 0, 2, 2, 3, 3}), "0\n",
       ": no vertex on either cut is reached from the other cut (they lie on parts of the mesh that do not meet), so "
       "the score is 0"},
      // Vertices 2, 3 and 0, 3 on the first strip, 1 apart but for vertex 3,
      // and the same cut on the second: 2 / 8 over the mean centroid
      // distance from (6, 1) of the centroids (4/3, 1/3), (2/3, 2/3), (4/3,
      // 4/3), (2/3, 5/3) and their mirror images.
      {"both cut on both strips", "strips", Ids({0, 0, 1, 1, 2, 2, 3, 3}), Ids({0, 1, 1, 1, 2, 2, 3, 3}),
       Number(0.25 / ((std::sqrt(200.0) + std::sqrt(257.0) + std::sqrt(197.0) + std::sqrt(260.0)) / 12)) + "\n", ""},
  };
  for (const Case &c : cases) {
    ScratchDir run;
    std::string mesh = c.mesh;
    if (mesh == "strips") {
      mesh = run / "m.off";
      WriteFile(mesh, two_strips);
      WriteFile(run / "m_0.seg", c.first);
      WriteFile(run / "m_1.seg", c.second);
    } else {
      WriteFile(run / "m_0.seg", ReadFile(c.first));
      WriteFile(run / "m_1.seg", ReadFile(c.second));
    }
    ProgramResult result = Score({mesh, run.path(), run.path(), "m", "2", "-CD"});
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(ReadFile(run / "m.CD"), c.cd) << c.name;
    std::string warning = c.warning;
    for (auto [name, path] : {std::pair{"F", run / "m_0.seg"}, std::pair{"S", run / "m_1.seg"}})
      for (size_t at; (at = warning.find(std::string(" ") + name + " ")) != std::string::npos;)
        warning.replace(at + 1, 1, path);
    EXPECT_EQ(result.err, warning.empty() ? "" : "MORA WARNING\nCut discrepancy of " + (run / "m_0.seg") + " and " +
                                                 (run / "m_1.seg") + warning + "\n")
        << c.name;
  }
}

TEST(RegionScore, HundredThousandSegmentsOfTwoFacesNeedNoDenseTable)
{
  // Segmentation 0 pairs faces 2q and 2q+1, segmentation 1 faces 2q+1 and
  // 2q+2: every cell of the table holds one face.
  const int rows = 100000, nfaces = 2 * rows;
  ScratchDir dir;
  std::vector<int> a(nfaces), b(nfaces);
  for (int f = 0; f < nfaces; f++) {
    a[f] = f / 2;
    b[f] = (f + 1) / 2;
  }
  std::string mesh = WriteGroup(dir, Strip(rows), {a, b});
  ProgramResult result = Score({mesh, dir.path(), dir.path(), "m", "2", "-CE", "-HD", "-RI"});
  ASSERT_EQ(result.status, 0) << result.err;
  const double f = nfaces, q = rows;
  std::string ce = Number((f - 2) / (2 * f));
  EXPECT_EQ(ReadFile(dir / "m.CE"), ce + "\t" + ce + "\t" + ce + "\t" + ce + "\n");
  EXPECT_EQ(ReadFile(dir / "m.HD"), Number((2 * q - 1) / (4 * q)) + "\t" + Number((q - 1) / (2 * q)) + "\t0.5\n" +
                                        Number((2 * q - 1) / (4 * q)) + "\t0.5\t" + Number((q - 1) / (2 * q)) + "\n");
  EXPECT_EQ(ReadFile(dir / "m.RI"), Number(2 / f) + "\n");

  // The segments of segmentation 1 overlap two of 0 each by one face (1/3),
  // its two single faces one of 0 by half; the matching takes both ends
  // and all but one of the middle, a chain of 2 x 100,000 segments.
  result = Score({mesh, dir.path(), dir.path(), "m", "2", "-IoU"});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string best = Number((1 + (q - 1) / 3) / (q + 1)), matched = Number((1 + (q - 2) / 3) / (q + 1));
  EXPECT_EQ(ReadFile(dir / "m.IoU"), best + "\t" + best + "\t" + matched + "\t" + matched + "\n");
}
