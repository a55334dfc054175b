// The options and the small routines that the statistics files of
// regionStats share.
#pragma once

#include <array>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <mora/MeshGraph.h>
#include <mora/OutputFile.h>
#include <mora/Parallel.h>
#include <mora/Report.h>
#include <mora/SegmentationGroup.h>

namespace mora {

// The parsed command line. Texts point into argv and are null when absent.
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

// The statistics file of the model with the given extension.
std::string StatPath(const StatsOptions &options, const char *extension);

// "Cannot write <path> in full: the file is removed" on standard error, or
// "Cannot write <path> in full" for a file that stays (a device named as
// the file).
void ReportCutShort(const std::string &path, bool removed);
// Closes the file, saying so when it could not be written in full; false
// then.
bool CloseReporting(OutputFile &out);

// Work begun on a thread of its own and taken up with get(). With one
// thread, or when no thread can be started (a process limit), the work is
// done on the calling thread when it is taken up, so the run keeps the
// order of a sequential one.
template <class Work>
auto BeginWork(Work work, bool ownThread = ThreadCount() > 1) -> std::future<decltype(work())>
{
  if (ownThread) {
    try {
      return std::async(std::launch::async, work);
    } catch (const std::system_error &) {
    }
  }
  return std::async(std::launch::deferred, std::move(work));
}

// The pair of files of the records on the cuts and of those elsewhere (the
// angles of the edges, the curvatures of the vertices), written one after
// the other on a thread of their own (the angle files while the curvature
// statistic is computed).
struct CutSplitFiles {
  std::array<std::string, 2> paths;
  // For each file: whether it was written in full (false when it was
  // opened and not), and whether its name was removed then (OutputFile);
  // nothing has been said yet.
  struct Closed {
    bool written = true;
    bool removed = false;
  };
  std::future<std::array<Closed, 2>> closed;
};
// Begins writing, for every segmentation in order, the records of class
// wanted[0] to the file of the first extension and those of class wanted[1]
// to the second.
CutSplitFiles BeginCutSplitFiles(const StatsOptions &options, std::shared_ptr<const class FormattedRecords> records,
                                 std::shared_ptr<const std::vector<std::vector<unsigned char>>> classes,
                                 const unsigned char wanted[2], const char *const extensions[2]);
// Waits for the files and says, in the order of a sequential run, which were
// cut short, each followed by its verbose line.
void EndCutSplitFiles(const StatsOptions &options, CutSplitFiles &files, const char *const dumped[2]);

// The text of each of many records formatted once, for the files that list
// the same records (an edge's angle, a vertex's curvature) for every
// segmentation: each segmentation's file then copies the texts instead of
// formatting every number again, which gives the same bytes.
class FormattedRecords {
public:
  // format(k, out) writes the text of record k, at most maxLength bytes,
  // to out and returns its length. Records are formatted on all threads.
  template <class Format>
  FormattedRecords(int count, int maxLength, const Format &format);
  const char *Text(int k) const { return &text[static_cast<size_t>(k) * stride]; }
  int Length(int k) const { return length[k]; }

private:
  size_t stride;
  std::vector<char> text;
  std::vector<unsigned char> length;
};

// Writes every value on a line of its own; false when the file cannot be
// opened or written in full.
bool WriteNumberLines(const std::string &path, const std::vector<double> &values);

// For every segmentation in order, the records whose class there is the
// wanted one, in record order: each segmentation's part is put together
// and written at its place in the file on its own thread (one after the
// other into a file that is not a regular file, such as a pipe).
void WriteSelectedRecords(OutputFile &out, const FormattedRecords &records,
                          const std::vector<std::vector<unsigned char>> &classes, unsigned char wanted);

template <class Format>
FormattedRecords::FormattedRecords(int count, int maxLength, const Format &format)
    : stride(maxLength), text(static_cast<size_t>(count) * maxLength), length(count)
{
  const int chunk = 1 << 14;
  ParallelFor((count + chunk - 1) / chunk, [&](int c) {
    for (int k = c * chunk; k < count && k < (c + 1) * chunk; k++)
      length[k] = static_cast<unsigned char>(format(k, &text[static_cast<size_t>(k) * stride]));
  });
}

// A curvature file, read before the mesh says how many numbers are needed:
// the count of those that stream input of doubles reads in turn up to the
// first it cannot read, and the line of each whole record of six of them;
// or, for input of unknown size that goes past UnknownSizeInputLimit, none.
struct CurvatureNumbers {
  bool opened = false;
  bool pastLimit = false;
  size_t count = 0;
  std::shared_ptr<const class FormattedRecords> lines;
};
// Begins reading the curvature file given on the command line. When it can
// be read ahead (several threads, and a regular file that none of the
// statistics written before the curvature statistic can change), it is
// read on a thread of its own while the mesh loads; otherwise when the
// curvature statistic takes it up.
struct CurvatureRead {
  bool ahead = false;
  std::future<CurvatureNumbers> numbers;
};
CurvatureRead BeginCurvatureRead(const StatsOptions &options);

// The statistics of the segmentations of one mesh; each returns 1 on
// success, 0 on failure (reported). The mesh and its graph (with its EDGES)
// are only read.
// The angle, curvature and length statistics begin and end apart, so that
// the files of one are written while the next is computed. Their messages,
// and the writing of their files, come in the order of a run that does each
// in turn: the angle files are written between the beginning and the end of
// the angle statistic, which says nothing meanwhile but its first line; the
// curvature statistic begins with computing alone, and the length
// statistic's beginning traces the cuts; all else is done at their ends.
int AreaStats(const StatsOptions &options, const std::vector<SegmentLabels> &segmentations);
int SegmentCountStats(const StatsOptions &options, const std::vector<SegmentLabels> &segmentations);
// Hull meshes are read with the reports.
int ConvexityStats(const StatsOptions &options, const R3Mesh &mesh, const std::vector<SegmentLabels> &segmentations,
                   ReportSink &reports);

CutSplitFiles BeginAngleStats(const StatsOptions &options, const R3Mesh &mesh, const MeshGraph &graph,
                              const std::vector<SegmentLabels> &segmentations);
int EndAngleStats(const StatsOptions &options, CutSplitFiles &files);

struct PendingCurvatureStats {
  bool opened = false;
  bool pastLimit = false;
  int unreadVertex = -1;  // the first vertex without its numbers, or -1
  // The vertices' records, and for every segmentation which are on a cut.
  std::shared_ptr<const FormattedRecords> lines;
  std::shared_ptr<const std::vector<std::vector<unsigned char>>> onCut;
};
using CutVertexMarks = std::shared_ptr<const std::vector<std::vector<unsigned char>>>;
// For every segmentation, which vertices are on a cut (an end of a cut
// edge): all the curvature statistic needs of the graph, so that the graph
// can go before the curvature file is read.
CutVertexMarks CurvatureCutVertices(const MeshGraph &graph, const std::vector<SegmentLabels> &segmentations);
PendingCurvatureStats BeginCurvatureStats(int nvertices, CutVertexMarks onCut, std::future<CurvatureNumbers> input);
int EndCurvatureStats(const StatsOptions &options, PendingCurvatureStats &pending);

// The lines of one segmentation in the two files of the length statistic,
// and its verbose report.
struct CutLengthLines {
  OutputText normalised, ratios;
  std::string report;
};
struct PendingLengthStats {
  std::future<std::vector<CutLengthLines>> parts;
};
PendingLengthStats BeginLengthStats(const StatsOptions &options, const R3Mesh &mesh,
                                    const std::vector<SegmentLabels> &segmentations);
int EndLengthStats(const StatsOptions &options, PendingLengthStats &pending);

}  // namespace mora
