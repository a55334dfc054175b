/*
 * Prints errors and warnings to standard error under a banner, passes messages through unchanged,
 * and remembers the first stop status.
 */
#include "ConsoleReports.h"

#include <cerrno>
#include <cstdio>

namespace mora {

namespace {

void PrintReport(const char *banner, const std::string &text, int errorNumber)
{
  // With no system error behind the report, ": Success" would only mislead.
  if (errorNumber != 0) {
    // perror takes its text from errno, which other calls may have changed since the report's
    // number was recorded.
    errno = errorNumber;
    std::perror(banner);
  } else {
    std::fprintf(stderr, "%s\n", banner);
  }
  std::fputs(text.c_str(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::fflush(stdout);
}

}  // namespace

void ConsoleReports::Error(const std::string &text, int errorNumber) { PrintReport("MORA ERROR", text, errorNumber); }

void ConsoleReports::Warning(const std::string &text, int errorNumber)
{
  PrintReport("MORA WARNING", text, errorNumber);
}

void ConsoleReports::Message(ReportStream stream, const std::string &text)
{
  FILE *file = stream == ReportStream::output ? stdout : stderr;
  std::fputs(text.c_str(), file);
  std::fflush(file);
}

void ConsoleReports::Stop(int status)
{
  // Later calls are dropped: Stop(-1) followed by Stop(3) leaves the status at -1.
  if (stopped) return;
  stopped = true;
  stopStatus = status;
}

}  // namespace mora
