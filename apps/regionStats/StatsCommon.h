// Settings and small routines shared by the statistics of regionStats.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Segmentation.h"

// The parsed command line; filled once by ParseStatsArgs. Texts point into
// argv and are null when absent.
struct StatsOptions {
  const char *meshPath = nullptr;
  const char *modelId = nullptr;
  int fileCount = 0;
  const char *dirIn = nullptr;
  const char *dirStat = nullptr;
  const char *curvaturePath = nullptr;
  const char *hullDir = nullptr;
  bool verbose = false;
  bool doArea = false;
  bool doAngle = false;
  bool doCurvature = false;
  bool doConvexity = false;
  bool doLength = false;
  bool doSegmentCount = false;
};

extern StatsOptions stats_options;

// 1 to go on, 0 to stop (the reason has been printed).
int ParseStatsArgs(int argc, char **argv);

// directory + "/" (unless it already ends with one) + name + extension.
std::string BuildStatPath(const std::string &directory, const std::string &name, const std::string &extension);
// The statistics file of the model with the given extension.
std::string StatPath(const char *extension);

// One byte per segment in index order: 1 for fewer than 3 faces or less
// than 0.0001 of the segmentation's area.
std::vector<unsigned char> MarkTrivialSegments(const Segmentation &segmentation);

inline Segment *SegmentOfFace(const R3MeshFace *face) { return static_cast<Segment *>(face->data); }

// Both faces present and in different segments. Segments are compared as
// records, so ids clamped into one segment never form a boundary.
bool IsBoundaryEdge(const R3MeshEdge *edge);
// A boundary edge neither of whose segments is trivial.
bool IsCutEdge(const R3MeshEdge *edge, const std::vector<unsigned char> &trivial);

// The cached length, refreshed when not current.
double EdgeLength(R3Mesh *mesh, R3MeshEdge *edge);

// A statistics file written in the stream's default number format ("%g").
// A file that cannot be opened reports IsOpen() false and ignores writes.
// A file that cannot be written in full (a full disk) is said so on
// standard error and removed, so no statistics file is ever cut short.
class StatFile {
public:
  explicit StatFile(const std::string &path);
  ~StatFile() { Close(); }
  // False when the file was open and could not be written in full.
  bool Close();
  StatFile(const StatFile &) = delete;
  StatFile &operator=(const StatFile &) = delete;
  bool IsOpen() const { return file != nullptr; }
  void Number(double value);
  void Integer(long long value);
  void Char(char c);

private:
  void Room(size_t bytes);
  std::string path;
  FILE *file = nullptr;
  bool failed = false;
  std::vector<char> buffer;
  size_t used = 0;
};

// Writes every value on a line of its own; false when the file cannot be
// opened or written in full.
bool WriteNumberLines(const std::string &path, const std::vector<double> &values);

// The statistics; each returns 1 on success, 0 on failure (reported).
int AreaStats(const std::vector<Segmentation *> &segmentations);
int SegmentCountStats(const std::vector<Segmentation *> &segmentations);
int LengthStats(const std::vector<Segmentation *> &segmentations);
int AngleStats(const std::vector<Segmentation *> &segmentations);
int CurvatureStats(const std::vector<Segmentation *> &segmentations);
int ConvexityStats(const std::vector<Segmentation *> &segmentations);
