/*
 * Holds the number and line readers to fixed expectations. The double and int scanners run on the
 * same text as sscanf, whose result at run time is the expected one, while the 64-bit and
 * whole-token parsers are checked against written tables. LineReader is driven through an ordinary
 * file and through a feeder with a byte limit, where line count, error text and failure flag must
 * agree. That limit outlives a test, so the test that changes it sets it again at its end.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include <mora/TextScan.h>

#include "ConsoleReports.h"
#include "TestSupport.h"

using namespace mora;

namespace {

// The reports printed as the programs print them.
ConsoleReports printed;

}  // namespace

namespace {

// Scans text with both our scanner and the C library and expects the same
// count, values and position.
void ExpectSameAsSscanf(const std::string &text)
{
  const char *p = text.c_str();
  double ours[3] = {0, 0, 0};
  // Each accepted number moves p forward, so the loop reads successive values and stops at the
  // first refusal, as sscanf stops at its first failed conversion.
  int ours_count = 0;
  while (ours_count < 3 && ScanDouble(p, ours[ours_count])) ours_count++;
  double theirs[3] = {0, 0, 0};
  int theirs_count = std::sscanf(text.c_str(), "%lf%lf%lf", &theirs[0], &theirs[1], &theirs[2]);
  // For empty or blank text sscanf returns EOF, not 0, while our count is 0.
  if (theirs_count == EOF) theirs_count = 0;
  ASSERT_EQ(ours_count, theirs_count) << "text: [" << text << "]";
  for (int i = 0; i < ours_count; i++) {
    // A NaN equals nothing and may have different bits, so only its kind is compared. Other values
    // are compared by their bytes, which tells -0 from 0.
    if (std::isnan(theirs[i])) EXPECT_TRUE(std::isnan(ours[i])) << text;
    else EXPECT_EQ(std::memcmp(&ours[i], &theirs[i], sizeof(double)), 0) << "text: [" << text << "] value " << i;
  }
}

}  // namespace

TEST(ScanDouble, AcceptsExactlyWhatSscanfAccepts)
{
  const char *cases[] = {
      "1 2 3", "  -0.5\t+7e3 .25\n", "1. 2.e-2 -.5E+1", "0x1p3 inf -nan", "1e 2 3", "1e+ 2 3",
      "1.5abc 2 3", "abc", "", "   ", "3.4028234663852886e38 1e400 -1e-400", "0 -0 +0",
      "12345678901234567890123 0.1 0.30000000000000004", "1,2,3", "- 1 2", "+.e1", "0x 1 2",
      "1e5x 2 3", "infinity 1 2", "0.348799 -0.334989 -0.0832331\r\n",
  };
  // Many texts stop early: in "1.5abc 2 3" the first value is 1.5 and the second fails at "abc",
  // so the count is 1.
  for (const char *text : cases) ExpectSameAsSscanf(text);
}

TEST(ScanDouble, RandomNumbersMatchSscanfBitForBit)
{
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> exponent(-30, 30);
  char text[256];
  for (int i = 0; i < 20000; i++) {
    double values[3];
    // Drawing the exponent evenly spreads the magnitudes from 1e-30 to 1e30.
    for (double &v : values) v = (random() % 2 ? -1 : 1) * std::pow(10.0, exponent(random));
    int digits = 1 + static_cast<int>(random() % 17);
    // The middle number gets 0 to 7 decimals, so tiny values print as zero, with a minus sign if
    // negative. A value near 1e30 takes about 40 characters, well within the buffer.
    std::snprintf(text, sizeof(text), "%.*g %.*f %.*e", digits, values[0], digits % 8, values[1], digits, values[2]);
    ExpectSameAsSscanf(text);
  }
}

TEST(ScanInt, MatchesSscanfIncludingOverflow)
{
  const char *cases[] = {"42", " -17 ", "+5", "abc", "-", "2147483648", "-2147483649",
                         "99999999999999999999", "12abc", "0012", "9223372036854775807", "9223372036854775808",
                         "-9223372036854775808", "-9223372036854775809", "18446744073709551616",
                         "18446744073709551620", "-18446744073709551620", "92233720368547758080",
                         "184467440737095516200"};
  for (const char *text : cases) {
    const char *p = text;
    int ours = 0, theirs = 0;
    bool ok = ScanInt(p, ours);
    // The C standard does not define %d for a number that does not fit an int, so the overflow
    // cases tie our result to the library in use.
    int n = std::sscanf(text, "%d", &theirs);
    EXPECT_EQ(ok, n == 1) << text;
    if (ok) {
      EXPECT_EQ(ours, theirs) << text;
    }
    // PrefixInt has no success flag: "abc" must give 0, as atoi does.
    EXPECT_EQ(PrefixInt(text), std::atoi(text)) << text;
  }
}

TEST(LineReader, HandsOutEveryLineWhole)
{
  ScratchDir dir;
  // Very long, yet below the 8388608 byte bound that the next test checks.
  std::string long_line(2500000, 'x');
  std::string contents = "first\n\nthird\r\n" + long_line + "\nlast without newline";
  WriteFile(dir / "lines.txt", contents);
  FILE *file = std::fopen((dir / "lines.txt").c_str(), "r");
  LineReader reader(file, "lines.txt", printed);
  const std::string expected[] = {"first\n", "\n", "third\r\n", long_line + "\n", "last without newline"};
  for (const std::string &line : expected) {
    const char *got = reader.Next();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), line);
    // The length includes the line ending: 6 for "first\n".
    EXPECT_EQ(reader.Length(), line.size());
  }
  // Null alone does not tell the end of input from a refusal; Failed() does.
  EXPECT_EQ(reader.Next(), nullptr);
  EXPECT_EQ(reader.LineNumber(), 5);
  EXPECT_FALSE(reader.Failed());
  std::fclose(file);
}

TEST(LineReader, RefusesOverlongLinesAndEndlessInput)
{
  ScratchDir dir;
  // The comment line is 32 bytes, so 65536 of them are exactly the 2097152 byte limit: that many
  // pass, and only further input is an error. The line bound counts the newline, so MAX_LINE_BYTES
  // - 1 characters and a newline still pass.
  const struct {
    const char *what;
    std::string contents;
    long long repeat;
    long long limit;  // on input of unknown size
    int lines;        // handed out before the failure
    std::string err;
  } cases[] = {
      {"a line past the bound", "a\n" + std::string(MAX_LINE_BYTES + 1, 'x') + "\n", 1, 1ll << 30, 1,
       "MORA ERROR\nLine 2 in file PIPE is longer than 8388608 bytes\n"},
      {"a line of exactly the bound", std::string(MAX_LINE_BYTES - 1, 'x') + "\n", 1, 1ll << 30, 1, ""},
      {"endless comments", "# a comment line of some length\n", 100000, 2 << 20, 65536,
       "MORA ERROR\nInput of unknown size from PIPE goes past 2097152 bytes: reading stopped\n"},
      {"exactly the limit", "# a comment line of some length\n", 65536, 2 << 20, 65536, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    SetUnknownSizeInputLimit(c.limit);
    std::string path = dir / "pipe";
    PipeFeeder feeder(path, c.contents, c.repeat);
    FILE *file = std::fopen(path.c_str(), "r");
    ASSERT_NE(file, nullptr);
    LineReader reader(file, "PIPE", printed);
    // Capturing spans the whole read, so an empty err also demands that nothing was printed.
    testing::internal::CaptureStderr();
    errno = 0;
    int lines = 0;
    while (reader.Next()) lines++;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(reader.Failed(), !c.err.empty());
    std::fclose(file);
  }
  // The limit would otherwise stay at the last case's 2 MiB for tests run later in this process.
  SetUnknownSizeInputLimit(1ll << 30);
}

TEST(WideIntegers, SaturateInsteadOfWrapping)
{
  const struct {
    const char *token;
    long long prefix;    // PrefixLong
    bool whole;          // WholeInteger accepts it
  } cases[] = {
      {"42", 42, true},
      {"-17", -17, true},
      {"+5", 5, true},
      {"4294967296", 4294967296ll, true},
      {"9223372036854775807", LLONG_MAX, true},
      {"9223372036854775808", LLONG_MAX, false},
      {"-9223372036854775808", LLONG_MIN, true},
      {"-9223372036854775809", LLONG_MIN, false},
      {"1e3", 1, false},
      {"0x10", 0, false},
      {"2.5", 2, false},
      {"7/3/2", 7, false},
      {"abc", 0, false},
      {"", 0, false},
      {"-", 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.token);
    // PrefixLong clamps where WholeInteger refuses: 9223372036854775808 gives LLONG_MAX from the
    // first and false from the second, though LLONG_MAX itself is accepted.
    EXPECT_EQ(PrefixLong(c.token), c.prefix);
    long long value = 0;
    EXPECT_EQ(WholeInteger(c.token, value), c.whole);
    if (c.whole) {
      EXPECT_EQ(value, c.prefix);
    }
  }
  double d;
  // Unlike an integer out of range, a double that overflows is accepted, as infinity.
  EXPECT_TRUE(WholeNumber("1e999", d));
  EXPECT_TRUE(std::isinf(d));
  EXPECT_TRUE(WholeNumber("-0.5", d));
  EXPECT_EQ(d, -0.5);
  EXPECT_FALSE(WholeNumber("oops", d));
  EXPECT_FALSE(WholeNumber("1.5x", d));
  EXPECT_FALSE(WholeNumber("", d));
}
