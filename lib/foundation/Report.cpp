#include <mora/Report.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <new>

namespace mora {

namespace {

thread_local int fatal_reports_throw = 0;

// The formatted text.
std::string Format(const char *format, va_list args)
{
  va_list copy;
  va_copy(copy, args);
  int size = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) vsnprintf(&text[0], text.size() + 1, format, args);
  return text;
}

std::string WithoutTrailingLineBreaks(std::string text)
{
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

// Each report formats its text and hands it to the sink at once (Format
// copies the arguments it measures with, so they are read once more).
void ReportError(ReportSink &sink, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  sink.Error(Format(format, args), 0);
  va_end(args);
}

void ReportError(ReportSink &sink, SystemError error, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  sink.Error(Format(format, args), error.number);
  va_end(args);
}

void ReportWarning(ReportSink &sink, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  sink.Warning(Format(format, args), 0);
  va_end(args);
}

void ReportWarning(ReportSink &sink, SystemError error, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  sink.Warning(Format(format, args), error.number);
  va_end(args);
}

void PrintMessage(ReportSink &sink, ReportStream stream, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  sink.Message(stream, Format(format, args));
  va_end(args);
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

namespace {

[[noreturn]] void Fatal(int error_number, const std::string &text)
{
  if (FatalReportsThrow::Active()) throw FatalReport(WithoutTrailingLineBreaks(text));
  // Only the error of the failure reported is printed.
  if (error_number != 0) {
    errno = error_number;
    perror("MORA FATAL ERROR.  ABORTING:");
  } else {
    fprintf(stderr, "MORA FATAL ERROR.  ABORTING:\n");
  }
  fprintf(stderr, "%s\n", text.c_str());
  fflush(stdout);
  fflush(stderr);
  abort();
}

}  // namespace

void ReportFatal(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  Fatal(0, text);
}

void ReportFatal(SystemError error, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  Fatal(error.number, text);
}

namespace {

// Memory that cannot be obtained ends the program through the fatal report,
// or, where fatal reports throw, fails the allocation.
[[noreturn]] void OutOfMemory()
{
  if (FatalReportsThrow::Active()) throw std::bad_alloc();
  ReportFatal(SystemError{ENOMEM}, "Unable to allocate memory");
}

const bool new_handler_installed = (std::set_new_handler(OutOfMemory), true);

}  // namespace

}  // namespace mora
