// The curvature numbers of the vertices on the cuts and elsewhere.
#include <algorithm>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>

#include "Parallel.h"
#include "StatsCommon.h"

namespace {

const int numbers_per_vertex = 6;

bool IsStreamSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The first count numbers of the text as formatted stream input of a double
// reads them one after another; how many were read before the first that
// could not be (count when all were). The text is cut at whitespace into
// pieces read on all threads: a number never spans a cut and every read
// starts by skipping whitespace, so each piece gives the numbers a single
// stream gives there, in far less time on a large file.
size_t ReadNumbers(const std::string &text, size_t count, std::vector<double> &numbers)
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
  numbers.clear();
  numbers.reserve(count);
  for (const Piece &piece : pieces) {
    for (double value : piece.numbers) {
      if (numbers.size() == count) return count;
      numbers.push_back(value);
    }
    if (numbers.size() == count || piece.failed) break;
  }
  return numbers.size();
}

// Records of the vertices on a cut (wanted 1) or elsewhere (wanted 0),
// segmentation by segmentation.
void WriteCurvatures(const FormattedRecords &lines, const std::vector<std::vector<unsigned char>> &on_cut,
                     unsigned char wanted, const char *extension)
{
  StatFile out(StatPath(extension));
  out.SelectedRecords(lines, on_cut, wanted);
}

}  // namespace

int CurvatureStats(R3Mesh &mesh, const std::vector<SegmentLabels> &segmentations)
{
  const bool verbose = stats_options.verbose;
  const char *path = stats_options.curvaturePath;
  if (verbose) std::printf("Processing curvature info \n");

  FILE *in = std::fopen(path, "rb");
  if (!in) {
    std::fprintf(stderr, "Cannot read curvature info from %s\n", path);
    return 0;
  }
  if (verbose) {
    std::printf("  Reading curvature info from %s\n", path);
    std::fflush(stdout);
  }
  const int nvertices = mesh.vertices.NEntries();
  const size_t needed = static_cast<size_t>(nvertices) * numbers_per_vertex;
  std::vector<double> records;
  {
    std::string whole;
    char chunk[1 << 16];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), in)) > 0;) whole.append(chunk, n);
    const size_t read = ReadNumbers(whole, needed, records);
    if (read < needed) {
      std::fprintf(stderr, "Curvature info of vertex %d is missing or unreadable in %s (%d numbers per vertex)\n",
                   static_cast<int>(read / numbers_per_vertex), path, numbers_per_vertex);
      std::fclose(in);
      return 0;
    }
  }
  std::fclose(in);

  // A vertex's record reads the same in every segmentation: made once,
  // each number followed by a blank.
  const FormattedRecords lines(nvertices, numbers_per_vertex * 14 + 1, [&](int k, char *out) {
    int n = 0;
    for (int j = 0; j < numbers_per_vertex; j++) {
      n += FormatNumber(out + n, records[static_cast<size_t>(k) * numbers_per_vertex + j]);
      out[n++] = ' ';
    }
    out[n++] = '\n';
    return n;
  });

  // Each segmentation sorts the vertices into on a cut (an end of a cut
  // edge) and elsewhere, on all threads.
  const std::vector<EdgeEnds> ends = EdgeEndsOf(mesh);
  std::vector<std::vector<unsigned char>> on_cut(segmentations.size());
  ParallelFor(static_cast<int>(segmentations.size()), [&](int i) {
    const SegmentLabels &segmentation = segmentations[i];
    std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
    on_cut[i].assign(nvertices, 0);
    for (const EdgeEnds &edge : ends) {
      if (!IsCutEdge(edge, segmentation, trivial)) continue;
      on_cut[i][edge.vertex[0]] = 1;
      on_cut[i][edge.vertex[1]] = 1;
    }
  });

  WriteCurvatures(lines, on_cut, 1, ".curvOnCut");
  if (verbose) std::printf("curvature on cut info dumped\n");
  WriteCurvatures(lines, on_cut, 0, ".curvNotOnCut");
  if (verbose) {
    std::printf("curvature not on cut info dumped\n");
    std::fflush(stdout);
  }
  return 1;
}
