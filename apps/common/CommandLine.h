// The one reader of command lines that every program fills its options
// struct with. A program names its switches, its options with a value and
// what takes its positional words; Parse reads the words in order and says
// where it stopped, and the program prints its own message for that and
// ends with its own status. Nothing here prints or ends the program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mora {

struct ProgramInfo;

class CommandLine {
public:
  // What an option with a value does as the last word of the line.
  enum class MissingValue {
    REFUSED,  // the command line is refused (MISSING_VALUE)
    NONE,     // the option is given no value (null)
    IGNORED,  // the option does nothing
  };

  // A word that sets a switch.
  CommandLine &Flag(const char *word, bool &value);
  CommandLine &Flag(const char *word, std::function<void()> set);
  // A word followed by its value (even one that starts with "-").
  CommandLine &Value(const char *word, std::function<void(const char *value)> set,
                     MissingValue missing = MissingValue::REFUSED);
  // The words that are not options, in order; take returns false for a word
  // it cannot place (EXTRA_WORD).
  CommandLine &Positional(std::function<bool(const char *word)> take);
  // Words that start with "-" and are no option are passed over instead of
  // refused (UNKNOWN_OPTION).
  CommandLine &IgnoreUnknownOptions();

  struct Result {
    enum Kind { OK, HELP, VERSION, USAGE, UNKNOWN_OPTION, MISSING_VALUE, EXTRA_WORD };
    Kind kind = OK;
    const char *word = nullptr;  // the word refused
    bool Refused() const { return kind >= UNKNOWN_OPTION; }
  };
  // The first "-h", "--help" or "--version" that is not the value of an
  // option: HELP or VERSION, else OK. A program answers it before anything
  // else it does with its command line.
  Result FindHelpOrVersion(int argc, char **argv) const;
  // FindHelpOrVersion's answer when there is one (nothing is set);
  // otherwise the words are read in order up to the first refused one.
  Result Parse(int argc, char **argv) const;
  // How a program begins with its line, and what it prints for it (SIGPIPE
  // is ignored from here on, so that a write into a pipe whose reader has
  // gone fails as any other write): the
  // answer to help or version (HELP, VERSION); the usage line on standard
  // output when the line has fewer than fewest words, the program's name
  // among them (USAGE); else Parse, and "Invalid program argument: WORD" on
  // standard error for a refused word (with no line break after it: the
  // programs' message).
  Result Start(int argc, char **argv, const ProgramInfo &info, int fewest, const char *usage) const;

private:
  struct Option {
    std::string word;
    bool takesValue;
    std::function<void()> set;
    std::function<void(const char *)> setValue;
    MissingValue missing;
  };
  const Option *Find(const char *word) const;

  std::vector<Option> options;
  std::function<bool(const char *)> positional;
  bool ignoreUnknown = false;
};

// What every program answers alike: its name, its full usage (the answer to
// "-h" and "--help"), and the version line ("regionScore 1.0.0") for
// "--version".
struct ProgramInfo {
  const char *name;
  const char *help;  // ends in a newline
};
// Prints the help or the version line for a HELP or VERSION result on
// standard output (the program then ends with status 0); false for others.
bool AnswerHelpOrVersion(const CommandLine::Result &result, const ProgramInfo &info);

// The warning of a MORA_THREADS the programs cannot use, once a command line
// is accepted (Start gives it); nothing for a usable one or none.
void WarnOfUnusableThreadSetting();

}  // namespace mora
