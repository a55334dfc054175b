// Rand index, reported as the fraction of face pairs on which A and B
// disagree.
#include <cstdio>

#include "Measures.h"
#include "ScoreHelpers.h"

namespace {

// The face pairs inside a group of n faces, divided by F.
double PairsOver(int n, int nfaces) { return (n / static_cast<double>(nfaces)) * (n - 1) * 0.5; }

void AddSegmentPairs(const Segmentation &segmentation, int nfaces, double &sum)
{
  for (int s = 0; s < segmentation.segments.NEntries(); s++)
    sum += PairsOver(segmentation.segments.Kth(s)->faces.NEntries(), nfaces);
}

}  // namespace

RandIndex *ComputeRandIndex(const Segmentation &A, const Segmentation &B, ScoreCache *cache)
{
  ElapsedTimer timer;
  const int nfaces = A.mesh->faces.NEntries();
  double d = 0;
  // With only single-face segments on one side no pair lies together in it
  // nor in any cell; the table, of F rows or columns, is spared.
  if (A.segments.NEntries() == nfaces) {
    AddSegmentPairs(B, nfaces, d);
  } else if (B.segments.NEntries() == nfaces) {
    AddSegmentPairs(A, nfaces, d);
  } else {
    AddSegmentPairs(A, nfaces, d);
    AddSegmentPairs(B, nfaces, d);
    CacheInUse memo(cache);
    for (const ContingencyCell &cell : memo->Cells(A, B)) d -= PairsOver(cell.count, nfaces) * 2;
  }

  RandIndex *result = new RandIndex();
  // A single face has no pair to disagree on.
  result->value = nfaces > 1 ? d / ((nfaces - 1) / 2.0) : 0;

  if (print_verbose) {
    std::printf("Evaluating Rand Index ...\n");
    std::printf("  RI = %.2f \n", result->value);
    PrintTime(timer);
  }
  return result;
}
