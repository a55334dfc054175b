// The measures of one weighted table: hand-worked tables of the degenerate
// cases, counts far beyond an int's square, and the matching of part IoU
// (and of regionRender's -compare) against every matching there is and
// against scipy's linear_sum_assignment.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <mora/MaximumWeightMatching.h>
#include <mora/Measures.h>

#include "TestSupport.h"

using namespace mora;

namespace {

// Two labellings of the same samples with their weights, A (pred) first and
// B the reference.
struct Labelled {
  std::vector<double> weight;
  SegmentLabels A, B;
  Labelled(const std::vector<int> &a, const std::vector<int> &b, std::vector<double> w = {})
      : weight(w.empty() ? std::vector<double>(a.size(), 1.0) : std::move(w)),
        A(MakeSegmentLabels(weight, a)),
        B(MakeSegmentLabels(weight, b))
  {
  }
  SegmentationPair Pair() const { return SegmentationPair(weight, A, B); }
};

std::vector<int64_t> Ids(const SegmentLabels &labels)
{
  return std::vector<int64_t>(labels.segmentId.begin(), labels.segmentId.end());
}

struct Expected {
  double rand, ari, fmi, nmi, h_a_given_b, h_b_given_a, iou_best, iou_matched, miou, accuracy;
};

void ExpectScores(const WeightedTable &table, const Labelled &l, const Expected &e)
{
  EXPECT_NEAR(RandScoreOf(table), e.rand, 1e-15);
  EXPECT_NEAR(AdjustedRandIndexOf(table), e.ari, 1e-15);
  EXPECT_NEAR(FowlkesMallowsOf(table), e.fmi, 1e-15);
  EXPECT_NEAR(NormalizedMutualInformationOf(table), e.nmi, 1e-15);
  const Entropies vi = VariationOfInformationOf(table);
  EXPECT_NEAR(vi.H_A_given_B, e.h_a_given_b, 1e-15);
  EXPECT_NEAR(vi.H_B_given_A, e.h_b_given_a, 1e-15);
  EXPECT_NEAR(vi.VI, e.h_a_given_b + e.h_b_given_a, 1e-15);
  EXPECT_NEAR(PartIoUOf(table, false), e.iou_best, 1e-15);
  EXPECT_NEAR(PartIoUOf(table, true), e.iou_matched, 1e-15);
  const SemanticScores semantic = SemanticIoUOf(table, Ids(l.A), Ids(l.B));
  EXPECT_NEAR(semantic.mIoU, e.miou, 1e-15);
  EXPECT_NEAR(semantic.accuracy, e.accuracy, 1e-15);
}

}  // namespace

TEST(PartitionMeasures, HandWorkedTablesOfTheDegenerateCases)
{
  const double ln2 = std::log(2.0), ln3 = std::log(3.0);
  // The four faces of the worked example: A = {0,1 | 2,3}, B = {0,1,2 | 3};
  // cells 2, 1, 1, rows 2, 2, columns 3, 1. Pairs of 6: 2 together in A, 3
  // in B, 1 in both; H(B) = -(3/4 ln 3/4 + 1/4 ln 1/4).
  const double h_b = -(0.75 * std::log(0.75) + 0.25 * std::log(0.25)), h_b_given_a = 0.5 * ln2;
  const struct {
    const char *name;
    std::vector<int> a, b;
    Expected expected;
  } cases[] = {
      {"worked example",
       {0, 0, 1, 1},
       {0, 0, 0, 1},
       // Rand 3 of 6; ARI (1 - 2 * 3 / 6) / (5 / 2 - 1) = 0; FMI 1 / sqrt(2 * 3);
       // IoU of B's segments 2/3 and 1/2, best and matched; ids 0: 2/3, 1: 1/2.
       {0.5, 0, 1 / std::sqrt(6.0), (h_b - h_b_given_a) / ((ln2 + h_b) / 2), 0.5 * std::log(1.5) + 0.25 * ln3,
        h_b_given_a, 7.0 / 12, 7.0 / 12, 7.0 / 12, 0.75}},
      // One segment each: every measure says equal, as the usual library
      // does; the ids differ, so no face has its class.
      {"one segment each", {0, 0, 0, 0}, {5, 5, 5, 5}, {1, 1, 1, 1, 0, 0, 1, 1, 0, 0}},
      // Every face alone in both: equal too, but that no pair lies together
      // in both, so FMI is 0 (0 / 0, which the usual library calls 0).
      {"every face alone in both", {0, 1, 2, 3}, {3, 2, 1, 0}, {1, 1, 0, 1, 0, 0, 1, 1, 0, 0}},
      // No pair agrees; H(B|A) = ln 4; each of B's faces overlaps A's one
      // segment by 1/4, and only one of them is matched; id 0 has 1 of 4.
      {"one segment against every face alone", {0, 0, 0, 0}, {0, 1, 2, 3},
       {0, 0, 0, 0, 0, 2 * ln2, 0.25, 0.25 / 4, 0.25 / 4, 0.25}},
      {"every face alone against one segment", {0, 1, 2, 3}, {0, 0, 0, 0},
       {0, 0, 0, 0, 2 * ln2, 0, 0.25, 0.25, 0.25 / 4, 0.25}},
      // Pairs: 6 together in A, 2 in B, 2 in both: Rand 2/6, FMI 2 / sqrt(12).
      // B's two segments overlap A's one by 1/2 each, one is matched.
      {"one segment against two", {0, 0, 0, 0}, {0, 0, 1, 1},
       {1.0 / 3, 0, 1 / std::sqrt(3.0), 0, 0, ln2, 0.5, 0.25, 0.25, 0.5}},
      // No pair at all: FMI 0, as above.
      {"one face", {7}, {9}, {1, 1, 0, 1, 0, 0, 1, 1, 0, 0}},
      {"no face", {}, {}, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Labelled l(c.a, c.b);
    const SegmentationPair pair = l.Pair();
    // Unit weights give the counts' table.
    ExpectScores(pair.Counts(), l, c.expected);
    ExpectScores(pair.Areas(), l, c.expected);
  }

  // Faces that weigh nothing: nothing disagrees, as for no face (and no
  // pair lies together: FMI 0).
  const Labelled weightless({0, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0});
  ExpectScores(weightless.Pair().Areas(), weightless, {1, 1, 0, 1, 0, 0, 1, 1, 1, 1});
  // A face's weight is its share: one face of weight 2 is two faces (the
  // pair counts as frequencies), a zero weight drops it.
  const Labelled doubled({0, 0, 1, 1}, {0, 0, 0, 1}, {1, 1, 2, 0});
  const Labelled repeated({0, 0, 1, 1}, {0, 0, 0, 0});
  EXPECT_EQ(AdjustedRandIndexOf(doubled.Pair().Areas()), AdjustedRandIndexOf(repeated.Pair().Counts()));
  EXPECT_EQ(RandScoreOf(doubled.Pair().Areas()), RandScoreOf(repeated.Pair().Counts()));
}

TEST(PartitionMeasures, TenMillionFacesInTwoSegmentsGiveTheClosedForms)
{
  // A: faces below 6e6 and the rest; B: below 3e6 and the rest. Cells
  // x = 3e6 (both first), y = 3e6 (A's first, B's second), z = 4e6.
  const int n = 10000000, a_split = 6000000, b_split = 3000000;
  std::vector<int> a(n), b(n);
  for (int f = 0; f < n; f++) {
    a[f] = f < a_split;
    b[f] = f < b_split;
  }
  const Labelled l(a, b);
  a = b = std::vector<int>();
  const SegmentationPair pair = l.Pair();
  const WeightedTable &table = pair.Counts();

  // The pair counts in exact integers (ordered pairs, as the measures count).
  using Big = __int128;
  const Big N = n, x = 3000000, y = 3000000, z = 4000000;
  const Big both = x * x + y * y + z * z - N;
  const Big rows = (x + y) * (x + y) + z * z - N, columns = x * x + (y + z) * (y + z) - N, all = N * N - N;
  const Big fp = rows - both, fn = columns - both, tn = all - rows - columns + both;
  const long double ari = 2.0L * static_cast<long double>(both * tn - fn * fp) /
                          static_cast<long double>((both + fn) * (fn + tn) + (both + fp) * (fp + tn));
  EXPECT_NEAR(AdjustedRandIndexOf(table), static_cast<double>(ari), 1e-12);
  EXPECT_NEAR(RandScoreOf(table), static_cast<double>(static_cast<long double>(both + tn) / all), 1e-12);
  EXPECT_NEAR(ComputeRandIndex(pair).value, static_cast<double>(1 - static_cast<long double>(both + tn) / all), 1e-12);
  EXPECT_NEAR(FowlkesMallowsOf(table),
              static_cast<double>(static_cast<long double>(both) /
                                  std::sqrt(static_cast<long double>(rows) * static_cast<long double>(columns))),
              1e-12);

  // Shares 0.3, 0.3, 0.4; rows 0.6, 0.4; columns 0.3, 0.7.
  const double h_a_given_b = -(0.3 * std::log(0.3 / 0.3) + 0.3 * std::log(0.3 / 0.7) + 0.4 * std::log(0.4 / 0.7));
  const double h_b_given_a = -(0.3 * std::log(0.5) + 0.3 * std::log(0.5) + 0.4 * std::log(1.0));
  const double h_a = -(0.6 * std::log(0.6) + 0.4 * std::log(0.4)), h_b = -(0.3 * std::log(0.3) + 0.7 * std::log(0.7));
  const Entropies vi = VariationOfInformationOf(table);
  EXPECT_NEAR(vi.H_A_given_B, h_a_given_b, 1e-12);
  EXPECT_NEAR(vi.H_B_given_A, h_b_given_a, 1e-12);
  EXPECT_NEAR(NormalizedMutualInformationOf(table), (h_b - h_b_given_a) / ((h_a + h_b) / 2), 1e-12);
  // B's first segment: 3e6 of A's 6e6; its second: 4e6 of 7e6 with A's
  // second segment. The best are also the matching.
  EXPECT_NEAR(PartIoUOf(table, false), (0.5 + 4.0 / 7) / 2, 1e-12);
  EXPECT_NEAR(PartIoUOf(table, true), (0.5 + 4.0 / 7) / 2, 1e-12);
}

TEST(PartitionMeasures, MatchingHasTheLargestTotalOfAnyMatching)
{
  // Small sparse tables with ties and zero weights against every one-to-one
  // matching, rows and columns free to stay unmatched.
  std::mt19937 random(7);
  for (int trial = 0; trial < 300; trial++) {
    const int nrows = 1 + random() % 6, ncolumns = 1 + random() % 6;
    std::vector<std::vector<double>> weight(nrows, std::vector<double>(ncolumns, -1));
    std::vector<MatchingEdge> edges;
    for (int r = 0; r < nrows; r++)
      for (int c = 0; c < ncolumns; c++)
        if (random() % 3) {
          const double w = (random() % 5) / 4.0;  // ties and zeros
          weight[r][c] = w;
          edges.push_back({r, c, w});
        }
    const std::vector<int> match = MaximumWeightMatching(nrows, ncolumns, edges);
    ASSERT_EQ(match.size(), static_cast<size_t>(nrows));
    double total = 0;
    std::vector<bool> used(ncolumns, false);
    for (int r = 0; r < nrows; r++) {
      if (match[r] < 0) continue;
      ASSERT_LT(match[r], ncolumns);
      ASSERT_FALSE(used[match[r]]) << "column matched twice";
      ASSERT_GE(weight[r][match[r]], 0) << "no such edge";
      used[match[r]] = true;
      total += weight[r][match[r]];
    }
    double best = 0;
    std::vector<bool> taken(ncolumns, false);
    std::function<void(int, double)> search = [&](int r, double sum) {
      if (r == nrows) {
        best = std::max(best, sum);
        return;
      }
      search(r + 1, sum);
      for (int c = 0; c < ncolumns; c++) {
        if (taken[c] || weight[r][c] < 0) continue;
        taken[c] = true;
        search(r + 1, sum + weight[r][c]);
        taken[c] = false;
      }
    };
    search(0, 0);
    EXPECT_NEAR(total, best, 1e-12) << "trial " << trial;
  }
}

TEST(PartitionMeasures, MatchingMatchesScipyOnLargerTables)
{
  // Sparse random tables of both shapes, and a band where every row meets
  // its five nearest columns (one chain of overlaps, as neighbouring
  // segments give): scipy's best assignment on the dense table, zeros where
  // there is no edge, has the same total.
  const std::string python = MORA_TEST_PYTHON;
  if (RunProgram(python, {"-c", "import scipy.optimize"}).status != 0)
    GTEST_SKIP() << python << " has no scipy (Debian's python3-scipy)";
  std::mt19937 random(27);
  std::uniform_real_distribution<double> area(0, 1);
  const struct {
    int nrows, ncolumns;
    bool band;
  } shapes[] = {{40, 60, false}, {60, 40, false}, {75, 75, false}, {300, 300, true}};
  ScratchDir scratch;
  for (const auto &shape : shapes) {
    std::vector<MatchingEdge> edges;
    std::vector<double> table(static_cast<size_t>(shape.nrows) * shape.ncolumns, 0);
    for (int r = 0; r < shape.nrows; r++)
      for (int c = 0; c < shape.ncolumns; c++)
        if (shape.band ? std::abs(r - c) <= 2 : random() % 3 == 0) {
          const double w = area(random);
          table[static_cast<size_t>(r) * shape.ncolumns + c] = w;
          edges.push_back({r, c, w});
        }
    std::ostringstream text;
    text.precision(17);
    for (int r = 0; r < shape.nrows; r++)
      for (int c = 0; c < shape.ncolumns; c++)
        text << table[static_cast<size_t>(r) * shape.ncolumns + c] << (c + 1 < shape.ncolumns ? " " : "\n");
    WriteFile(scratch / "table.txt", text.str());
    const ProgramResult scipy = RunProgram(
      python, {"-c",
               "import sys, numpy\nfrom scipy.optimize import linear_sum_assignment\n"
               "v = numpy.loadtxt(sys.argv[1], ndmin=2)\nr, c = linear_sum_assignment(v, maximize=True)\n"
               "print(repr(float(v[r, c].sum())))",
               scratch / "table.txt"});
    ASSERT_EQ(scipy.status, 0) << scipy.err;
    const std::vector<int> match = MaximumWeightMatching(shape.nrows, shape.ncolumns, edges);
    double total = 0;
    std::vector<bool> used(shape.ncolumns, false);
    for (int r = 0; r < shape.nrows; r++) {
      if (match[r] < 0) continue;
      ASSERT_FALSE(used[match[r]]) << "column matched twice";
      used[match[r]] = true;
      total += table[static_cast<size_t>(r) * shape.ncolumns + match[r]];
    }
    EXPECT_NEAR(total, std::stod(scipy.out), 1e-9) << shape.nrows << " x " << shape.ncolumns;
  }
}
