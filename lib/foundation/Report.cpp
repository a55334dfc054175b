/*
 * Formats printf-style reports and hands the text to the caller's sink, or, for a fatal report, to
 * standard error before aborting. The variadic functions all build their text through Format.
 * CapturedReports keeps what it is told under one mutex, which its readers take too. A per-thread
 * count, raised and lowered by FatalReportsThrow objects, decides whether ReportFatal and the
 * out-of-memory handler throw or end the process.
 */
#include <mora/Report.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <new>

namespace mora {

namespace {

// A count rather than a flag: when the inner of two nested guards goes, 2 drops to 1 and the
// thread still throws.
thread_local int fatal_reports_throw = 0;

// The formatted text.
std::string Format(const char *format, va_list args)
{
  // Measuring uses up an argument list, so the first pass runs on a copy and leaves args for the
  // second.
  va_list copy;
  va_copy(copy, args);
  int size = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative size, vsnprintf's sign of failure, gives empty text just as zero does.
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  // The extra byte is for the terminating null: "abc" has size 3 and needs 4, the last falling on
  // the string's own terminator.
  if (size > 0) vsnprintf(&text[0], text.size() + 1, format, args);
  return text;
}

std::string WithoutTrailingLineBreaks(std::string text)
{
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

void ReportError(ReportSink &sink, const char *format, ...)
{
  // Taken before formatting, which may itself change errno.
  const int error_number = errno;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  sink.Error(text, error_number);
}

void ReportWarning(ReportSink &sink, const char *format, ...)
{
  const int error_number = errno;
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  sink.Warning(text, error_number);
}

void PrintMessage(ReportSink &sink, ReportStream stream, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  sink.Message(stream, text);
}

void CapturedReports::Error(const std::string &text, int)
{
  std::lock_guard<std::mutex> hold(lock);
  messages.push_back(WithoutTrailingLineBreaks(text));
}

void CapturedReports::Warning(const std::string &text, int)
{
  std::lock_guard<std::mutex> hold(lock);
  warnings.push_back(WithoutTrailingLineBreaks(text));
}

void CapturedReports::Message(ReportStream, const std::string &text)
{
  std::lock_guard<std::mutex> hold(lock);
  messages.push_back(WithoutTrailingLineBreaks(text));
}

void CapturedReports::Stop(int status)
{
  std::lock_guard<std::mutex> hold(lock);
  stopped = true;
  stopStatus = status;
}

std::string CapturedReports::Messages() const
{
  std::lock_guard<std::mutex> hold(lock);
  std::string text;
  for (const std::string &message : messages) {
    if (!text.empty()) text += '\n';
    text += message;
  }
  return text;
}

std::vector<std::string> CapturedReports::Warnings() const
{
  std::lock_guard<std::mutex> hold(lock);
  return warnings;
}

bool CapturedReports::Stopped() const
{
  std::lock_guard<std::mutex> hold(lock);
  return stopped;
}

int CapturedReports::StopStatus() const
{
  std::lock_guard<std::mutex> hold(lock);
  return stopStatus;
}

FatalReportsThrow::FatalReportsThrow() { fatal_reports_throw++; }
FatalReportsThrow::~FatalReportsThrow() { fatal_reports_throw--; }
bool FatalReportsThrow::Active() { return fatal_reports_throw > 0; }

void ReportFatal(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  // Thrown before anything is printed, so the catcher alone decides what is shown.
  if (FatalReportsThrow::Active()) throw FatalReport(WithoutTrailingLineBreaks(text));
  // With no system error behind the report, ": Success" would only mislead.
  if (errno != 0) perror("MORA FATAL ERROR.  ABORTING:");
  else fprintf(stderr, "MORA FATAL ERROR.  ABORTING:\n");
  fprintf(stderr, "%s\n", text.c_str());
  fflush(stdout);
  fflush(stderr);
  abort();
}

namespace {

// Memory that cannot be obtained ends the program through the fatal report,
// or, where fatal reports throw, fails the allocation.
[[noreturn]] void OutOfMemory()
{
  // Thrown here because ReportFatal would throw FatalReport, which handlers of std::bad_alloc do
  // not catch. The handler must not simply return either: operator new would try again and call it
  // forever.
  if (FatalReportsThrow::Active()) throw std::bad_alloc();
  ReportFatal("Unable to allocate memory");
}

// Initialised for its side effect: the comma expression installs the handler, then yields true.
const bool new_handler_installed = (std::set_new_handler(OutOfMemory), true);

}  // namespace

}  // namespace mora
