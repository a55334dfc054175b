/*
 * Checks which word of a command line selects help or version. The first matching word from the
 * left wins, spelling and case must match exactly, and a word that follows a value-taking option
 * counts as that option's value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <mora/StandardOptions.h>

using namespace mora;

namespace {

// The words are taken by value, so the mutable pointers in argv refer to this call's own copies
// and stay valid until it returns.
StandardOption Find(std::vector<std::string> words, const char *const *valueOptions)
{
  std::vector<char *> argv;
  for (std::string &word : words) argv.push_back(word.data());
  return FindStandardOption(static_cast<int>(argv.size()), argv.data(), valueOptions);
}

}  // namespace

TEST(StandardOptions, FindsTheFirstHelpOrVersionWordThatIsNoOptionValue)
{
  const char *const valueOptions[] = {"-seg", "-id", nullptr};
  const struct {
    std::vector<std::string> words;
    StandardOption expected;
  } cases[] = {
      {{"prog"}, StandardOption::none},
      {{"prog", "-h"}, StandardOption::help},
      {{"prog", "--help"}, StandardOption::help},
      {{"prog", "--version"}, StandardOption::version},
      {{"prog", "mesh.off", "-v", "--help"}, StandardOption::help},
      {{"prog", "--version", "-h"}, StandardOption::version},
      {{"prog", "-help"}, StandardOption::none},
      {{"prog", "-H"}, StandardOption::none},
      {{"prog", "-version"}, StandardOption::none},
      {{"prog", "-seg", "--help"}, StandardOption::none},
      {{"prog", "-id", "-h", "--version"}, StandardOption::version},
      {{"prog", "mesh.off", "-seg"}, StandardOption::none},
  };
  for (const auto &c : cases) {
    std::string line;
    for (const std::string &word : c.words) line += word + " ";
    EXPECT_EQ(Find(c.words, valueOptions), c.expected) << line;
  }
  // Without a list of value options -seg takes no value, so the --help after it is found.
  EXPECT_EQ(Find({"prog", "-seg", "--help"}, nullptr), StandardOption::help);
}
