// Rand index, reported as the fraction of face pairs on which A and B
// disagree.
#include <cstdio>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>

namespace mora {

namespace {

// The face pairs inside a group of n faces, divided by F.
double PairsOver(int n, int nfaces) { return (n / static_cast<double>(nfaces)) * (n - 1) * 0.5; }

void AddSegmentPairs(const SegmentLabels &segmentation, int nfaces, double &sum)
{
  for (int count : segmentation.segmentFaceCount) sum += PairsOver(count, nfaces);
}

}  // namespace

RandIndex ComputeRandIndex(const SegmentationPair &pair, std::string *report)
{
  ElapsedTimer timer;
  const int nfaces = pair.NFaces();
  double d = 0;
  // With only single-face segments on one side no pair lies together in it
  // nor in any cell; the table, of F rows or columns, is spared.
  if (pair.A.NSegments() == nfaces) {
    AddSegmentPairs(pair.B, nfaces, d);
  } else if (pair.B.NSegments() == nfaces) {
    AddSegmentPairs(pair.A, nfaces, d);
  } else {
    AddSegmentPairs(pair.A, nfaces, d);
    AddSegmentPairs(pair.B, nfaces, d);
    for (const ContingencyCell &cell : pair.Cells()) d -= PairsOver(cell.count, nfaces) * 2;
  }

  RandIndex result;
  // A single face has no pair to disagree on.
  result.value = nfaces > 1 ? d / ((nfaces - 1) / 2.0) : 0;
  // Labellings that group the faces alike disagree on no pair: exactly 0,
  // where the sums in different orders leave a rounding error; and no
  // rounding makes the share negative.
  const int na = pair.A.NSegments();
  if (na == pair.B.NSegments() && (na == nfaces || pair.Cells().size() == static_cast<size_t>(na))) result.value = 0;
  result.value = NotNegative(result.value);

  if (report) {
    AppendFormat(*report, "Evaluating Rand Index ...\n");
    AppendFormat(*report, "  RI = %.2f \n", result.value);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
