// printf-style formatting onto the end of a string, for reports that are
// composed on a worker thread and printed later in order.
#pragma once

#include <string>

namespace mora {

void AppendFormat(std::string &text, const char *format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace mora
