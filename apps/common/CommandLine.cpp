/*
 * Matches a program's argument words against a table of options built by chained calls, and
 * answers requests for help or version. Start gives the order: the help or version scan, then the
 * word count, then Parse, which runs the stored callbacks as it meets their words. Parse begins
 * with the same scan, so a line that asks for help changes no setting. The callbacks are kept in
 * the object, so whatever they refer to must outlive the last Parse.
 */
#include "CommandLine.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <mora/Parallel.h>
#include <mora/Report.h>
#include <mora/Version.h>

#include "ConsoleReports.h"

namespace mora {

CommandLine &CommandLine::Flag(const char *word, bool &value)
{
  // The reference is held until Parse runs. The switch can only turn the bool on, so its starting
  // value is the program's default.
  return Flag(word, [&value] { value = true; });
}

CommandLine &CommandLine::Flag(const char *word, std::function<void()> set)
{
  options.push_back({word, false, std::move(set), nullptr, MissingValue::REFUSED});
  return *this;
}

CommandLine &CommandLine::Value(const char *word, std::function<void(const char *)> set, MissingValue missing)
{
  options.push_back({word, true, nullptr, std::move(set), missing});
  return *this;
}

CommandLine &CommandLine::Positional(std::function<bool(const char *)> take)
{
  positional = std::move(take);
  return *this;
}

CommandLine &CommandLine::IgnoreUnknownOptions()
{
  ignoreUnknown = true;
  return *this;
}

const CommandLine::Option *CommandLine::Find(const char *word) const
{
  // Of two options with the same word, the one added first wins. The pointer returned leads into
  // the vector and holds until another option is added.
  for (const Option &option : options)
    if (option.word == word) return &option;
  return nullptr;
}

CommandLine::Result CommandLine::FindHelpOrVersion(int argc, char **argv) const
{
  Result result;
  // "-seg --help" names a file called "--help", it does not ask for help.
  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) result.kind = Result::HELP;
    else if (std::strcmp(word, "--version") == 0) result.kind = Result::VERSION;
    if (result.kind != Result::OK) return result;
    const Option *option = Find(word);
    // Stepping over the value keeps it from being taken for a request: in "-id -h --version" the
    // scan skips "-h" and answers VERSION.
    if (option && option->takesValue) i++;
  }
  return result;
}

CommandLine::Result CommandLine::Parse(int argc, char **argv) const
{
  Result result = FindHelpOrVersion(argc, argv);
  if (result.kind != Result::OK) return result;

  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    // A lone "-" counts as an option here, while an empty word goes to the positional callback.
    if (word[0] != '-') {
      if (!positional || !positional(word)) return {Result::EXTRA_WORD, word};
      continue;
    }
    const Option *option = Find(word);
    if (!option) {
      // Only the word itself is passed over; in "-debug a" the "a" is still read as a positional
      // word.
      if (ignoreUnknown) continue;
      return {Result::UNKNOWN_OPTION, word};
    }
    if (!option->takesValue) {
      option->set();
      continue;
    }
    if (i + 1 < argc) {
      option->setValue(argv[++i]);
      continue;
    }
    switch (option->missing) {
    case MissingValue::REFUSED: return {Result::MISSING_VALUE, word};
    case MissingValue::NONE: option->setValue(nullptr); break;
    case MissingValue::IGNORED: break;
    }
    i++;
  }
  return result;
}

CommandLine::Result CommandLine::Start(int argc, char **argv, const ProgramInfo &info, int fewest,
                                       const char *usage) const
{
  // A write into a pipe whose reader has gone fails (EPIPE) and is
  // reported as any other failed write, the program going on as after a
  // full disk; the signal would end it with no word and its later files
  // unwritten.
  std::signal(SIGPIPE, SIG_IGN);
  // Comes before the word count, so that "prog -h" gets the help even where two words are the
  // fewest.
  const Result answer = FindHelpOrVersion(argc, argv);
  if (AnswerHelpOrVersion(answer, info)) return answer;
  if (argc < fewest) {
    std::fputs(usage, stdout);
    return {Result::USAGE, nullptr};
  }
  // Options read before a refused word have already taken effect when this returns.
  const Result result = Parse(argc, argv);
  if (result.Refused()) std::fprintf(stderr, "Invalid program argument: %s", result.word);
  else WarnOfUnusableThreadSetting();
  return result;
}

void WarnOfUnusableThreadSetting()
{
  if (const char *setting = UnusableThreadSetting()) {
    ConsoleReports reports;
    ReportWarning(reports, "%s", UnusableThreadSettingWarning(setting).c_str());
  }
}

bool AnswerHelpOrVersion(const CommandLine::Result &result, const ProgramInfo &info)
{
  if (result.kind == CommandLine::Result::HELP) std::fputs(info.help, stdout);
  else if (result.kind == CommandLine::Result::VERSION) std::printf("%s %s\n", info.name, MoraVersion());
  else return false;
  std::fflush(stdout);
  return true;
}

}  // namespace mora
