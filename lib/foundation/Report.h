// The library's three reports. Each prints its banner, then the message,
// while an error stream is set (standard error from program start). A report
// given the SystemError behind its failure prints the banner through perror
// with that error number (so ": " and the system's text for it follow); every
// other report prints the banner alone, whatever errno holds (a number left
// over from a call that failed harmlessly elsewhere belongs to no report).
#pragma once

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace mora {

#if defined(__GNUC__)
#define MORA_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define MORA_PRINTF(a, b)
#endif

// The error number (errno) a failed system call left, taken right where it
// failed, for the report of that failure.
struct SystemError {
  int number;
};

// Prints the fatal report, flushes every stream and aborts the process.
[[noreturn]] void ReportFatal(const char *format, ...) MORA_PRINTF(1, 2);
[[noreturn]] void ReportFatal(SystemError error, const char *format, ...) MORA_PRINTF(2, 3);
// Prints the error report and returns.
void ReportError(const char *format, ...) MORA_PRINTF(1, 2);
void ReportError(SystemError error, const char *format, ...) MORA_PRINTF(2, 3);
// Prints the warning while the warning-suppression level is 0 or less.
void ReportWarning(const char *format, ...) MORA_PRINTF(1, 2);
void ReportWarning(SystemError error, const char *format, ...) MORA_PRINTF(2, 3);

// The stream the reports print to; null silences them.
void SetErrorStream(FILE *stream);
FILE *ErrorStream();
// Warnings print only while this level is 0 or less; it starts at 0.
void SetWarningLevel(int level);

// A message the library prints on a stream itself rather than as a report
// (a file that cannot be opened, a segment file that runs short): printed
// there, or kept by the thread's ReportCapture. The format ends its lines.
void PrintMessage(FILE *stream, const char *format, ...) MORA_PRINTF(2, 3);

// What the fatal report throws on a thread that captures its reports.
class FatalReport : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// While a capture lives on a thread, that thread's error reports and
// messages are kept in it instead of printed, its warnings are kept apart,
// and the fatal report throws FatalReport instead of ending the process, so
// that a caller that must go on (an interpreter) gets the failure back.
// Memory that cannot be obtained throws std::bad_alloc there. Captures
// nest; the innermost one keeps. Threads that work for the capturing one
// share its capture through a SharedReportCapture.
class ReportCapture {
public:
  ReportCapture();
  ~ReportCapture();
  ReportCapture(const ReportCapture &) = delete;
  ReportCapture &operator=(const ReportCapture &) = delete;

  // The error reports and messages in order, each as printed but without
  // the banner, lines joined by line breaks and the last one not ended.
  std::string Messages() const;
  std::vector<std::string> Warnings() const;

  // The capture of the calling thread, or null.
  static ReportCapture *Current();
  void KeepMessage(std::string text);
  void KeepWarning(std::string text);

private:
  friend class SharedReportCapture;
  ReportCapture *outer;
  mutable std::mutex lock;
  std::vector<std::string> messages, warnings;
};

// Makes a thread report into another thread's capture (none when null)
// while it lives.
class SharedReportCapture {
public:
  explicit SharedReportCapture(ReportCapture *capture);
  ~SharedReportCapture();
  SharedReportCapture(const SharedReportCapture &) = delete;
  SharedReportCapture &operator=(const SharedReportCapture &) = delete;

private:
  ReportCapture *previous;
};

}  // namespace mora
