#include <mora/Segmentation.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include <mora/ElapsedTimer.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

int print_verbose = 0;

Segmentation::~Segmentation()
{
  for (int i = 0; i < segments.NEntries(); i++) delete segments.Kth(i);
}

R3Mesh *LoadMesh(const char *meshPath)
{
  ElapsedTimer timer;
  R3Mesh *mesh = new R3Mesh();
  if (!mesh->LoadFile(meshPath)) {
    delete mesh;
    return nullptr;
  }
  if (print_verbose) {
    std::printf("Read mesh from %s ...\n", meshPath);
    std::printf("  Time = %.2f seconds\n", timer.Elapsed());
    std::printf("  # Faces = %d\n", mesh->faces.NEntries());
    std::printf("  # Edges = %d\n", mesh->edges.NEntries());
    std::printf("  # Vertices = %d\n", mesh->vertices.NEntries());
    std::fflush(stdout);
  }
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
      if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (c - '0');
      position++;
    }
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
    return Peek() != EOF;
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

bool ReportSegmentIdsRead(const SegmentIdsRead &read, const char *meshPath, const char *segmentPath, int nfaces)
{
  if (read.status == SegmentIdsRead::CANNOT_OPEN) {
    PrintMessage(stdout, "Cannot read seg info from %s\n", segmentPath);
    return false;
  }
  if (read.status == SegmentIdsRead::INPUT_ERROR) {
    PrintMessage(stderr, "Input error!\n");
    if (read.pastLimit)
      PrintMessage(stderr, "Segment file %s goes past %lld bytes of input of unknown size: reading stopped\n",
                   segmentPath, UnknownSizeInputLimit());
    else if (read.ended)
      PrintMessage(stderr, "Segment file %s holds %d ids, but the mesh %s has %d faces\n", segmentPath, read.idsRead,
                   meshPath, nfaces);
    return false;
  }
  // A segment file of another mesh would otherwise be scored silently.
  errno = 0;  // the warnings are about the file, not a system call
  if (read.moreIds)
    ReportWarning("Segment file %s holds more ids than the %d faces of the mesh %s: the rest is ignored", segmentPath,
                  nfaces, meshPath);
  if (read.clamped)
    ReportWarning("Segment file %s holds ids of %d and above: they are all read as %d", segmentPath, MAX_SEGMENT_ID + 1,
                  MAX_SEGMENT_ID);
  return true;
}

void PrintSegmentedMeshRead(const char *meshPath, const char *segmentPath, double seconds)
{
  std::printf("Read mesh from %s and %s ...\n", meshPath, segmentPath);
  std::printf("  Time = %.2f seconds\n", seconds);
  std::fflush(stdout);
}

void PrintSegmentationReport(double seconds, double area, const std::vector<int> &faceCounts,
                             const std::vector<double> &areas, int nfaces)
{
  std::printf("Created segmentation ...\n");
  std::printf("  Time = %.2f seconds\n", seconds);
  std::printf("  Area = %g\n", area);
  std::printf("  # Segments = %d\n", static_cast<int>(faceCounts.size()));
  for (size_t i = 0; i < faceCounts.size(); i++) {
    double area_percent = area > 0 ? areas[i] * 100 / area : 0;
    std::printf("    %d : %d (%.2f%%) %g (%.2f%%)\n", static_cast<int>(i), faceCounts[i], faceCounts[i] * 100.0 / nfaces,
                areas[i], area_percent);
  }
  std::fflush(stdout);
}

R3Mesh *LoadSegmentedMesh(const char *meshPath, const char *segmentPath, bool *unopened)
{
  ElapsedTimer timer;
  if (unopened) *unopened = false;
  std::unique_ptr<R3Mesh> mesh(new R3Mesh());
  if (!mesh->LoadFile(meshPath)) return nullptr;
  std::vector<int> ids;
  const int nfaces = mesh->faces.NEntries();
  const SegmentIdsRead read = ReadSegmentIdList(segmentPath, nfaces, ids);
  if (!ReportSegmentIdsRead(read, meshPath, segmentPath, nfaces)) {
    if (read.status == SegmentIdsRead::CANNOT_OPEN) {
      if (!unopened) std::exit(1);
      *unopened = true;
    }
    return nullptr;
  }
  for (int i = 0; i < nfaces; i++) mesh->faces.Kth(i)->segment = ids[i];
  if (print_verbose) PrintSegmentedMeshRead(meshPath, segmentPath, timer.Elapsed());
  return mesh.release();
}

Segmentation *BuildSegmentation(R3Mesh *mesh)
{
  ElapsedTimer timer;
  Segmentation *segmentation = new (std::nothrow) Segmentation();
  if (!segmentation) {
    std::fprintf(stderr, "Unable to allocate segmentation\n");
    return nullptr;
  }
  segmentation->mesh = mesh;

  // Ids 0 .. 1048575 are looked up in a direct table; each distinct negative
  // id, which has no place there, gets a segment of its own.
  const int table_size = MAX_SEGMENT_ID + 1;
  Segment **table = static_cast<Segment **>(std::calloc(table_size, sizeof(Segment *)));
  if (!table) ReportFatal("Unable to allocate segment table");
  std::unordered_map<int, Segment *> negative_ids;

  // The first pass finds every face's segment and counts the faces of each,
  // so that each face list is made its final size once instead of growing.
  const int nfaces = mesh->faces.NEntries();
  std::vector<int> counts;
  for (int i = 0; i < nfaces; i++) {
    R3MeshFace *face = mesh->faces.Kth(i);
    int k = face->segment;
    if (k > MAX_SEGMENT_ID) k = MAX_SEGMENT_ID;
    Segment *&slot = (k >= 0) ? table[k] : negative_ids[k];
    if (!slot) {
      slot = new Segment();
      slot->index = segmentation->segments.NEntries();
      slot->id = k;
      segmentation->segments.Insert(slot);
      counts.push_back(0);
    }
    face->data = slot;
    counts[static_cast<size_t>(slot->index)]++;
  }
  for (int s = 0; s < segmentation->segments.NEntries(); s++)
    segmentation->segments.Kth(s)->faces.Resize(counts[static_cast<size_t>(s)]);
  for (int i = 0; i < nfaces; i++) {
    R3MeshFace *face = mesh->faces.Kth(i);
    Segment *segment = static_cast<Segment *>(face->data);
    double area = FaceArea(face);
    segment->faces.Insert(face);
    segment->area += area;
    segmentation->area += area;
  }
  std::free(table);

  if (print_verbose) {
    std::vector<int> counts;
    std::vector<double> areas;
    for (int i = 0; i < segmentation->segments.NEntries(); i++) {
      counts.push_back(segmentation->segments.Kth(i)->faces.NEntries());
      areas.push_back(segmentation->segments.Kth(i)->area);
    }
    PrintSegmentationReport(timer.Elapsed(), segmentation->area, counts, areas, nfaces);
  }
  return segmentation;
}

}  // namespace mora
