// The curvature numbers of the vertices on the cuts and elsewhere.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>

#include <sys/stat.h>

#include <mora/Parallel.h>
#include <mora/TextScan.h>

#include "StatsCommon.h"

namespace mora {

namespace {

const int numbers_per_vertex = 6;

bool IsStreamSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The numbers of the text that formatted stream input of a double reads
// one after another, up to the first that could not be read. The text is
// cut at whitespace into pieces read on all threads: a number never spans a
// cut and every read starts by skipping whitespace, so each piece gives the
// numbers a single stream gives there, in far less time on a large file.
std::vector<double> ReadNumbers(const std::string &text)
{
  const size_t npieces = static_cast<size_t>(ThreadCount()) * 4;
  std::vector<size_t> cut(npieces + 1, text.size());
  cut[0] = 0;
  for (size_t p = 1; p < npieces; p++) {
    size_t at = std::max(cut[p - 1], text.size() * p / npieces);
    while (at < text.size() && !IsStreamSpace(text[at])) at++;
    cut[p] = at;
  }
  struct Piece {
    std::vector<double> numbers;
    bool failed = false;
  };
  // A stream over a piece of the text in place.
  struct PieceBuffer : std::streambuf {
    PieceBuffer(const char *begin, const char *end)
    {
      char *from = const_cast<char *>(begin);
      setg(from, from, const_cast<char *>(end));
    }
  };
  std::vector<Piece> pieces(npieces);
  ParallelFor(static_cast<int>(npieces), [&](int p) {
    PieceBuffer buffer(text.data() + cut[p], text.data() + cut[p + 1]);
    std::istream in(&buffer);
    // Filled here and moved in at the end: pieces side by side would share
    // cache lines.
    Piece piece;
    for (;;) {
      in >> std::ws;
      if (in.peek() == std::char_traits<char>::eof()) break;
      double value;
      if (!(in >> value)) {
        piece.failed = true;
        break;
      }
      piece.numbers.push_back(value);
    }
    pieces[p] = std::move(piece);
  });
  size_t total = 0;
  for (const Piece &piece : pieces) total += piece.numbers.size();
  std::vector<double> numbers;
  numbers.reserve(total);
  for (const Piece &piece : pieces) {
    numbers.insert(numbers.end(), piece.numbers.begin(), piece.numbers.end());
    if (piece.failed) break;
  }
  return numbers;
}

CurvatureNumbers ReadCurvatureFile(const char *path)
{
  CurvatureNumbers result;
  FILE *in = std::fopen(path, "rb");
  if (!in) return result;
  result.opened = true;
  std::vector<double> numbers;
  {
    std::string whole;
    const long long size = FileSize(in);
    if (size >= 0) whole.reserve(static_cast<size_t>(size));
    // Input of unknown size (a pipe, a device) is read up to its limit and
    // one byte past it, which tells that it goes on beyond it.
    const long long limit = size >= 0 ? LLONG_MAX : UnknownSizeInputLimit() + 1;
    char chunk[1 << 16];
    for (;;) {
      const long long room = std::min<long long>(sizeof(chunk), limit - static_cast<long long>(whole.size()));
      const size_t n = room > 0 ? std::fread(chunk, 1, static_cast<size_t>(room), in) : 0;
      if (n == 0) break;
      whole.append(chunk, n);
    }
    std::fclose(in);
    if (size < 0 && static_cast<long long>(whole.size()) >= limit) {
      result.pastLimit = true;
      return result;
    }
    numbers = ReadNumbers(whole);
  }
  result.count = numbers.size();

  // A vertex's record reads the same in every segmentation: made once,
  // each number followed by a blank.
  const int nrecords = static_cast<int>(std::min(numbers.size() / numbers_per_vertex, static_cast<size_t>(INT_MAX)));
  result.lines = std::make_shared<const FormattedRecords>(nrecords, numbers_per_vertex * 14 + 1, [&](int k, char *out) {
    int n = 0;
    for (int j = 0; j < numbers_per_vertex; j++) {
      n += FormatNumber(out + n, numbers[static_cast<size_t>(k) * numbers_per_vertex + j]);
      out[n++] = ' ';
    }
    out[n++] = '\n';
    return n;
  });
  return result;
}

bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A regular file that none of the statistics written before the curvature
// statistic (area and angle) can change.
bool ReadableAhead(const char *path)
{
  struct stat curvature;
  if (stat(path, &curvature) != 0 || !S_ISREG(curvature.st_mode)) return false;
  for (const char *extension : {".area", ".areaRatio", ".angleOnCut", ".angleNotOnCut"}) {
    struct stat output;
    if (stat(StatPath(extension).c_str(), &output) == 0 && SameFile(curvature, output)) return false;
  }
  return true;
}

}  // namespace

CurvatureRead BeginCurvatureRead()
{
  const char *path = stats_options.curvaturePath;
  CurvatureRead read;
  read.ahead = ThreadCount() > 1 && ReadableAhead(path);
  read.numbers = BeginWork([path]() { return ReadCurvatureFile(path); }, read.ahead);
  return read;
}

PendingCurvatureStats BeginCurvatureStats(R3Mesh &mesh, const std::vector<SegmentLabels> &segmentations,
                                          std::future<CurvatureNumbers> input)
{
  PendingCurvatureStats pending;
  CurvatureNumbers numbers = input.get();
  pending.opened = numbers.opened;
  pending.pastLimit = numbers.pastLimit;
  if (!numbers.opened || numbers.pastLimit) return pending;
  const int nvertices = mesh.vertices.NEntries();
  const size_t needed = static_cast<size_t>(nvertices) * numbers_per_vertex;
  if (numbers.count < needed) {
    pending.unreadVertex = static_cast<int>(numbers.count / numbers_per_vertex);
    return pending;
  }
  // Each segmentation sorts the vertices into on a cut (an end of a cut
  // edge) and elsewhere, on all threads.
  const std::vector<EdgeEnds> ends = EdgeEndsOf(mesh);
  auto on_cut = std::make_shared<std::vector<std::vector<unsigned char>>>(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()), [&](int i) {
    const SegmentLabels &segmentation = segmentations[i];
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    std::vector<unsigned char> &marks = (*on_cut)[i];
    marks.assign(nvertices, 0);
    for (const EdgeEnds &edge : ends) {
      if (!IsCutEdge(edge, segmentation, trivial)) continue;
      marks[edge.vertex[0]] = 1;
      marks[edge.vertex[1]] = 1;
    }
  });

  pending.lines = std::move(numbers.lines);
  pending.onCut = std::move(on_cut);
  return pending;
}

int EndCurvatureStats(PendingCurvatureStats &pending)
{
  const bool verbose = stats_options.verbose;
  const char *path = stats_options.curvaturePath;
  if (verbose) std::printf("Processing curvature info \n");
  if (!pending.opened) {
    std::fprintf(stderr, "Cannot read curvature info from %s\n", path);
    return 0;
  }
  if (verbose) {
    std::printf("  Reading curvature info from %s\n", path);
    std::fflush(stdout);
  }
  if (pending.pastLimit) {
    std::fprintf(stderr, "Curvature file %s goes past %lld bytes of input of unknown size: reading stopped\n", path,
                 UnknownSizeInputLimit());
    return 0;
  }
  if (pending.unreadVertex >= 0) {
    std::fprintf(stderr, "Curvature info of vertex %d is missing or unreadable in %s (%d numbers per vertex)\n",
                 pending.unreadVertex, path, numbers_per_vertex);
    return 0;
  }
  const unsigned char wanted[2] = {1, 0};
  const char *const extensions[2] = {".curvOnCut", ".curvNotOnCut"};
  CutSplitFiles files = BeginCutSplitFiles(pending.lines, pending.onCut, wanted, extensions);
  const char *const dumped[2] = {"curvature on cut info dumped", "curvature not on cut info dumped"};
  EndCutSplitFiles(files, dumped);
  return 1;
}

}  // namespace mora
