#include <mora/Report.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <new>

namespace mora {

namespace {

FILE *error_stream = stderr;
int warning_level = 0;
thread_local ReportCapture *current_capture = nullptr;

void Print(const char *banner, int error, const char *format, va_list args)
{
  // Only the error of the failure reported is printed: perror with that
  // number, errno as it was afterwards.
  if (error != 0) {
    const int saved = errno;
    errno = error;
    perror(banner);
    errno = saved;
  } else {
    fprintf(stderr, "%s\n", banner);
  }
  vfprintf(error_stream, format, args);
  fputc('\n', error_stream);
  fflush(error_stream);
  fflush(stdout);
  fflush(stderr);
}

// The formatted text, its trailing line breaks dropped.
std::string Format(const char *format, va_list args)
{
  va_list copy;
  va_copy(copy, args);
  int size = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) vsnprintf(&text[0], text.size() + 1, format, args);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

void SetErrorStream(FILE *stream) { error_stream = stream; }
FILE *ErrorStream() { return error_stream; }
void SetWarningLevel(int level) { warning_level = level; }

ReportCapture::ReportCapture() : outer(current_capture) { current_capture = this; }
ReportCapture::~ReportCapture() { current_capture = outer; }
ReportCapture *ReportCapture::Current() { return current_capture; }

SharedReportCapture::SharedReportCapture(ReportCapture *capture) : previous(current_capture)
{
  current_capture = capture;
}
SharedReportCapture::~SharedReportCapture() { current_capture = previous; }

void ReportCapture::KeepMessage(std::string text)
{
  std::lock_guard<std::mutex> hold(lock);
  messages.push_back(std::move(text));
}

void ReportCapture::KeepWarning(std::string text)
{
  std::lock_guard<std::mutex> hold(lock);
  warnings.push_back(std::move(text));
}

std::vector<std::string> ReportCapture::Warnings() const
{
  std::lock_guard<std::mutex> hold(lock);
  return warnings;
}

std::string ReportCapture::Messages() const
{
  std::lock_guard<std::mutex> hold(lock);
  std::string text;
  for (const std::string &message : messages) {
    if (!text.empty()) text += '\n';
    text += message;
  }
  return text;
}

namespace {

// Keeps the fatal report in the thread's capture and says so (with its
// text), or prints it.
bool Fatal(int error, const char *format, va_list args, std::string &text)
{
  if (ReportCapture *capture = current_capture) {
    text = Format(format, args);
    capture->KeepMessage(text);
    return true;
  }
  if (error_stream) Print("MORA FATAL ERROR.  ABORTING:", error, format, args);
  return false;
}

[[noreturn]] void EndFatal(bool captured, const std::string &text)
{
  if (captured) throw FatalReport(text);
  abort();
}

void Error(int error, const char *format, va_list args)
{
  if (current_capture) current_capture->KeepMessage(Format(format, args));
  else if (error_stream) Print("MORA ERROR", error, format, args);
}

void Warning(int error, const char *format, va_list args)
{
  if (warning_level > 0) return;
  if (current_capture) current_capture->KeepWarning(Format(format, args));
  else if (error_stream) Print("MORA WARNING", error, format, args);
}

}  // namespace

void ReportFatal(const char *format, ...)
{
  std::string text;
  va_list args;
  va_start(args, format);
  const bool captured = Fatal(0, format, args, text);
  va_end(args);
  EndFatal(captured, text);
}

void ReportFatal(SystemError error, const char *format, ...)
{
  std::string text;
  va_list args;
  va_start(args, format);
  const bool captured = Fatal(error.number, format, args, text);
  va_end(args);
  EndFatal(captured, text);
}

void ReportError(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  Error(0, format, args);
  va_end(args);
}

void ReportError(SystemError error, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  Error(error.number, format, args);
  va_end(args);
}

void ReportWarning(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  Warning(0, format, args);
  va_end(args);
}

void ReportWarning(SystemError error, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  Warning(error.number, format, args);
  va_end(args);
}

void PrintMessage(FILE *stream, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  if (current_capture) {
    current_capture->KeepMessage(Format(format, args));
  } else {
    vfprintf(stream, format, args);
    fflush(stream);
  }
  va_end(args);
}

namespace {

// Memory that cannot be obtained ends the program through the fatal report,
// or, where the reports are captured, fails the allocation.
[[noreturn]] void OutOfMemory()
{
  if (current_capture) throw std::bad_alloc();
  ReportFatal(SystemError{ENOMEM}, "Unable to allocate memory");
}

const bool new_handler_installed = (std::set_new_handler(OutOfMemory), true);

}  // namespace

}  // namespace mora
