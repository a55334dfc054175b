// Loading a mesh with one segment id per face, from the mesh file or from a
// segment file, and grouping the faces by those ids into SegmentLabels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <mora/R3Mesh.h>
#include <mora/SegmentLabels.h>

namespace mora {

// The process-wide verbose switch that every program sets with "-v".
extern int print_verbose;

// Reads a mesh file; null when it cannot be read or holds no faces.
R3Mesh *LoadMesh(const char *meshPath);
// Reads a mesh file, then one segment id per face from the segment file.
// A segment file that cannot be opened ends the program with status 1,
// unless the caller passes unopened: then it is set and null returned.
R3Mesh *LoadSegmentedMesh(const char *meshPath, const char *segmentPath, bool *unopened = nullptr);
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
// file as LoadSegmentedMesh does, printing nothing.
SegmentIdsRead ReadSegmentIdList(const char *segmentPath, int nfaces, std::vector<int> &ids);
// Prints what LoadSegmentedMesh says about such a read (through
// PrintMessage and ReportWarning): an unopenable file gives "Cannot read seg
// info from" it and false, an input error "Input error!" (and why) and
// false; ids left over or clamped give warnings. It never ends the program.
bool ReportSegmentIdsRead(const SegmentIdsRead &read, const char *meshPath, const char *segmentPath, int nfaces);
// The verbose report of LoadSegmentedMesh.
void PrintSegmentedMeshRead(const char *meshPath, const char *segmentPath, double seconds);
// Groups the faces of the mesh by their segment field (MakeSegmentLabels);
// null, after "Unable to allocate segmentation" on standard error, when
// there is no memory for the labels.
std::unique_ptr<SegmentLabels> BuildSegmentation(const R3Mesh &mesh);

}  // namespace mora
