/*
 * Builds the inputs of the end-to-end tests as text and runs the program on them. Segment ids pass
 * through SegFile into numbered files under segs, where RunStats tells the program to look. Both
 * WriteSegmentations and RunStats create the directories they need, so either may come first.
 */
#include "StatsFixtures.h"

#include <cmath>
#include <filesystem>
#include <sstream>

using namespace mora;

namespace mora {

const char *const octahedron_off =
    "OFF\n6 8 0\n1 0 0\n0 1 0\n-1 0 0\n0 -1 0\n0 0 1\n0 0 -1\n"
    "3 0 1 4\n3 1 2 4\n3 2 3 4\n3 3 0 4\n3 1 0 5\n3 2 1 5\n3 3 2 5\n3 0 3 5\n";

std::string TorusOff(int m, int n)
{
  const double pi = 3.141592653589793;
  std::ostringstream out;
  // Seventeen digits let a double be read back exactly.
  out.precision(17);
  out << "OFF\n" << m * n << " " << 2 * m * n << " 0\n";
  for (int i = 0; i < m; i++) {
    for (int j = 0; j < n; j++) {
      double u = 2 * pi * i / m, v = 2 * pi * j / n;
      double radius = 2 + std::cos(v);
      out << radius * std::cos(u) << " " << radius * std::sin(u) << " " << std::sin(v) << "\n";
    }
  }
  // Indices wrap round, so the last row and column join the first and the surface has no border:
  // with m = 4 and n = 3, vertex(4, 3) is vertex 0.
  auto vertex = [&](int i, int j) { return (i % m) * n + (j % n); };
  for (int i = 0; i < m; i++) {
    for (int j = 0; j < n; j++) {
      int a = vertex(i, j), b = vertex(i + 1, j), c = vertex(i + 1, j + 1), d = vertex(i, j + 1);
      out << "3 " << a << " " << b << " " << c << "\n3 " << a << " " << c << " " << d << "\n";
    }
  }
  return out.str();
}

std::string SegFile(const std::vector<int> &ids)
{
  std::string text;
  for (int id : ids) text += std::to_string(id) + "\n";
  return text;
}

ProgramResult RunStats(const ScratchDir &dir, const std::string &mesh, const std::string &id, int nfiles,
                       const std::vector<std::string> &extra)
{
  // nfiles is passed on as given and not checked against the files, so a test can ask for more
  // than exist.
  std::vector<std::string> args = {mesh, "-id", id, "-nFilesIn", std::to_string(nfiles),
                                   "-dirIn", "segs", "-dirStat", "stats"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::filesystem::create_directories(dir / "segs");
  std::filesystem::create_directories(dir / "stats");
  return RunProgram(REGIONSTATS, args, dir.path());
}

void WriteSegmentations(const ScratchDir &dir, const std::string &id, const std::vector<std::vector<int>> &ids)
{
  std::filesystem::create_directories(dir / "segs");
  std::filesystem::create_directories(dir / "stats");
  // Files of a longer list written earlier stay in place.
  for (size_t i = 0; i < ids.size(); i++) WriteFile(dir / ("segs/" + id + "_" + std::to_string(i) + ".seg"), SegFile(ids[i]));
}

std::vector<std::string> Lines(const std::string &text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace mora
