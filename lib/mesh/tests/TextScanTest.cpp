#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "TestSupport.h"
#include "TextScan.h"

namespace {

// Scans text with both our scanner and the C library and expects the same
// count, values and position.
void ExpectSameAsSscanf(const std::string &text)
{
  const char *p = text.c_str();
  double ours[3] = {0, 0, 0};
  int ours_count = 0;
  while (ours_count < 3 && ScanDouble(p, ours[ours_count])) ours_count++;
  double theirs[3] = {0, 0, 0};
  int theirs_count = std::sscanf(text.c_str(), "%lf%lf%lf", &theirs[0], &theirs[1], &theirs[2]);
  if (theirs_count == EOF) theirs_count = 0;
  ASSERT_EQ(ours_count, theirs_count) << "text: [" << text << "]";
  for (int i = 0; i < ours_count; i++) {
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
  for (const char *text : cases) ExpectSameAsSscanf(text);
}

TEST(ScanDouble, RandomNumbersMatchSscanfBitForBit)
{
  std::mt19937_64 random(12345);
  std::uniform_real_distribution<double> exponent(-30, 30);
  char text[256];
  for (int i = 0; i < 20000; i++) {
    double values[3];
    for (double &v : values) v = (random() % 2 ? -1 : 1) * std::pow(10.0, exponent(random));
    int digits = 1 + static_cast<int>(random() % 17);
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
    int n = std::sscanf(text, "%d", &theirs);
    EXPECT_EQ(ok, n == 1) << text;
    if (ok) {
      EXPECT_EQ(ours, theirs) << text;
    }
    EXPECT_EQ(PrefixInt(text), std::atoi(text)) << text;
  }
}

TEST(LineReader, HandsOutLinesLikeFgets)
{
  ScratchDir dir;
  std::string long_line(2500, 'x');
  std::string contents = "first\n\nthird\r\n" + long_line + "\nlast without newline";
  WriteFile(dir / "lines.txt", contents);
  FILE *ours_file = std::fopen((dir / "lines.txt").c_str(), "r");
  FILE *fgets_file = std::fopen((dir / "lines.txt").c_str(), "r");
  LineReader reader(ours_file);
  char ours[1023], theirs[1023];
  int lines = 0;
  while (true) {
    bool got = reader.Next(ours, sizeof(ours));
    bool expected = std::fgets(theirs, sizeof(theirs), fgets_file) != nullptr;
    ASSERT_EQ(got, expected);
    if (!got) break;
    EXPECT_STREQ(ours, theirs);
    lines++;
  }
  EXPECT_EQ(lines, 7);  // the long line comes in three pieces
  std::fclose(ours_file);
  std::fclose(fgets_file);
}
