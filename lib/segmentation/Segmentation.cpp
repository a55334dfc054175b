#include <mora/Segmentation.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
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
// "2.5") or lies outside the int range is refused wherever it stands, and
// kept (with its line) for the message. Input whose size cannot be told is
// read up to the readers' bound.
class IdReader {
public:
  enum Result { Read, End, Bad };
  explicit IdReader(FILE *file) : file(file), size_known(FileSize(file) >= 0) {}
  Result Next(int &value)
  {
    if (!SkipSpace()) return End;
    token_line = line;
    token.clear();
    bool negative = false;
    if (Peek() == '+' || Peek() == '-') {
      negative = (Peek() == '-');
      Take();
    }
    if (Peek() == EOF || !std::isdigit(Peek())) return BadToken();
    long long magnitude = 0;
    for (int c = Peek(); c != EOF && std::isdigit(c); c = Peek()) {
      if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (c - '0');
      Take();
    }
    if (Peek() != EOF && !std::isspace(Peek())) return BadToken();
    long long signed_value = negative ? -magnitude : magnitude;
    if (signed_value > INT_MAX || signed_value < INT_MIN) {
      out_of_range = true;
      return Bad;
    }
    value = static_cast<int>(signed_value);
    return Read;
  }
  // Whether anything but white space follows.
  bool MoreTokens() { return SkipSpace(); }
  bool PastLimit() const { return past_limit; }
  // The refused token: its line (from 1), its text and whether it is an
  // integer too large for an int.
  int TokenLine() const { return token_line; }
  const std::string &Token() const { return token; }
  bool OutOfRange() const { return out_of_range; }

private:
  bool SkipSpace()
  {
    for (int c = Peek(); c != EOF && std::isspace(c); c = Peek()) {
      if (c == '\n') line++;
      position++;
    }
    return Peek() != EOF;
  }
  // Moves past the next character, keeping it for the token's text.
  void Take()
  {
    const int c = Peek();
    position++;
    if (token.size() >= max_shown) {
      shortened = true;
    } else if (c > ' ' && c < 127) {
      token += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", static_cast<unsigned>(c));
      token += escaped;
    }
  }
  Result BadToken()
  {
    while (Peek() != EOF && !std::isspace(Peek())) Take();
    if (shortened) token += "...";
    return Bad;
  }
  int Peek()
  {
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
    return static_cast<unsigned char>(buffer[position]);
  }

  static constexpr size_t max_shown = 40;
  FILE *file;
  bool size_known;
  long long taken = 0;
  bool past_limit = false;
  int line = 1, token_line = 0;
  std::string token;
  bool shortened = false, out_of_range = false;
  char buffer[1 << 16];
  size_t position = 0, end = 0;
};

}  // namespace

SegmentIdsRead ReadSegmentIdList(const char *segmentPath, int nfaces, std::vector<int> &ids,
                                 const FacePositions *positions)
{
  SegmentIdsRead read;
  // One id per face position of the mesh file; one per face otherwise.
  const bool by_position = positions && positions->Describe(nfaces);
  read.expected = by_position ? positions->count : nfaces;
  read.leftOut = by_position ? static_cast<long long>(positions->leftOut.size()) : 0;
  FILE *file = std::fopen(segmentPath, "r");
  if (!file) {
    read.status = SegmentIdsRead::CANNOT_OPEN;
    return read;
  }
  std::unique_ptr<IdReader> reader;
  try {
    reader = std::make_unique<IdReader>(file);
    ids.resize(nfaces);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  const std::vector<long long> *left_out = by_position ? &positions->leftOut : nullptr;
  size_t next_left_out = 0;
  int face = 0, skipped = 0;
  for (long long i = 0; i < read.expected; i++) {
    const bool skip = left_out && next_left_out < left_out->size() && (*left_out)[next_left_out] == i;
    int &id = skip ? skipped : ids[face];
    IdReader::Result result = reader->Next(id);
    if (result != IdReader::Read) {
      read.status = SegmentIdsRead::INPUT_ERROR;
      read.idsRead = i;
      read.ended = result == IdReader::End;
      read.pastLimit = reader->PastLimit();
      if (result == IdReader::Bad) {
        read.badLine = reader->TokenLine();
        read.badToken = reader->Token();
        read.outOfRange = reader->OutOfRange();
      }
      std::fclose(file);
      return read;
    }
    if (skip) next_left_out++;
    else face++;
  }
  read.idsRead = read.expected;
  read.moreIds = reader->MoreTokens();
  std::fclose(file);
  return read;
}

namespace {

// What a read that cannot go on says first: "Cannot read seg info from" a
// file that cannot be opened; for an input error "Input error!", then why
// unless the file only ended too soon (false then, for the caller to say).
// True when it said all.
bool ReportReadFailure(const SegmentIdsRead &read, const char *segmentPath, ReportSink &reports)
{
  if (read.status == SegmentIdsRead::CANNOT_OPEN) {
    PrintMessage(reports, ReportStream::output, "Cannot read seg info from %s\n", segmentPath);
    return true;
  }
  PrintMessage(reports, ReportStream::error, "Input error!\n");
  if (read.pastLimit)
    PrintMessage(reports, ReportStream::error,
                 "Segment file %s goes past %lld bytes of input of unknown size: reading stopped\n", segmentPath,
                 UnknownSizeInputLimit());
  else if (read.outOfRange)
    PrintMessage(reports, ReportStream::error, "Segment file %s: line %d: '%s' does not fit an int id (%d to %d)\n",
                 segmentPath, read.badLine, read.badToken.c_str(), INT_MIN, INT_MAX);
  else if (!read.ended)
    PrintMessage(reports, ReportStream::error, "Segment file %s: line %d: '%s' is not an integer id\n", segmentPath,
                 read.badLine, read.badToken.c_str());
  else
    return false;
  return true;
}

}  // namespace

bool ReportSegmentIdsRead(const SegmentIdsRead &read, const char *meshPath, const char *segmentPath, int nfaces,
                          ReportSink &reports)
{
  if (read.status != SegmentIdsRead::OK) {
    if (ReportReadFailure(read, segmentPath, reports)) return false;
    if (read.leftOut == 0)
      PrintMessage(reports, ReportStream::error, "Segment file %s holds %lld ids, but the mesh %s has %d faces\n",
                   segmentPath, read.idsRead, meshPath, nfaces);
    else
      PrintMessage(reports, ReportStream::error,
                   "Segment file %s holds %lld ids, but the mesh %s describes %lld faces (%d read, %lld left out)\n",
                   segmentPath, read.idsRead, meshPath, read.expected, nfaces, read.leftOut);
    return false;
  }
  // A segment file of another mesh would otherwise be scored silently.
  if (read.moreIds && read.leftOut == 0)
    ReportWarning(reports, "Segment file %s holds more ids than the %d faces of the mesh %s: the rest is ignored",
                  segmentPath, nfaces, meshPath);
  else if (read.moreIds)
    ReportWarning(reports,
                  "Segment file %s holds more ids than the %lld faces the mesh %s describes (%d read, %lld left out): "
                  "the rest is ignored",
                  segmentPath, read.expected, meshPath, nfaces, read.leftOut);
  return true;
}

bool ReadPointLabels(const char *labelPath, const char *pointPath, size_t npoints, std::vector<int> &labels,
                     ReportSink &reports, bool *unopened)
{
  if (unopened) *unopened = false;
  if (npoints > static_cast<size_t>(INT_MAX)) {
    PrintMessage(reports, ReportStream::error, "Point file %s holds more than %d points: too many for a segment file\n",
                 pointPath, INT_MAX);
    return false;
  }
  const int n = static_cast<int>(npoints);
  const SegmentIdsRead read = ReadSegmentIdList(labelPath, n, labels);
  if (read.status != SegmentIdsRead::OK) {
    if (unopened) *unopened = read.status == SegmentIdsRead::CANNOT_OPEN;
    if (!ReportReadFailure(read, labelPath, reports))
      PrintMessage(reports, ReportStream::error, "Segment file %s holds %lld ids, but the point file %s holds %d points\n",
                   labelPath, read.idsRead, pointPath, n);
    return false;
  }
  if (read.moreIds) {
    PrintMessage(reports, ReportStream::error, "Segment file %s holds more ids than the %d points of the point file %s\n",
                 labelPath, n, pointPath);
    return false;
  }
  return true;
}

std::vector<int> IdsByFilePosition(const R3Mesh &mesh, const std::vector<int> &faceIds)
{
  const FacePositions &positions = mesh.facePositions;
  const int nfaces = static_cast<int>(faceIds.size());
  if (positions.leftOut.empty() || !positions.Describe(nfaces)) return faceIds;
  std::vector<int> ids;
  ids.reserve(static_cast<size_t>(positions.count));
  size_t next_left_out = 0;
  int face = 0;
  for (long long i = 0; i < positions.count; i++) {
    if (next_left_out < positions.leftOut.size() && positions.leftOut[next_left_out] == i) {
      next_left_out++;
      ids.push_back(faceIds[face > 0 ? face - 1 : 0]);
    } else {
      ids.push_back(faceIds[face++]);
    }
  }
  return ids;
}

void ReportSegmentedMeshRead(const char *meshPath, const char *segmentPath, double seconds, ReportSink &reports)
{
  PrintMessage(reports, ReportStream::output, "Read mesh from %s and %s ...\n  Time = %.2f seconds\n", meshPath,
               segmentPath, seconds);
}

std::unique_ptr<R3Mesh> LoadSegmentedMesh(const char *meshPath, const char *segmentPath, ReportSink &reports,
                                          bool *unopened, bool *meshUnread)
{
  ElapsedTimer timer;
  if (unopened) *unopened = false;
  if (meshUnread) *meshUnread = false;
  auto mesh = std::make_unique<R3Mesh>();
  if (!mesh->LoadFile(meshPath, reports)) {
    if (meshUnread) *meshUnread = true;
    return nullptr;
  }
  std::vector<int> ids;
  const int nfaces = mesh->faces.NEntries();
  const SegmentIdsRead read = ReadSegmentIdList(segmentPath, nfaces, ids, &mesh->facePositions);
  if (!ReportSegmentIdsRead(read, meshPath, segmentPath, nfaces, reports)) {
    if (unopened) *unopened = read.status == SegmentIdsRead::CANNOT_OPEN;
    return nullptr;
  }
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
    labels = std::make_unique<SegmentLabels>(MakeSegmentLabels(mesh, std::move(ids)));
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
