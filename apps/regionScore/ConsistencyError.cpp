// Global and local consistency errors, by face count and by area.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Measures.h"
#include "ScoreHelpers.h"

namespace {

// 1 - part / whole, the share of a segment outside a cell; a segment without
// area has none outside. An area that is not a number stays one, so that a
// broken mesh does not read as a perfect match.
double Outside(double part, double whole) { return whole != 0 ? 1 - part / whole : 0; }

}  // namespace

ConsistencyError *ComputeConsistencyError(const Segmentation &A, const Segmentation &B, ScoreCache *cache)
{
  ElapsedTimer timer;
  ConsistencyError *result = new ConsistencyError();
  const int nfaces = A.mesh->faces.NEntries();
  const int na = A.segments.NEntries(), nb = B.segments.NEntries();

  // One segment or only single-face segments on either side: one of the two
  // local errors is 0 for every face, and so are all four results.
  if (na != 1 && nb != 1 && na != nfaces && nb != nfaces) {
    double sa = 0, sb = 0, sl = 0, ta = 0, tb = 0, tl = 0;
    CacheInUse memo(cache);
    for (const ContingencyCell &cell : memo->Cells(A, B)) {
      const Segment *a = A.segments.Kth(cell.a), *b = B.segments.Kth(cell.b);
      double y = cell.count;
      double ea = 1 - cell.count / static_cast<double>(a->faces.NEntries());
      double eb = 1 - cell.count / static_cast<double>(b->faces.NEntries());
      double fa = Outside(cell.area, a->area), fb = Outside(cell.area, b->area);
      sa += y * ea;
      sb += y * eb;
      sl += y * std::min(ea, eb);
      ta += y * fa;
      tb += y * fb;
      tl += y * std::min(fa, fb);
    }
    result->GCE = std::min(sa, sb) / nfaces;
    result->LCE = sl / nfaces;
    result->GCEa = std::min(ta, tb) / nfaces;
    result->LCEa = tl / nfaces;
  }

  if (print_verbose) {
    std::printf("Evaluation of Consistency Error ...\n");
    std::printf("  GCE  = %.2f \n", result->GCE);
    std::printf("  LCE  = %.2f \n", result->LCE);
    std::printf("  GCEa = %.2f \n", result->GCEa);
    std::printf("  LCEa = %.2f \n", result->LCEa);
    PrintTime(timer);
  }
  return result;
}
