// How the library says what it has to say. It never prints and never ends
// the process by itself: a call that can fail, warn or report its progress
// takes the ReportSink its caller passes in and says it there, and a
// failure also comes back as the call's result. The programs pass a sink
// that prints (apps/common/ConsoleReports); an interpreter one that keeps.
//
// Only the fatal report, for what cannot happen in a sound program (and for
// memory that cannot be had), prints and aborts.
#pragma once

#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define MORA_PRINTF(a, b) __attribute__((format(printf, a, b)))
#else
#define MORA_PRINTF(a, b)
#endif

namespace mora {

// Where a plain message belongs: with the programs' output or their errors.
enum class ReportStream { output, error };

class ReportSink {
public:
  // verbose: the caller wants the progress reports (the programs' "-v").
  explicit ReportSink(bool verbose = false) : verbose(verbose) {}
  virtual ~ReportSink() = default;

  // An error report, why a call fails: the text as formatted, and the
  // system's error number at the time (0 when no system call is behind it).
  virtual void Error(const std::string &text, int errorNumber) = 0;
  virtual void Warning(const std::string &text, int errorNumber) = 0;
  // Text that ends its lines: a message about a failure, or (while
  // Verbose()) a progress report.
  virtual void Message(ReportStream stream, const std::string &text) = 0;
  // The input is so broken that the programs end at once, with this status
  // (a PLY file that ends inside an element). The call fails all the same.
  virtual void Stop(int status) = 0;

  bool Verbose() const { return verbose; }

private:
  bool verbose;
};

// printf-style reports into a sink; errors and warnings take errno along.
void ReportError(ReportSink &sink, const char *format, ...) MORA_PRINTF(2, 3);
void ReportWarning(ReportSink &sink, const char *format, ...) MORA_PRINTF(2, 3);
void PrintMessage(ReportSink &sink, ReportStream stream, const char *format, ...) MORA_PRINTF(3, 4);

// A sink that keeps what it is told, from any number of threads.
class CapturedReports : public ReportSink {
public:
  explicit CapturedReports(bool verbose = false) : ReportSink(verbose) {}
  void Error(const std::string &text, int errorNumber) override;
  void Warning(const std::string &text, int errorNumber) override;
  void Message(ReportStream stream, const std::string &text) override;
  void Stop(int status) override;

  // The error reports and messages in order, each without its trailing
  // line breaks, joined by line breaks.
  std::string Messages() const;
  std::vector<std::string> Warnings() const;
  // Whether Stop was called, and with which status.
  bool Stopped() const;
  int StopStatus() const;

private:
  mutable std::mutex lock;
  std::vector<std::string> messages, warnings;
  bool stopped = false;
  int stopStatus = 0;
};

// A sink that forgets everything (the fuzz targets read files by the
// million).
class SilentReports : public ReportSink {
public:
  void Error(const std::string &, int) override {}
  void Warning(const std::string &, int) override {}
  void Message(ReportStream, const std::string &) override {}
  void Stop(int) override {}
};

// Prints the fatal report ("MORA FATAL ERROR.  ABORTING:" through perror,
// then the message) on standard error, flushes every stream and aborts the
// process; on a thread inside FatalReportsThrow it throws FatalReport
// instead.
[[noreturn]] void ReportFatal(const char *format, ...) MORA_PRINTF(1, 2);

class FatalReport : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// While one lives on a thread, the fatal report throws FatalReport there and
// memory that cannot be obtained throws std::bad_alloc instead of ending the
// process, so that a caller that must go on (an interpreter, a search that
// only fails for want of memory) gets the failure back. They nest; the
// threads of ParallelFor take the calling thread's setting.
class FatalReportsThrow {
public:
  FatalReportsThrow();
  ~FatalReportsThrow();
  FatalReportsThrow(const FatalReportsThrow &) = delete;
  FatalReportsThrow &operator=(const FatalReportsThrow &) = delete;
  // Whether one lives on the calling thread.
  static bool Active();
};

}  // namespace mora
