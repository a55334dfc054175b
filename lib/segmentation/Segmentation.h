// A segmentation groups the faces of a mesh by their segment id. Every
// face's data field points at the Segment that holds it.
#pragma once

#include "PtrArray.h"
#include "R3Mesh.h"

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
// An unopenable segment file ends the program with status 1.
R3Mesh *LoadSegmentedMesh(const char *meshPath, const char *segmentPath);
// Sets every face's segment field from the segment file, one id per face
// in face order; false (after "Input error!") when the file holds too few
// ids or a word that is not one. An unopenable file ends the program with
// status 1.
bool ReadSegmentIds(R3Mesh *mesh, const char *meshPath, const char *segmentPath);
// The verbose report of a mesh read with its segment file.
class ElapsedTimer;
void ReportSegmentedMeshRead(const char *meshPath, const char *segmentPath, const ElapsedTimer &timer);
// Groups the faces of a (non-null) mesh by their segment field.
Segmentation *BuildSegmentation(R3Mesh *mesh);
