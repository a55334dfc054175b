#include "Report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <new>

namespace {

FILE *error_stream = stderr;
int warning_level = 0;

void Print(const char *banner, const char *format, va_list args)
{
  // With no system error behind the report, ": Success" would only mislead.
  if (errno != 0) perror(banner);
  else fprintf(stderr, "%s\n", banner);
  vfprintf(error_stream, format, args);
  fputc('\n', error_stream);
  fflush(error_stream);
  fflush(stdout);
  fflush(stderr);
}

}  // namespace

void SetErrorStream(FILE *stream) { error_stream = stream; }
FILE *ErrorStream() { return error_stream; }
void SetWarningLevel(int level) { warning_level = level; }

void ReportFatal(const char *format, ...)
{
  if (error_stream) {
    va_list args;
    va_start(args, format);
    Print("MORA FATAL ERROR.  ABORTING:", format, args);
    va_end(args);
  }
  abort();
}

void ReportError(const char *format, ...)
{
  if (!error_stream) return;
  va_list args;
  va_start(args, format);
  Print("MORA ERROR", format, args);
  va_end(args);
}

void ReportWarning(const char *format, ...)
{
  if (!error_stream || warning_level > 0) return;
  va_list args;
  va_start(args, format);
  Print("MORA WARNING", format, args);
  va_end(args);
}

namespace {

// Memory that cannot be obtained ends the program through the fatal report.
[[noreturn]] void OutOfMemory()
{
  ReportFatal("Unable to allocate memory");
}

const bool new_handler_installed = (std::set_new_handler(OutOfMemory), true);

}  // namespace
