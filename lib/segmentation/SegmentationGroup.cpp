#include "SegmentationGroup.h"

#include "ElapsedTimer.h"
#include "JoinPath.h"

SegmentLabels MakeSegmentLabels(const Segmentation &segmentation)
{
  SegmentLabels labels;
  const PtrArray<R3MeshFace> &faces = segmentation.mesh->faces;
  const int nfaces = faces.NEntries(), nsegments = segmentation.segments.NEntries();
  labels.faceSegment.resize(nfaces);
  for (int f = 0; f < nfaces; f++) labels.faceSegment[f] = static_cast<const Segment *>(faces.Kth(f)->data)->index;
  labels.segmentId.resize(nsegments);
  labels.segmentFaceCount.resize(nsegments);
  labels.segmentArea.resize(nsegments);
  labels.segmentStart.resize(nsegments + 1);
  labels.segmentFaces.reserve(nfaces);
  for (int s = 0; s < nsegments; s++) {
    const Segment *segment = segmentation.segments.Kth(s);
    labels.segmentId[s] = segment->id;
    labels.segmentFaceCount[s] = segment->faces.NEntries();
    labels.segmentArea[s] = segment->area;
    labels.segmentStart[s] = static_cast<int>(labels.segmentFaces.size());
    for (int k = 0; k < segment->faces.NEntries(); k++) labels.segmentFaces.push_back(segment->faces.Kth(k)->id);
  }
  labels.segmentStart[nsegments] = static_cast<int>(labels.segmentFaces.size());
  labels.area = segmentation.area;
  return labels;
}

SegmentLabels MakeSegmentLabels(R3Mesh &mesh, const std::vector<int> &faceIds)
{
  // The faces' segment and data fields serve the grouping and are put back.
  const int nfaces = mesh.faces.NEntries();
  std::vector<int> saved_ids(nfaces);
  std::vector<void *> saved_data(nfaces);
  for (int f = 0; f < nfaces; f++) {
    R3MeshFace *face = mesh.faces.Kth(f);
    saved_ids[f] = face->segment;
    saved_data[f] = face->data;
    face->segment = faceIds[f];
  }
  const int verbose = print_verbose;
  print_verbose = 0;
  std::unique_ptr<Segmentation> segmentation(BuildSegmentation(&mesh));
  print_verbose = verbose;
  SegmentLabels labels = MakeSegmentLabels(*segmentation);
  for (int f = 0; f < nfaces; f++) {
    R3MeshFace *face = mesh.faces.Kth(f);
    face->segment = saved_ids[f];
    face->data = saved_data[f];
  }
  return labels;
}

SegmentationGroup LoadSegmentationGroup(const char *meshPath, const std::string &dir, const std::string &modelId,
                                        int count, void (*beforeEach)(const std::string &name))
{
  SegmentationGroup group;
  for (int i = 0; i < count; i++) {
    const std::string name = modelId + "_" + std::to_string(i);
    if (beforeEach) beforeEach(name);
    group.paths.push_back(JoinPath(dir, name, ".seg"));
    const char *path = group.paths.back().c_str();

    // The first file's report times the mesh read as well.
    ElapsedTimer timer;
    if (!group.mesh) {
      group.mesh = std::make_unique<R3Mesh>();
      if (!group.mesh->LoadFile(meshPath)) {
        group.mesh.reset();
        group.failure = SegmentationGroup::UNREADABLE;
        return group;
      }
    }
    if (!ReadSegmentIds(group.mesh.get(), meshPath, path)) {
      group.failure = SegmentationGroup::UNREADABLE;
      return group;
    }
    ReportSegmentedMeshRead(meshPath, path, timer);

    std::unique_ptr<Segmentation> segmentation(BuildSegmentation(group.mesh.get()));
    if (!segmentation) {
      group.failure = SegmentationGroup::NO_SEGMENTATION;
      return group;
    }
    group.segmentations.push_back(MakeSegmentLabels(*segmentation));
    // No face may point at the segments about to go.
    for (int f = 0; f < group.mesh->faces.NEntries(); f++) group.mesh->faces.Kth(f)->data = nullptr;
  }
  return group;
}
