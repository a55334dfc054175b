#include "TextScan.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Accumulates decimal digits the way strtol does, saturating at the long
// range, then narrows to int as the scanf family does.
int NarrowDigits(const char *&p, bool negative)
{
  unsigned long long magnitude = 0;
  bool saturated = false;
  while (IsDigit(*p)) {
    if (!saturated) {
      magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
      if (magnitude > static_cast<unsigned long long>(LONG_MAX) + 1) saturated = true;
    }
    p++;
  }
  long value;
  if (negative) value = (saturated || magnitude > static_cast<unsigned long long>(LONG_MAX) + 1) ? LONG_MIN : -static_cast<long>(magnitude - 1) - 1;
  else value = (saturated || magnitude > static_cast<unsigned long long>(LONG_MAX)) ? LONG_MAX : static_cast<long>(magnitude);
  return static_cast<int>(value);
}

}  // namespace

bool ScanDouble(const char *&text, double &value)
{
  const char *p = text;
  while (IsSpace(*p)) p++;
  const char *start = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  const char *mantissa = p;
  int digits = 0;
  while (IsDigit(*p)) { p++; digits++; }
  bool hex_prefix = (digits == 1 && *mantissa == '0' && (*p == 'x' || *p == 'X'));
  if (*p == '.') {
    p++;
    while (IsDigit(*p)) { p++; digits++; }
  }
  bool regular = digits > 0 && !hex_prefix;
  if (regular && (*p == 'e' || *p == 'E')) {
    const char *q = p + 1;
    if (*q == '+' || *q == '-') q++;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) q++;
      p = q;
    } else {
      regular = false;  // a dangling exponent marker: let the C library decide
    }
  }
  if (regular) {
    double parsed;
    auto result = std::from_chars(mantissa, p, parsed);
    if (result.ec == std::errc() && result.ptr == p) {
      value = negative ? -parsed : parsed;
      text = p;
      return true;
    }
  }
  int consumed = 0;
  double parsed;
  if (std::sscanf(start, "%lf%n", &parsed, &consumed) != 1) return false;
  value = parsed;
  text = start + consumed;
  return true;
}

bool ScanInt(const char *&text, int &value)
{
  const char *p = text;
  while (IsSpace(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (!IsDigit(*p)) return false;
  value = NarrowDigits(p, negative);
  text = p;
  return true;
}

int PrefixInt(const char *token)
{
  const char *p = token;
  while (IsSpace(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (!IsDigit(*p)) return 0;
  return NarrowDigits(p, negative);
}

bool LineReader::Refill()
{
  if (!buffer) buffer = new char[1 << 20];
  position = 0;
  end = std::fread(buffer, 1, 1 << 20, file);
  return end > 0;
}

bool LineReader::Next(char *line, int size)
{
  int length = 0;
  while (length < size - 1) {
    if (position == end && !Refill()) break;
    size_t room = static_cast<size_t>(size - 1 - length);
    size_t available = end - position;
    size_t take = available < room ? available : room;
    const char *from = buffer + position;
    const char *newline = static_cast<const char *>(std::memchr(from, '\n', take));
    if (newline) take = static_cast<size_t>(newline - from) + 1;
    std::memcpy(line + length, from, take);
    length += static_cast<int>(take);
    position += take;
    if (newline) break;
  }
  line[length] = '\0';
  return length > 0;
}

long long FileSize(FILE *file)
{
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long long>(info.st_size);
}
