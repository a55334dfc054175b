// The options every program of the suite answers the same way before its own
// argument parsing: "-h" or "--help" prints the program's full usage on
// standard output and "--version" its name and the suite's version, each then
// ending the program with status 0. Every other word is left to the program.
#pragma once

namespace mora {

enum class StandardOption { none, help, version };

struct ProgramInfo {
  const char *name;  // the program's name, first word of the version line
  const char *help;  // the full usage text, ending in a newline
  // The program's options that take the next word as their value, ending in
  // a null pointer (or null when there are none): "-seg --help" names a file
  // called "--help", it does not ask for help.
  const char *const *valueOptions = nullptr;
};

// The suite's version, as the build was configured ("1.0.0").
const char *MoraVersion();

// The first help or version word of the command line that is not the value
// of one of the value options; none when there is no such word.
StandardOption FindStandardOption(int argc, char **argv, const char *const *valueOptions);

// Prints the help or the version line ("regionScore 1.0.0") and exits with
// status 0 when the command line asks for one; otherwise returns.
void AnswerStandardOptions(int argc, char **argv, const ProgramInfo &info);

}  // namespace mora
