// The leading decimal integer of a command-line word as atoi reads it
// (optional blanks and sign, then digits; 0 when there are none), held to
// the range of int instead of overflowing.
#pragma once

#include <climits>
#include <cstdlib>

namespace mora {

inline int LeadingInt(const char *text)
{
  long long value = std::strtoll(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace mora
