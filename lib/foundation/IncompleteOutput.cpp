/*
 * Judges a name by its file type, then removes it or returns false.
 */
#include <mora/IncompleteOutput.h>

#include <cstdio>

#include <sys/stat.h>

namespace mora {

bool RemoveIncompleteOutput(const std::string &path)
{
  struct stat named;
  // stat would judge a link by its target.
  if (lstat(path.c_str(), &named) != 0) return false;
  if (!S_ISREG(named.st_mode) && !S_ISLNK(named.st_mode) && !S_ISFIFO(named.st_mode)) return false;
  return std::remove(path.c_str()) == 0;
}

}  // namespace mora
