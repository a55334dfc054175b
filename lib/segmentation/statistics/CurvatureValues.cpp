#include <mora/CurvatureValues.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <istream>
#include <streambuf>
#include <string>

#include <mora/Parallel.h>
#include <mora/SegmentFilters.h>
#include <mora/TextScan.h>

namespace mora {

namespace {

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

}  // namespace

CurvatureInput ReadCurvatureFile(const char *path)
{
  CurvatureInput result;
  FILE *in = std::fopen(path, "rb");
  if (!in) return result;
  result.opened = true;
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
    result.numbers = ReadNumbers(whole);
  }
  return result;
}

std::vector<unsigned char> MarkCutVertices(const MeshGraph &mesh, const SegmentLabels &segmentation)
{
  std::vector<unsigned char> trivial = MarkTrivialSegments(segmentation);
  std::vector<unsigned char> marks(mesh.NVertices(), 0);
  for (const MeshGraph::Edge &edge : mesh.edges) {
    if (!IsCutEdge(edge, segmentation, trivial)) continue;
    marks[edge.vertex[0]] = 1;
    marks[edge.vertex[1]] = 1;
  }
  return marks;
}

}  // namespace mora
