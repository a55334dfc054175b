/*
 * Scans the command line for a help or version word and, if one is found, prints the answer and
 * exits. The caller's list of value options decides which words are skipped as values.
 */
#include <mora/StandardOptions.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mora {

namespace {

bool IsValueOption(const char *word, const char *const *valueOptions)
{
  // Stops at the list's closing null; a null list matches nothing.
  for (const char *const *option = valueOptions; option && *option; option++)
    if (std::strcmp(word, *option) == 0) return true;
  return false;
}

}  // namespace

const char *MoraVersion() { return MORA_VERSION; }

StandardOption FindStandardOption(int argc, char **argv, const char *const *valueOptions)
{
  for (int i = 1; i < argc; i++) {
    const char *word = argv[i];
    if (std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0) return StandardOption::help;
    if (std::strcmp(word, "--version") == 0) return StandardOption::version;
    // Steps over the value: with "-seg" at 1 and "--help" at 2, the scan resumes at 3.
    if (IsValueOption(word, valueOptions)) i++;
  }
  return StandardOption::none;
}

void AnswerStandardOptions(int argc, char **argv, const ProgramInfo &info)
{
  switch (FindStandardOption(argc, argv, info.valueOptions)) {
    case StandardOption::none:
      return;
    case StandardOption::help:
      std::fputs(info.help, stdout);
      break;
    case StandardOption::version:
      std::printf("%s %s\n", info.name, MoraVersion());
      break;
  }
  std::fflush(stdout);
  std::exit(0);
}

}  // namespace mora
