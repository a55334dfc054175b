/*
 * Checks the command line reader through a small parser with one switch, two value options and a
 * limited number of positional words. Words turns a list of strings into an argv, and Line owns
 * both the parser and the variables its callbacks fill. The tables run one case per row with a
 * fresh Line, because a parse leaves its settings behind. The last two tests capture the output
 * streams and compare the printed text exactly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"

using namespace mora;

namespace {

// argv for the words, the program's name first.
struct Words {
  // The member has the same name as the parameter, which is moved from, so the body must go
  // through this->words.
  explicit Words(std::vector<std::string> words) : words(std::move(words))
  {
    // The pointers lead into the strings' own buffers, so the vector must not grow or change
    // afterwards. No closing null pointer is added: readers have to stop at argc.
    for (std::string &word : this->words) argv.push_back(word.data());
  }
  int argc() const { return static_cast<int>(argv.size()); }
  std::vector<std::string> words;
  std::vector<char *> argv;
};

// A command line with the value options -seg and -id.
struct Line {
  bool v = false;
  const char *seg = nullptr, *id = nullptr;
  std::vector<std::string> positional;
  CommandLine line;
  // The callbacks capture this and the switch holds a reference to v, so a Line must stay where it
  // was built; a copy's parser would still write to the first one.
  explicit Line(CommandLine::MissingValue missing = CommandLine::MissingValue::REFUSED, int most = 2)
  {
    line.Flag("-v", v)
        .Value("-seg", [this](const char *value) { seg = value; }, missing)
        .Value("-id", [this](const char *value) { id = value; }, missing)
        .Positional([this, most](const char *word) {
          // With most at 2, "a" and "b" are stored and a third word is turned down, which Parse
          // reports as EXTRA_WORD.
          if (static_cast<int>(positional.size()) == most) return false;
          positional.push_back(word);
          return true;
        });
  }
  // The words stay as long as the line: the settings point into them.
  CommandLine::Result Parse(std::vector<std::string> words)
  {
    // Each Words sits behind its own pointer, so its address stays the same when a later Parse
    // makes the vector grow. That keeps seg and id pointing at live text.
    read.push_back(std::make_unique<Words>(std::move(words)));
    return line.Parse(read.back()->argc(), read.back()->argv.data());
  }
  std::vector<std::unique_ptr<Words>> read;
};

}  // namespace

TEST(CommandLine, FindsTheFirstHelpOrVersionWordThatIsNoOptionValue)
{
  using Kind = CommandLine::Result::Kind;
  const struct {
    std::vector<std::string> words;
    Kind expected;
  } cases[] = {
      {{"prog"}, Kind::OK},
      {{"prog", "-h"}, Kind::HELP},
      {{"prog", "--help"}, Kind::HELP},
      {{"prog", "--version"}, Kind::VERSION},
      {{"prog", "mesh.off", "-v", "--help"}, Kind::HELP},
      {{"prog", "--version", "-h"}, Kind::VERSION},
      {{"prog", "-help"}, Kind::UNKNOWN_OPTION},
      {{"prog", "-H"}, Kind::UNKNOWN_OPTION},
      {{"prog", "-version"}, Kind::UNKNOWN_OPTION},
      {{"prog", "-seg", "--help"}, Kind::OK},
      {{"prog", "-id", "-h", "--version"}, Kind::VERSION},
      {{"prog", "mesh.off", "-seg"}, Kind::MISSING_VALUE},
      // Help before a word that would be refused still answers.
      {{"prog", "-x", "a", "b", "c", "-h"}, Kind::HELP},
  };
  for (const auto &c : cases) {
    // The whole line is joined as the failure text, since the rows share one expectation.
    std::string line;
    for (const std::string &word : c.words) line += word + " ";
    Line parser;
    EXPECT_EQ(parser.Parse(c.words).kind, c.expected) << line;
  }
  // Without the value options, "-seg --help" asks for help.
  CommandLine bare;
  Words words({"prog", "-seg", "--help"});
  // With no options known, "-seg" does not claim the next word, so the scan reaches "--help". The
  // same words give OK in the table above, where "-seg" takes a value.
  EXPECT_EQ(bare.IgnoreUnknownOptions().Parse(words.argc(), words.argv.data()).kind, Kind::HELP);
}

TEST(CommandLine, ReadsTheWordsInOrderUpToTheFirstRefusedOne)
{
  using Kind = CommandLine::Result::Kind;
  {
    Line parser;
    // The first "-v" is consumed as the value of "-seg"; the second one sets the switch. "a" and
    // "b" lie on either side of them, which shows that positional words and options may be mixed.
    const CommandLine::Result result = parser.Parse({"prog", "a", "-seg", "-v", "-v", "b"});
    EXPECT_EQ(result.kind, Kind::OK);
    EXPECT_TRUE(parser.v);
    EXPECT_STREQ(parser.seg, "-v");  // a value may start with "-"
    EXPECT_EQ(parser.positional, (std::vector<std::string>{"a", "b"}));
  }
  // The errors, each with the word refused; what comes after is not read.
  const struct {
    std::vector<std::string> words;
    Kind kind;
    const char *word;
    bool verboseAfter;
  } errors[] = {
      {{"prog", "-x", "-v"}, Kind::UNKNOWN_OPTION, "-x", false},
      {{"prog", "a", "b", "c", "-v"}, Kind::EXTRA_WORD, "c", false},
      {{"prog", "a", "-id"}, Kind::MISSING_VALUE, "-id", false},
      {{"prog", "-", "-v"}, Kind::UNKNOWN_OPTION, "-", false},
  };
  for (const auto &e : errors) {
    Line parser;
    const CommandLine::Result result = parser.Parse(e.words);
    EXPECT_EQ(result.kind, e.kind) << e.word;
    EXPECT_STREQ(result.word, e.word);
    // Where "-v" follows the refused word, the switch staying false shows that reading stopped
    // there.
    EXPECT_EQ(parser.v, e.verboseAfter) << e.word;
  }
}

TEST(CommandLine, WhatAValueOptionDoesAsTheLastWordAndUnknownOptionsIgnored)
{
  using Kind = CommandLine::Result::Kind;
  Line none(CommandLine::MissingValue::NONE);
  // A starting value that differs from null, so that the check below can see the setter being
  // called with null.
  none.id = "earlier";
  // The first "-id" takes "x"; the second is the last word and hands null to the setter, which
  // replaces "x".
  EXPECT_EQ(none.Parse({"prog", "-id", "x", "-id"}).kind, Kind::OK);
  EXPECT_EQ(none.id, nullptr);  // cleared: what an earlier one gave is gone

  Line ignored(CommandLine::MissingValue::IGNORED);
  // The setter is not called for the closing "-seg", so the value from its first use stays.
  EXPECT_EQ(ignored.Parse({"prog", "-seg", "a.seg", "-seg"}).kind, Kind::OK);
  EXPECT_STREQ(ignored.seg, "a.seg");

  Line lenient;
  lenient.line.IgnoreUnknownOptions();
  // "-debug" and "-x" are skipped one word at a time, which leaves "a" to be taken as positional.
  EXPECT_EQ(lenient.Parse({"prog", "-debug", "a", "-x"}).kind, Kind::OK);
  EXPECT_EQ(lenient.positional, std::vector<std::string>{"a"});
}

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput)
{
  const ProgramInfo info = {"prog", "Usage: prog\nmore\n"};
  // One capture spans all four calls, so the expected text is the help followed directly by the
  // version line, and the two calls that return false must add nothing.
  testing::internal::CaptureStdout();
  EXPECT_TRUE(AnswerHelpOrVersion({CommandLine::Result::HELP, nullptr}, info));
  EXPECT_TRUE(AnswerHelpOrVersion({CommandLine::Result::VERSION, nullptr}, info));
  EXPECT_FALSE(AnswerHelpOrVersion({CommandLine::Result::OK, nullptr}, info));
  EXPECT_FALSE(AnswerHelpOrVersion({CommandLine::Result::EXTRA_WORD, "x"}, info));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Usage: prog\nmore\nprog ") + MORA_VERSION_TEXT + "\n");
}

// A program's start: what it prints and what it is told, case by case.
TEST(CommandLine, StartAnswersPrintsUsageAndSaysTheRefusedWord)
{
  using Kind = CommandLine::Result::Kind;
  const ProgramInfo info = {"prog", "Usage: prog\nmore\n"};
  const struct {
    std::vector<std::string> words;
    Kind kind;
    const char *out, *err;
  } cases[] = {
      {{"prog", "a", "--help"}, Kind::HELP, "Usage: prog\nmore\n", ""},
      {{"prog"}, Kind::USAGE, "Usage: prog a [b]\n", ""},
      {{"prog", "-h"}, Kind::HELP, "Usage: prog\nmore\n", ""},  // answered before the usage line
      {{"prog", "a", "-x"}, Kind::UNKNOWN_OPTION, "", "Invalid program argument: -x"},
      {{"prog", "a", "-seg"}, Kind::MISSING_VALUE, "", "Invalid program argument: -seg"},
      {{"prog", "a", "b", "c"}, Kind::EXTRA_WORD, "", "Invalid program argument: c"},
      {{"prog", "a", "-v"}, Kind::OK, "", ""},
  };
  for (const auto &k : cases) {
    Line line;
    Words words(k.words);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The fewest words are 2, the program's name included: "prog" alone has 1 and gets the usage
    // line. The accepted row expects an empty standard error, which holds only while MORA_THREADS
    // is unset or usable.
    const CommandLine::Result result = line.line.Start(words.argc(), words.argv.data(), info, 2, "Usage: prog a [b]\n");
    // Both captures end before the checks, so that the text of a failed check is not caught along
    // with the program's output.
    const std::string err = testing::internal::GetCapturedStderr(), out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result.kind, k.kind) << k.words.back();
    // Refused compares positions in the enum: USAGE comes before UNKNOWN_OPTION and is not a
    // refusal, while the three kinds from there on are.
    EXPECT_EQ(result.Refused(), k.kind >= Kind::UNKNOWN_OPTION) << k.words.back();
    EXPECT_EQ(out, k.out) << k.words.back();
    EXPECT_EQ(err, k.err) << k.words.back();
  }
}
