#include <mora/SegmentLabels.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include <mora/AppendFormat.h>

namespace mora {

std::vector<double> FaceAreas(const R3Mesh &mesh)
{
  std::vector<double> areas(mesh.faces.NEntries());
  for (int f = 0; f < mesh.faces.NEntries(); f++) areas[f] = FaceArea(mesh.faces.Kth(f));
  return areas;
}

namespace {

// Where the values of a wide range are looked up: open addressing with
// linear probing in a table kept at most half full, so that a lookup takes
// a few probes of one or two cache lines whatever the values. The values
// are mixed with a seed of the process before they pick a slot, so that no
// file can be made to put its ids in one run of slots.
template <class T>
class ValueSlots {
public:
  explicit ValueSlots(uint64_t seed) : seed(seed) { Allocate(1024); }

  // The number kept for the value; -1 for a value not seen before, for
  // which the caller sets a number (0 or more) at once.
  int &Slot(T value)
  {
    if (2 * (used + 1) > keys.size()) Grow();
    size_t k = Hash(value) & mask;
    while (numbers[k] >= 0 && keys[k] != value) k = (k + 1) & mask;
    if (numbers[k] < 0) {
      keys[k] = value;
      used++;
    }
    return numbers[k];
  }

private:
  size_t Hash(T value) const
  {
    // The finaliser of splitmix64.
    uint64_t z = static_cast<uint64_t>(value) + seed;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<size_t>(z ^ (z >> 31));
  }
  void Allocate(size_t size)
  {
    keys.assign(size, T());
    numbers.assign(size, -1);
    mask = size - 1;
  }
  void Grow()
  {
    std::vector<T> old_keys = std::move(keys);
    std::vector<int> old_numbers = std::move(numbers);
    Allocate(2 * old_keys.size());
    for (size_t k = 0; k < old_keys.size(); k++) {
      if (old_numbers[k] < 0) continue;
      size_t j = Hash(old_keys[k]) & mask;
      while (numbers[j] >= 0) j = (j + 1) & mask;
      keys[j] = old_keys[k];
      numbers[j] = old_numbers[k];
    }
  }

  uint64_t seed;
  std::vector<T> keys;
  std::vector<int> numbers;  // -1: empty
  size_t mask = 0, used = 0;
};

uint64_t ProcessSeed()
{
  static const uint64_t seed = [] {
    int here = 0;
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&here)) << 16);
  }();
  return seed;
}

// Numbers the distinct values 0, 1, ... in order of first appearance:
// number[f] for every value, and distinct[k] the value numbered k. Values
// within a range of at most their count plus 2^20 (every segment file of
// ids below a million, and of face indices as ids) are looked up in a table
// over that range, at most 4 bytes a face more than the ids; others, such
// as ids of a million and more on a small mesh, in a hash table
// (ValueSlots), which keeps the pass linear (sorting would take n log n)
// and small when there are few distinct ids. Both give the same numbers.
// number may hold the values themselves (for int values): each value is
// read before its place is written.
template <class T>
void NumberInOrderOfAppearance(const T *values, size_t n, std::vector<int> &number, std::vector<T> &distinct)
{
  number.resize(n);
  distinct.clear();
  if (n == 0) return;
  auto assign = [&](int &slot, size_t f) {
    if (slot < 0) {
      slot = static_cast<int>(distinct.size());
      distinct.push_back(values[f]);
    }
    number[f] = slot;
  };
  const auto [low, high] = std::minmax_element(values, values + n);
  const uint64_t span = static_cast<uint64_t>(*high) - static_cast<uint64_t>(*low);
  if (span < static_cast<uint64_t>(n) + (1u << 20)) {
    std::vector<int> table(static_cast<size_t>(span) + 1, -1);
    const uint64_t first = static_cast<uint64_t>(*low);
    for (size_t f = 0; f < n; f++) assign(table[static_cast<size_t>(static_cast<uint64_t>(values[f]) - first)], f);
  } else {
    ValueSlots<T> table(ProcessSeed());
    for (size_t f = 0; f < n; f++) assign(table.Slot(values[f]), f);
  }
}

// The labels of faces numbered by segment (0 .. k-1 in order of first
// appearance) with the segments' ids; area(f) is the area of face f.
template <class FaceArea>
SegmentLabels LabelsOfNumbers(const FaceArea &area, std::vector<int> faceSegment, std::vector<int> segmentId)
{
  SegmentLabels labels;
  const int nfaces = static_cast<int>(faceSegment.size());
  const int nsegments = static_cast<int>(segmentId.size());
  labels.faceSegment = std::move(faceSegment);
  labels.segmentId = std::move(segmentId);
  labels.segmentFaceCount.assign(nsegments, 0);
  for (int f = 0; f < nfaces; f++) labels.segmentFaceCount[labels.faceSegment[f]]++;
  labels.segmentStart.assign(nsegments + 1, 0);
  for (int s = 0; s < nsegments; s++) labels.segmentStart[s + 1] = labels.segmentStart[s] + labels.segmentFaceCount[s];
  labels.segmentFaces.resize(nfaces);
  std::vector<int> next(labels.segmentStart.begin(), labels.segmentStart.end() - 1);
  labels.segmentArea.assign(nsegments, 0);
  for (int f = 0; f < nfaces; f++) {
    const int s = labels.faceSegment[f];
    const double face_area = area(f);
    labels.segmentFaces[next[s]++] = f;
    labels.segmentArea[s] += face_area;
    labels.area += face_area;
  }
  return labels;
}

// Face areas read from an array.
struct AreaArray {
  const std::vector<double> &areas;
  double operator()(int f) const { return areas[f]; }
};

}  // namespace

SegmentLabels MakeSegmentLabels(const std::vector<double> &faceArea, const std::vector<int> &faceIds)
{
  std::vector<int> face_segment, segment_id;
  NumberInOrderOfAppearance(faceIds.data(), faceIds.size(), face_segment, segment_id);
  return LabelsOfNumbers(AreaArray{faceArea}, std::move(face_segment), std::move(segment_id));
}

SegmentLabels MakeSegmentLabels(const R3Mesh &mesh, std::vector<int> &&faceIds)
{
  std::vector<int> face_segment = std::move(faceIds), segment_id;
  NumberInOrderOfAppearance(face_segment.data(), face_segment.size(), face_segment, segment_id);
  return LabelsOfNumbers([&mesh](int f) { return FaceArea(mesh.faces.Kth(f)); }, std::move(face_segment),
                         std::move(segment_id));
}

SegmentLabels GroupFaceValues(const std::vector<double> &faceArea, const int64_t *faceValues, size_t nfaces,
                              std::vector<int64_t> &values)
{
  std::vector<int> face_segment;
  NumberInOrderOfAppearance(faceValues, nfaces, face_segment, values);
  std::vector<int> segment_id(values.size());
  for (size_t s = 0; s < segment_id.size(); s++) segment_id[s] = static_cast<int>(s);
  return LabelsOfNumbers(AreaArray{faceArea}, std::move(face_segment), std::move(segment_id));
}

std::vector<int> FaceIds(const SegmentLabels &labels)
{
  std::vector<int> ids(labels.NFaces());
  for (int f = 0; f < labels.NFaces(); f++) ids[f] = labels.FaceId(f);
  return ids;
}

void AppendSegmentRows(std::string &text, const SegmentLabels &labels, int indexWidth, int countWidth)
{
  const int nfaces = labels.NFaces();
  for (int s = 0; s < labels.NSegments(); s++) {
    const int count = labels.segmentFaceCount[s];
    const double area_percent = labels.area > 0 ? labels.segmentArea[s] * 100 / labels.area : 0;
    AppendFormat(text, "    %*d : %*d (%.2f%%) %g (%.2f%%)\n", indexWidth, s, countWidth, count, count * 100.0 / nfaces,
                 labels.segmentArea[s], area_percent);
  }
}

void AppendSegmentationReport(std::string &text, double seconds, const SegmentLabels &labels)
{
  AppendFormat(text, "Created segmentation ...\n");
  AppendFormat(text, "  Time = %.2f seconds\n", seconds);
  AppendFormat(text, "  Area = %g\n", labels.area);
  AppendFormat(text, "  # Segments = %d\n", labels.NSegments());
  AppendSegmentRows(text, labels);
}

}  // namespace mora
