// The library's three reports. Each prints its banner through perror (so the
// text of the current error number follows; with no error number set, the
// banner alone), then the message, while an error stream is set (standard
// error from program start).
#pragma once

#include <cstdio>

#if defined(__GNUC__)
#define MORA_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define MORA_PRINTF(a, b)
#endif

// Prints the fatal report, flushes every stream and aborts the process.
[[noreturn]] void ReportFatal(const char *format, ...) MORA_PRINTF(1, 2);
// Prints the error report and returns.
void ReportError(const char *format, ...) MORA_PRINTF(1, 2);
// Prints the warning while the warning-suppression level is 0 or less.
void ReportWarning(const char *format, ...) MORA_PRINTF(1, 2);

// The stream the reports print to; null silences them.
void SetErrorStream(FILE *stream);
FILE *ErrorStream();
// Warnings print only while this level is 0 or less; it starts at 0.
void SetWarningLevel(int level);
