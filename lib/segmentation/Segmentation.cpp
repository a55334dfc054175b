/*
 * Turns a mesh file and a text file of ids into a mesh whose faces carry segment ids, then groups
 * those faces into labels. The text is parsed by a buffered reader that pulls one int at a time;
 * the outcome is kept in a SegmentIdsRead record, so that reading stays silent and the messages
 * are made separately from that record. LoadSegmentedMesh runs the two in turn and stores the ids
 * in the faces' segment fields. BuildSegmentation reads those fields, so they must be set before
 * it is called.
 */
#include <mora/Segmentation.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

std::unique_ptr<R3Mesh> LoadMesh(const char *meshPath, ReportSink &reports)
{
  ElapsedTimer timer;
  auto mesh = std::make_unique<R3Mesh>();
  if (!mesh->LoadFile(meshPath, reports)) return nullptr;
  if (reports.Verbose())
    PrintMessage(reports, ReportStream::output,
                 "Read mesh from %s ...\n  Time = %.2f seconds\n  # Faces = %d\n  # Edges = %d\n  # Vertices = %d\n",
                 meshPath, timer.Elapsed(), mesh->faces.NEntries(), mesh->edges.NEntries(), mesh->vertices.NEntries());
  return mesh;
}

namespace {

// Reads whitespace-separated ints the way formatted stream input of an int
// does (optional sign and decimal digits), except that a token must be an
// int as a whole: one that goes on with other characters ("1e3", "0x10",
// "2.5") or lies outside the int range is refused wherever it stands.
// Input whose size cannot be told is read up to the readers' bound.
class IdReader {
public:
  // End means that no token was left, Bad that a token was there but is not an int. In both cases
  // the caller's value is left unwritten.
  enum Result { Read, End, Bad };
  explicit IdReader(FILE *file) : file(file), size_known(FileSize(file) >= 0) {}
  Result Next(int &value)
  {
    if (!SkipSpace()) return End;
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
      negative = (Peek() == '-');
      position++;
    }
    if (Peek() == EOF || !std::isdigit(Peek())) return Bad;
    long long magnitude = 0;
    for (int c = Peek(); c != EOF && std::isdigit(c); c = Peek()) {
      // Digits stop being added once the magnitude is above 2147483648, so it stays below 10 times
      // that plus 10 and cannot overflow a long long, however long the token. For 99999999999 it
      // stops at 9999999999, which is still refused below. The bound is INT_MAX + 1 so that
      // -2147483648 is read exactly.
      if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (c - '0');
      position++;
    }
    // The character after the digits is only looked at, not consumed; the next call skips it as
    // white space.
    if (Peek() != EOF && !std::isspace(Peek())) return Bad;
    long long signed_value = negative ? -magnitude : magnitude;
    if (signed_value > INT_MAX || signed_value < INT_MIN) return Bad;
    value = static_cast<int>(signed_value);
    return Read;
  }
  // Whether anything but white space follows.
  bool MoreTokens() { return SkipSpace(); }
  bool PastLimit() const { return past_limit; }

private:
  bool SkipSpace()
  {
    while (Peek() != EOF && std::isspace(Peek())) position++;
    // This is also false when the reader stopped at its bound, so Next then gives End and only
    // PastLimit tells the two apart.
    return Peek() != EOF;
  }
  int Peek()
  {
    // Both start at 0, so the first call fills the buffer. The bound is tested only before a
    // refill, so the last block may run past it by less than one buffer.
    if (position == end) {
      if (!size_known && taken >= UnknownSizeInputLimit()) {
        past_limit = true;
        return EOF;
      }
      position = 0;
      end = std::fread(buffer, 1, sizeof(buffer), file);
      taken += static_cast<long long>(end);
      if (end == 0) return EOF;
    }
    // Without the cast a byte above 127 could turn negative, be mistaken for EOF, and be outside
    // what isspace and isdigit accept.
    return static_cast<unsigned char>(buffer[position]);
  }

  FILE *file;
  bool size_known;
  long long taken = 0;
  bool past_limit = false;
  char buffer[1 << 16];
  size_t position = 0, end = 0;
};

}  // namespace

SegmentIdsRead ReadSegmentIdList(const char *segmentPath, int nfaces, std::vector<int> &ids)
{
  SegmentIdsRead read;
  FILE *file = std::fopen(segmentPath, "r");
  if (!file) {
    read.status = SegmentIdsRead::CANNOT_OPEN;
    return read;
  }
  // The reader holds a 64 KB buffer, so it lives on the heap. It does not own the file: each way
  // out from here on closes it explicitly, including a failed allocation.
  std::unique_ptr<IdReader> reader;
  try {
    reader = std::make_unique<IdReader>(file);
    ids.resize(nfaces);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  for (int i = 0; i < nfaces; i++) {
    IdReader::Result result = reader->Next(ids[i]);
    if (result != IdReader::Read) {
      read.status = SegmentIdsRead::INPUT_ERROR;
      read.idsRead = i;
      // With 3 faces, the text "5 7" gives idsRead 2 and ended true, while "5 7x 9" gives idsRead
      // 1 and ended false.
      read.ended = result == IdReader::End;
      read.pastLimit = reader->PastLimit();
      std::fclose(file);
      return read;
    }
    read.clamped |= ids[i] > MAX_SEGMENT_ID;
  }
  read.idsRead = nfaces;
  read.moreIds = reader->MoreTokens();
  std::fclose(file);
  return read;
}

bool ReportSegmentIdsRead(const SegmentIdsRead &read, const char *meshPath, const char *segmentPath, int nfaces,
                          ReportSink &reports)
{
  if (read.status == SegmentIdsRead::CANNOT_OPEN) {
    PrintMessage(reports, ReportStream::output, "Cannot read seg info from %s\n", segmentPath);
    return false;
  }
  if (read.status == SegmentIdsRead::INPUT_ERROR) {
    PrintMessage(reports, ReportStream::error, "Input error!\n");
    // Tested before ended, because a stop at the bound between two tokens sets both.
    if (read.pastLimit)
      PrintMessage(reports, ReportStream::error,
                   "Segment file %s goes past %lld bytes of input of unknown size: reading stopped\n", segmentPath,
                   UnknownSizeInputLimit());
    else if (read.ended)
      PrintMessage(reports, ReportStream::error, "Segment file %s holds %d ids, but the mesh %s has %d faces\n",
                   segmentPath, read.idsRead, meshPath, nfaces);
    return false;
  }
  // A segment file of another mesh would otherwise be scored silently.
  errno = 0;  // the warnings are about the file, not a system call
  if (read.moreIds)
    ReportWarning(reports, "Segment file %s holds more ids than the %d faces of the mesh %s: the rest is ignored",
                  segmentPath, nfaces, meshPath);
  if (read.clamped)
    ReportWarning(reports, "Segment file %s holds ids of %d and above: they are all read as %d", segmentPath,
                  MAX_SEGMENT_ID + 1, MAX_SEGMENT_ID);
  return true;
}

void ReportSegmentedMeshRead(const char *meshPath, const char *segmentPath, double seconds, ReportSink &reports)
{
  PrintMessage(reports, ReportStream::output, "Read mesh from %s and %s ...\n  Time = %.2f seconds\n", meshPath,
               segmentPath, seconds);
}

std::unique_ptr<R3Mesh> LoadSegmentedMesh(const char *meshPath, const char *segmentPath, ReportSink &reports,
                                          bool *unopened)
{
  ElapsedTimer timer;
  // Cleared first, so a mesh that fails to load leaves it false.
  if (unopened) *unopened = false;
  auto mesh = std::make_unique<R3Mesh>();
  if (!mesh->LoadFile(meshPath, reports)) return nullptr;
  std::vector<int> ids;
  const int nfaces = mesh->faces.NEntries();
  const SegmentIdsRead read = ReadSegmentIdList(segmentPath, nfaces, ids);
  if (!ReportSegmentIdsRead(read, meshPath, segmentPath, nfaces, reports)) {
    if (unopened) *unopened = read.status == SegmentIdsRead::CANNOT_OPEN;
    return nullptr;
  }
  // The faces are touched only once the whole id list has been accepted.
  for (int i = 0; i < nfaces; i++) mesh->faces.Kth(i)->segment = ids[i];
  if (reports.Verbose()) ReportSegmentedMeshRead(meshPath, segmentPath, timer.Elapsed(), reports);
  return mesh;
}

std::unique_ptr<SegmentLabels> BuildSegmentation(const R3Mesh &mesh, ReportSink &reports)
{
  ElapsedTimer timer;
  std::unique_ptr<SegmentLabels> labels;
  // Without the memory for the labels the segmentation is not built: here a
  // failed allocation throws instead of ending the program with the fatal
  // report.
  try {
    FatalReportsThrow allocation_failures_throw;
    const int nfaces = mesh.faces.NEntries();
    std::vector<int> ids(nfaces);
    for (int f = 0; f < nfaces; f++) ids[f] = mesh.faces.Kth(f)->segment;
    labels = std::make_unique<SegmentLabels>(MakeSegmentLabels(FaceAreas(mesh), ids));
  } catch (const std::bad_alloc &) {
    PrintMessage(reports, ReportStream::error, "Unable to allocate segmentation\n");
    return nullptr;
  }
  if (reports.Verbose()) {
    std::string report;
    AppendSegmentationReport(report, timer.Elapsed(), *labels);
    reports.Message(ReportStream::output, report);
  }
  return labels;
}

}  // namespace mora
