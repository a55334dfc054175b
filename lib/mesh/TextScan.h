// Fast text scanning that accepts exactly what the C library's conversions
// accept: ScanDouble is sscanf's "%lf", ScanInt is "%d", PrefixInt is atoi.
// Plain decimal numbers take a fast path; anything else (hexadecimal floats,
// infinities, NaNs, malformed exponents, out-of-range values) is handed to
// the C library itself, so results never differ.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include <mora/Report.h>

namespace mora {

// White space as the C locale's isspace has it.
inline bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips white space, converts one number and advances text past it; false
// (text unchanged) when sscanf would convert nothing.
bool ScanDouble(const char *&text, double &value);
bool ScanInt(const char *&text, int &value);
// The decimal integer prefix of a token, 0 when there is none.
int PrefixInt(const char *token);

// Integers read wide, held to the range of long long instead of wrapping,
// so that a number too large for an index is an index no file has.
// ScanLong skips white space and advances past the digits ("%lld"); false
// when there are none. PrefixLong is the integer prefix of a token, 0 when
// there is none.
bool ScanLong(const char *&text, long long &value);
long long PrefixLong(const char *token);
// Whether the whole token (up to its NUL) is one decimal integer (an
// optional sign, then digits) within the range of long long, or one number
// as ScanDouble reads it.
bool WholeInteger(const char *token, long long &value);
bool WholeNumber(const char *token, double &value);

// Input whose size cannot be told (a pipe, a FIFO, a device) is read up to
// this many bytes and refused beyond it, so that an endless stream ends.
// Files of known size are read whole whatever their size.
long long UnknownSizeInputLimit();
void SetUnknownSizeInputLimit(long long bytes);
// Lines longer than this are refused, whatever the input.
constexpr size_t MAX_LINE_BYTES = 8u << 20;

// Reads text in large blocks and hands it out line by line, each line whole
// (up to and including its line break, NUL-terminated, writable in place
// until the next call), however long it is up to MAX_LINE_BYTES. A line
// past that bound, input of unknown size past its limit, or a read error is
// reported (naming the line and the file) and ends the input: Next returns
// null and Failed tells it from the end of the file.
class LineReader {
public:
  // Its failures are said in the reports.
  LineReader(FILE *file, const char *path, ReportSink &reports);
  LineReader(const LineReader &) = delete;
  LineReader &operator=(const LineReader &) = delete;
  char *Next();
  size_t Length() const { return length; }  // of the last line handed out
  int LineNumber() const { return line_number; }
  bool Failed() const { return failed; }

private:
  bool Refill();
  FILE *file;
  const char *path;
  ReportSink &reports;
  bool size_known;
  long long taken = 0;  // bytes read from the file so far
  std::unique_ptr<char[]> buffer;  // one byte longer than a block, for a NUL
  size_t position = 0, end = 0;
  // A line that lies within the buffer is handed out in place: the byte
  // after it is kept here while a NUL stands in for it.
  char *held = nullptr;
  char held_byte = 0;
  std::string line;  // a line that spans blocks
  size_t length = 0;
  int line_number = 0;
  bool failed = false;
};

// Size of an open regular file in bytes, or -1 when it cannot be told.
long long FileSize(FILE *file);

}  // namespace mora
