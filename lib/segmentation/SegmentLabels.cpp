#include <mora/SegmentLabels.h>

#include <algorithm>
#include <unordered_map>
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

// MakeSegmentLabels of the ids, which become the faces' segment positions
// in place (each is read before its place is written), with area(f) the
// area of face f.
template <class FaceArea>
SegmentLabels LabelsOfIds(std::vector<int> &&faceIds, const FaceArea &area)
{
  SegmentLabels labels;
  const int nfaces = static_cast<int>(faceIds.size());
  // Ids 0 .. 1048575 are looked up in a direct table, each distinct negative
  // id gets a segment of its own, and larger ids count as 1048575.
  std::vector<int> table(MAX_SEGMENT_ID + 1, -1);
  std::unordered_map<int, int> negative_ids;
  labels.faceSegment = std::move(faceIds);
  for (int f = 0; f < nfaces; f++) {
    const int k = std::min(labels.faceSegment[f], MAX_SEGMENT_ID);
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
    const double face_area = area(f);
    labels.segmentFaces[next[s]++] = f;
    labels.segmentArea[s] += face_area;
    labels.area += face_area;
  }
  return labels;
}

}  // namespace

SegmentLabels MakeSegmentLabels(const std::vector<double> &faceArea, const std::vector<int> &faceIds)
{
  return LabelsOfIds(std::vector<int>(faceIds), [&faceArea](int f) { return faceArea[f]; });
}

SegmentLabels MakeSegmentLabels(const R3Mesh &mesh, std::vector<int> &&faceIds)
{
  return LabelsOfIds(std::move(faceIds), [&mesh](int f) { return FaceArea(mesh.faces.Kth(f)); });
}

bool GroupFaceValues(const std::vector<double> &faceArea, const int64_t *faceValues, size_t nfaces,
                     SegmentLabels &labels, std::vector<int64_t> &values, std::string &failure)
{
  // Each value is replaced by its position in order of first appearance;
  // those positions, as ids, group as the values do.
  std::vector<int> ids(nfaces);
  values.clear();
  auto assign = [&](int &slot, size_t f) {
    if (slot < 0) {
      slot = static_cast<int>(values.size());
      values.push_back(faceValues[f]);
    }
    ids[f] = slot;
  };
  if (nfaces > 0) {
    const auto [low, high] = std::minmax_element(faceValues, faceValues + nfaces);
    // A direct table when the values span little more than the faces; a
    // hash table otherwise. Both give the same numbering.
    if (static_cast<uint64_t>(*high) - static_cast<uint64_t>(*low) < 4 * static_cast<uint64_t>(nfaces) + 1024) {
      std::vector<int> table(static_cast<size_t>(*high - *low) + 1, -1);
      for (size_t f = 0; f < nfaces; f++) assign(table[static_cast<size_t>(faceValues[f] - *low)], f);
    } else {
      std::unordered_map<int64_t, int> table;
      for (size_t f = 0; f < nfaces; f++) assign(table.emplace(faceValues[f], -1).first->second, f);
    }
  }
  // Past this the positions would be clamped together as ids are.
  if (values.size() > static_cast<size_t>(MAX_SEGMENT_ID) + 1) {
    failure = "labels hold " + std::to_string(values.size()) + " distinct values, more than the " +
              std::to_string(MAX_SEGMENT_ID + 1) + " segments a segmentation can have";
    return false;
  }
  labels = MakeSegmentLabels(faceArea, ids);
  return true;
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
