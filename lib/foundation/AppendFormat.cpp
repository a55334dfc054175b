/*
 * Formats on the stack first; text that does not fit is formatted again at the length that pass
 * returned.
 */
#include <mora/AppendFormat.h>

#include <cstdarg>
#include <cstdio>

namespace mora {

void AppendFormat(std::string &text, const char *format, ...)
{
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof(buffer)) {
    text.append(buffer, n);
    return;
  }
  std::string long_text(static_cast<size_t>(n) + 1, '\0');
  // The first pass used up args, so the list must be started again.
  va_start(args, format);
  std::vsnprintf(&long_text[0], long_text.size(), format, args);
  va_end(args);
  text.append(long_text.data(), n);
}

}  // namespace mora
