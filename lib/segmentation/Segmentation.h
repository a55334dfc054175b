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
// could not be opened. meshUnread, when given, tells a mesh file that could
// not be read from a segment file that could not.
std::unique_ptr<R3Mesh> LoadSegmentedMesh(const char *meshPath, const char *segmentPath, ReportSink &reports,
                                          bool *unopened = nullptr, bool *meshUnread = nullptr);
// What reading a segment file found.
struct SegmentIdsRead {
  enum Status { OK, CANNOT_OPEN, INPUT_ERROR };
  Status status = OK;
  long long idsRead = 0;   // before an input error, or all of them
  bool ended = false;      // the input error is the end of the file
  bool pastLimit = false;  // input of unknown size went past the readers' bound
  bool moreIds = false;    // something follows the last face's id
  // An input error at a token that is not an int id: its line (from 1), the
  // token as printed (at most 40 characters, others as \xHH) and whether it
  // is an integer outside the range of an int.
  int badLine = 0;
  std::string badToken;
  bool outOfRange = false;
  // The ids the file has to hold (one per face position of the mesh file)
  // and how many of those positions hold no face.
  long long expected = 0;
  long long leftOut = 0;
};
// Reads one id per face (nfaces of them, in face order) from the segment
// file as LoadSegmentedMesh does, saying nothing. Given the positions of
// the faces in their mesh file (when they describe its nfaces faces), the
// file holds one id per position: the ids of positions left out are read
// and skipped, so every face gets the id at its own position.
SegmentIdsRead ReadSegmentIdList(const char *segmentPath, int nfaces, std::vector<int> &ids,
                                 const FacePositions *positions = nullptr);
// Says in the reports what LoadSegmentedMesh says about such a read: an
// unopenable file gives "Cannot read seg info from" it and false, an input
// error "Input error!" (and why) and false; ids left over give a warning.
bool ReportSegmentIdsRead(const SegmentIdsRead &read, const char *meshPath, const char *segmentPath, int nfaces,
                          ReportSink &reports);
// Reads one label per point of a point file (npoints of them, in point
// order) from a segment file, as LoadSegmentedMesh reads ids. False, with
// why in the reports, when it cannot be opened ("Cannot read seg info
// from", and unopened set when given), or holds fewer or more ids than
// there are points (the file of other points, most likely).
bool ReadPointLabels(const char *labelPath, const char *pointPath, size_t npoints, std::vector<int> &labels,
                     ReportSink &reports, bool *unopened = nullptr);
// The ids of the mesh's faces (one per face, in face order) as a segment
// file of the mesh lists them: one per face position of its mesh file. A
// position left out takes the id of the face before it (of the first face
// when none is before it), so that the file reads back by position to the
// same ids, and a reader that keeps every face finds a segment for each.
std::vector<int> IdsByFilePosition(const R3Mesh &mesh, const std::vector<int> &faceIds);
// The verbose report of LoadSegmentedMesh.
void ReportSegmentedMeshRead(const char *meshPath, const char *segmentPath, double seconds, ReportSink &reports);
// Groups the faces of the mesh by their segment field (MakeSegmentLabels);
// null, after "Unable to allocate segmentation", when there is no memory
// for the labels. With verbose reports it reports the segments.
std::unique_ptr<SegmentLabels> BuildSegmentation(const R3Mesh &mesh, ReportSink &reports);

}  // namespace mora
