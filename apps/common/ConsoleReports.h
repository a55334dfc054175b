// The programs' report sink: it prints every report as the programs print
// it. Error reports and warnings go to standard error after their banner
// ("MORA ERROR" or "MORA WARNING", through perror with the report's error
// number, so the system's text follows when there is one), messages and
// progress reports to their stream as they are; each stream is flushed.
#pragma once

#include <mora/Report.h>

namespace mora {

class ConsoleReports : public ReportSink {
public:
  explicit ConsoleReports(bool verbose = false) : ReportSink(verbose) {}
  void Error(const std::string &text, int errorNumber) override;
  void Warning(const std::string &text, int errorNumber) override;
  void Message(ReportStream stream, const std::string &text) override;
  // Remembered: the program ends with the status once the call returns.
  void Stop(int status) override;

  bool Stopped() const { return stopped; }
  int StopStatus() const { return stopStatus; }

private:
  bool stopped = false;
  int stopStatus = 0;
};

}  // namespace mora
