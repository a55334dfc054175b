// Fast text scanning that accepts exactly what the C library's conversions
// accept: ScanDouble is sscanf's "%lf", ScanInt is "%d", PrefixInt is atoi.
// Plain decimal numbers take a fast path; anything else (hexadecimal floats,
// infinities, NaNs, malformed exponents, out-of-range values) is handed to
// the C library itself, so results never differ.
#pragma once

#include <cstdio>
#include <string>

// White space as the C locale's isspace has it.
inline bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Skips white space, converts one number and advances text past it; false
// (text unchanged) when sscanf would convert nothing.
bool ScanDouble(const char *&text, double &value);
bool ScanInt(const char *&text, int &value);
// The decimal integer prefix of a token, 0 when there is none.
int PrefixInt(const char *token);

// Reads a file in large blocks and hands it out the way fgets does with a
// buffer of the given size: at most size - 1 characters, up to and including
// a line break, NUL-terminated.
class LineReader {
public:
  explicit LineReader(FILE *file) : file(file) {}
  LineReader(const LineReader &) = delete;
  LineReader &operator=(const LineReader &) = delete;
  ~LineReader() { delete[] buffer; }
  bool Next(char *line, int size);

private:
  bool Refill();
  FILE *file;
  char *buffer = nullptr;
  size_t position = 0, end = 0;
};

// Size of an open file in bytes, or -1 when it cannot be told.
long long FileSize(FILE *file);
