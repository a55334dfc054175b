#include <mora/TextScan.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <mora/Report.h>

namespace mora {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Accumulates decimal digits the way strtol does, saturating at the long
// range, then narrows to int as the scanf family does.
int NarrowDigits(const char *&p, bool negative)
{
  unsigned long long magnitude = 0;
  bool saturated = false;
  while (IsDigit(*p)) {
    if (!saturated) {
      // Past a tenth of the limit the next digit passes it, and multiplying
      // would wrap around.
      if (magnitude > (static_cast<unsigned long long>(LONG_MAX) + 1) / 10) {
        saturated = true;
      } else {
        magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
        if (magnitude > static_cast<unsigned long long>(LONG_MAX) + 1) saturated = true;
      }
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
  while (IsCSpace(*p)) p++;
  const char *start = p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  const char *mantissa = p;
  // The digits are gathered as an integer and a power of ten on the way.
  unsigned long long digits_value = 0;
  int digits = 0, significant = 0, exponent = 0;
  while (IsDigit(*p)) {
    if (significant < 19) {
      digits_value = digits_value * 10 + static_cast<unsigned>(*p - '0');
      if (digits_value) significant++;
    } else {
      exponent++;
    }
    p++;
    digits++;
  }
  bool hex_prefix = (digits == 1 && *mantissa == '0' && (*p == 'x' || *p == 'X'));
  if (*p == '.') {
    p++;
    while (IsDigit(*p)) {
      if (significant < 19) {
        digits_value = digits_value * 10 + static_cast<unsigned>(*p - '0');
        if (digits_value) significant++;
        exponent--;
      }
      p++;
      digits++;
    }
  }
  bool regular = digits > 0 && !hex_prefix;
  if (regular && (*p == 'e' || *p == 'E')) {
    const char *q = p + 1;
    bool negative_exponent = false;
    if (*q == '+' || *q == '-') negative_exponent = (*q++ == '-');
    if (IsDigit(*q)) {
      int written = 0;
      while (IsDigit(*q)) {
        if (written < 100000) written = written * 10 + (*q - '0');
        q++;
      }
      exponent += negative_exponent ? -written : written;
      p = q;
    } else {
      regular = false;  // a dangling exponent marker: let the C library decide
    }
  }
  if (regular) {
    // An integer below 2^53 times an exactly representable power of ten is
    // rounded once, so the product or quotient is the correctly rounded value
    // that strtod gives too.
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (digits_value < (1ull << 53) && exponent >= -22 && exponent <= 22) {
      double parsed = static_cast<double>(digits_value);
      parsed = exponent >= 0 ? parsed * powers[exponent] : parsed / powers[-exponent];
      value = negative ? -parsed : parsed;
      text = p;
      return true;
    }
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
  // A number out of range sets errno; that is no system error, and a later
  // report must not print it as its cause.
  const int saved_errno = errno;
  const int scanned = std::sscanf(start, "%lf%n", &parsed, &consumed);
  errno = saved_errno;
  if (scanned != 1) return false;
  value = parsed;
  text = start + consumed;
  return true;
}

bool ScanInt(const char *&text, int &value)
{
  const char *p = text;
  while (IsCSpace(*p)) p++;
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
  while (IsCSpace(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (!IsDigit(*p)) return 0;
  return NarrowDigits(p, negative);
}

namespace {

long long unknown_size_limit = 1ll << 30;

// Decimal digits accumulated the way strtoll does, saturating at its range.
long long LongDigits(const char *&p, bool negative, bool *overflow)
{
  const unsigned long long limit = negative ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
  unsigned long long magnitude = 0;
  bool saturated = false;
  while (IsDigit(*p)) {
    unsigned digit = static_cast<unsigned>(*p - '0');
    if (!saturated && magnitude > (limit - digit) / 10) saturated = true;
    if (!saturated) magnitude = magnitude * 10 + digit;
    p++;
  }
  if (overflow) *overflow = saturated;
  if (saturated) return negative ? LLONG_MIN : LLONG_MAX;
  return negative ? -static_cast<long long>(magnitude - 1) - 1 : static_cast<long long>(magnitude);
}

}  // namespace

bool ScanLong(const char *&text, long long &value)
{
  const char *p = text;
  while (IsCSpace(*p)) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (!IsDigit(*p)) return false;
  value = LongDigits(p, negative, nullptr);
  text = p;
  return true;
}

long long PrefixLong(const char *token)
{
  long long value;
  return ScanLong(token, value) ? value : 0;
}

bool WholeInteger(const char *token, long long &value)
{
  const char *p = token;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  if (!IsDigit(*p)) return false;
  bool overflow;
  value = LongDigits(p, negative, &overflow);
  return !overflow && *p == '\0';
}

bool WholeNumber(const char *token, double &value)
{
  const char *p = token;
  if (IsCSpace(*p) || !ScanDouble(p, value)) return false;
  return *p == '\0';
}

long long UnknownSizeInputLimit() { return unknown_size_limit; }
void SetUnknownSizeInputLimit(long long bytes) { unknown_size_limit = bytes; }

LineReader::LineReader(FILE *file, const char *path, ReportSink &reports)
    : file(file), path(path), reports(reports), size_known(FileSize(file) >= 0) {}


bool LineReader::Refill()
{
  const size_t block = 1 << 20;
  if (!buffer) buffer = std::make_unique<char[]>(block + 1);
  position = 0;
  size_t want = block;
  // One byte past the limit tells that the input goes on beyond it.
  if (!size_known && static_cast<long long>(want) > unknown_size_limit + 1 - taken)
    want = static_cast<size_t>(unknown_size_limit + 1 - taken);
  end = want > 0 ? std::fread(buffer.get(), 1, want, file) : 0;
  taken += static_cast<long long>(end);
  if (!size_known && taken > unknown_size_limit) {
    errno = 0;  // a bound of ours, not a failed system call
    ReportError(reports, "Input of unknown size from %s goes past %lld bytes: reading stopped", path, unknown_size_limit);
    failed = true;
  } else if (end == 0 && std::ferror(file)) {
    ReportError(reports, "Unable to read line %d of file %s", line_number + 1, path);
    failed = true;
  }
  if (failed) end = 0;
  return end > 0;
}

char *LineReader::Next()
{
  if (held) {
    *held = held_byte;
    held = nullptr;
  }
  if (failed) return nullptr;
  // Most lines lie within the buffer and are handed out without a copy.
  if (position < end) {
    char *from = buffer.get() + position;
    char *newline = static_cast<char *>(std::memchr(from, '\n', end - position));
    if (newline) {
      held = newline + 1;
      held_byte = *held;
      *held = '\0';
      length = static_cast<size_t>(held - from);
      position += length;
      line_number++;
      return from;
    }
  }
  line.clear();
  while (!failed) {
    if (position == end && !Refill()) break;
    const char *from = buffer.get() + position;
    size_t available = end - position;
    const char *newline = static_cast<const char *>(std::memchr(from, '\n', available));
    size_t take = newline ? static_cast<size_t>(newline - from) + 1 : available;
    if (line.size() + take > MAX_LINE_BYTES) {
      errno = 0;  // a bound of ours, not a failed system call
      ReportError(reports, "Line %d in file %s is longer than %zu bytes", line_number + 1, path, MAX_LINE_BYTES);
      failed = true;
      break;
    }
    line.append(from, take);
    position += take;
    if (newline) break;
  }
  if (failed || line.empty()) {
    length = 0;
    return nullptr;
  }
  line_number++;
  length = line.size();
  return &line[0];
}

long long FileSize(FILE *file)
{
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<long long>(info.st_size);
}

}  // namespace mora
