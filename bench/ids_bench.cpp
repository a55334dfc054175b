// Grouping the faces of a large mesh by their segment ids (MakeSegmentLabels)
// for ids of several kinds, against the grouping of before, when ids from
// 2^20 up were clamped into one segment: a direct table of 2^20 entries,
// filled in one pass, then the same lists. That older grouping is the
// floor for ids below 2^20, where both give the same labels.
//   ids_bench [FACES]
// Prints "<kind> <our seconds> <floor seconds> <segments>" per kind of ids,
// each time the best of five.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/SegmentLabels.h>

using namespace mora;

namespace {

// The grouping of before, with its table of 2^20 entries.
SegmentLabels ClampingLabels(const std::vector<double> &faceArea, const std::vector<int> &faceIds)
{
  const int most = (1 << 20) - 1;
  SegmentLabels labels;
  const int nfaces = static_cast<int>(faceIds.size());
  std::vector<int> table(most + 1, -1);
  std::unordered_map<int, int> negative_ids;
  labels.faceSegment.resize(nfaces);
  for (int f = 0; f < nfaces; f++) {
    const int k = std::min(faceIds[f], most);
    int &slot = k >= 0 ? table[k] : negative_ids.emplace(k, -1).first->second;
    if (slot < 0) {
      slot = labels.NSegments();
      labels.segmentId.push_back(k);
      labels.segmentFaceCount.push_back(0);
    }
    labels.faceSegment[f] = slot;
    labels.segmentFaceCount[slot]++;
  }
  const int nsegments = labels.NSegments();
  labels.segmentStart.assign(nsegments + 1, 0);
  for (int s = 0; s < nsegments; s++) labels.segmentStart[s + 1] = labels.segmentStart[s] + labels.segmentFaceCount[s];
  labels.segmentFaces.resize(nfaces);
  std::vector<int> next(labels.segmentStart.begin(), labels.segmentStart.end() - 1);
  labels.segmentArea.assign(nsegments, 0);
  for (int f = 0; f < nfaces; f++) {
    const int s = labels.faceSegment[f];
    labels.segmentFaces[next[s]++] = f;
    labels.segmentArea[s] += faceArea[f];
    labels.area += faceArea[f];
  }
  return labels;
}

template <class Work>
double Best(Work work)
{
  double best = 1e30;
  for (int run = 0; run < 5; run++) {
    ElapsedTimer timer;
    work();
    best = std::min(best, timer.Elapsed());
  }
  return best;
}

}  // namespace

int main(int argc, char **argv)
{
  const size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 20000000;
  const std::vector<double> areas(n, 1.0);
  // Segments as a segmentation has them: runs of faces of one id, 58 ids
  // over the mesh in an order of their own.
  std::vector<int> small(n);
  for (size_t f = 0; f < n; f++) small[f] = static_cast<int>((f / 4096 * 7919) % 58);
  // The same ids written as seed-face indices (below the face count), as
  // i * 1000003 + 2000000, and a segment of its own for every face with ids
  // spread over the int range (the most the hash table is asked).
  std::vector<int> seeds = small, large = small, distinct(n);
  for (int &id : seeds) id = static_cast<int>((static_cast<size_t>(id) * 104729 + 17) % n);
  for (int &id : large) id = id * 1000003 + 2000000;
  for (size_t f = 0; f < n; f++) distinct[f] = static_cast<int>(static_cast<unsigned>(f) * 2654435761u);
  const std::pair<const char *, const std::vector<int> *> kinds[] = {
      {"small", &small}, {"seed-faces", &seeds}, {"large", &large}, {"distinct", &distinct}};

  // The floor groups the small ids; for the others it would clamp them.
  const double floor = Best([&] { ClampingLabels(areas, small); });
  for (const auto &[name, ids] : kinds) {
    int segments = 0;
    const double ours = Best([&] { segments = MakeSegmentLabels(areas, *ids).NSegments(); });
    std::printf("%s %.6f %.6f %d\n", name, ours, floor, segments);
  }
  return 0;
}
