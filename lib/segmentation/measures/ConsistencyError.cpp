// Global and local consistency errors, by face count and by area.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <mora/AppendFormat.h>
#include <mora/Measures.h>

namespace mora {

namespace {

// 1 - part / whole, the share of a segment outside a cell; a segment without
// area has none outside. An area that is not a number stays one, so that a
// broken mesh does not read as a perfect match.
double Outside(double part, double whole) { return whole != 0 ? 1 - part / whole : 0; }

}  // namespace

ConsistencyError ComputeConsistencyError(const SegmentationPair &pair, std::string *report)
{
  ElapsedTimer timer;
  ConsistencyError result;
  const SegmentLabels &A = pair.A, &B = pair.B;
  const int nfaces = pair.NFaces();
  const int na = A.NSegments(), nb = B.NSegments();

  // One segment or only single-face segments on either side: one of the two
  // local errors is 0 for every face, and so are all four results.
  if (na != 1 && nb != 1 && na != nfaces && nb != nfaces) {
    double sa = 0, sb = 0, sl = 0, ta = 0, tb = 0, tl = 0;
    for (const ContingencyCell &cell : pair.Cells()) {
      double y = cell.count;
      double ea = 1 - cell.count / static_cast<double>(A.segmentFaceCount[cell.a]);
      double eb = 1 - cell.count / static_cast<double>(B.segmentFaceCount[cell.b]);
      double fa = Outside(cell.area, A.segmentArea[cell.a]), fb = Outside(cell.area, B.segmentArea[cell.b]);
      sa += y * ea;
      sb += y * eb;
      sl += y * std::min(ea, eb);
      ta += y * fa;
      tb += y * fb;
      tl += y * std::min(fa, fb);
    }
    result.GCE = std::min(sa, sb) / nfaces;
    result.LCE = sl / nfaces;
    result.GCEa = std::min(ta, tb) / nfaces;
    result.LCEa = tl / nfaces;
  }

  if (report) {
    AppendFormat(*report, "Evaluation of Consistency Error ...\n");
    AppendFormat(*report, "  GCE  = %.2f \n", result.GCE);
    AppendFormat(*report, "  LCE  = %.2f \n", result.LCE);
    AppendFormat(*report, "  GCEa = %.2f \n", result.GCEa);
    AppendFormat(*report, "  LCEa = %.2f \n", result.LCEa);
    AppendTime(*report, timer);
  }
  return result;
}

}  // namespace mora
