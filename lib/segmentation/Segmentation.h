// A segmentation groups the faces of a mesh by their segment id. Every
// face's data field points at the Segment that holds it.
#pragma once

#include <vector>

#include <mora/PtrArray.h>
#include <mora/R3Mesh.h>

namespace mora {

// The process-wide verbose switch that every program sets with "-v".
extern int print_verbose;

struct Segment {
  PtrArray<R3MeshFace> faces;
  double area = 0;
  char name[256] = {0};
  int index = -1;
  int id = 0;
  int parent = -1;
};

struct Segmentation {
  Segmentation() = default;
  Segmentation(const Segmentation &) = delete;
  Segmentation &operator=(const Segmentation &) = delete;
  // Frees the segments; the mesh is not owned.
  ~Segmentation();

  R3Mesh *mesh = nullptr;
  PtrArray<Segment> segments;
  double area = 0;
};

// Ids at or above this are treated as 1048575.
constexpr int MAX_SEGMENT_ID = 1048575;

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
// The verbose reports of LoadSegmentedMesh and BuildSegmentation.
void PrintSegmentedMeshRead(const char *meshPath, const char *segmentPath, double seconds);
void PrintSegmentationReport(double seconds, double area, const std::vector<int> &faceCounts,
                             const std::vector<double> &areas, int nfaces);
// Groups the faces of a (non-null) mesh by their segment field.
Segmentation *BuildSegmentation(R3Mesh *mesh);

}  // namespace mora
