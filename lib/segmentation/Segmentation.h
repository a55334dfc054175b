// Loading a mesh with one segment id per face, from the mesh file or from a
// segment file, and grouping the faces by those ids into SegmentLabels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <mora/R3Mesh.h>
#include <mora/Report.h>
#include <mora/SegmentLabels.h>

namespace mora {

// Reads a mesh file; null when it cannot be read or holds no faces (the
// reader has said why in the reports). With verbose reports it reports the
// read and the mesh's sizes.
std::unique_ptr<R3Mesh> LoadMesh(const char *meshPath, ReportSink &reports);
// Reads a mesh file, then one segment id per face from the segment file;
// null on failure, with unopened (when given) set when the segment file
// could not be opened.
std::unique_ptr<R3Mesh> LoadSegmentedMesh(const char *meshPath, const char *segmentPath, ReportSink &reports,
                                          bool *unopened = nullptr);
// What reading a segment file found.
struct SegmentIdsRead {
  enum Status { OK, CANNOT_OPEN, INPUT_ERROR };
  Status status = OK;
  int idsRead = 0;         // before an input error, or all of them
  bool ended = false;      // the input error is the end of the file
  bool pastLimit = false;  // input of unknown size went past the readers' bound
  bool moreIds = false;    // something follows the last face's id
  bool clamped = false;    // an id of MAX_SEGMENT_ID + 1 or more was read
};
// Reads one id per face (nfaces of them, in face order) from the segment
// file as LoadSegmentedMesh does, saying nothing.
SegmentIdsRead ReadSegmentIdList(const char *segmentPath, int nfaces, std::vector<int> &ids);
// Says in the reports what LoadSegmentedMesh says about such a read: an
// unopenable file gives "Cannot read seg info from" it and false, an input
// error "Input error!" (and why) and false; ids left over or clamped give
// warnings.
bool ReportSegmentIdsRead(const SegmentIdsRead &read, const char *meshPath, const char *segmentPath, int nfaces,
                          ReportSink &reports);
// The verbose report of LoadSegmentedMesh.
void ReportSegmentedMeshRead(const char *meshPath, const char *segmentPath, double seconds, ReportSink &reports);
// Groups the faces of the mesh by their segment field (MakeSegmentLabels);
// null, after "Unable to allocate segmentation", when there is no memory
// for the labels. With verbose reports it reports the segments.
std::unique_ptr<SegmentLabels> BuildSegmentation(const R3Mesh &mesh, ReportSink &reports);

}  // namespace mora
