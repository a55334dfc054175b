/*
 * Concatenates the pieces as given, without normalising them.
 */
#include <mora/JoinPath.h>

namespace mora {

std::string JoinPath(const std::string &directory, const std::string &name, const std::string &extension)
{
  std::string path = directory;
  // back() needs a non-empty string, so emptiness is tested first.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name + extension;
}

}  // namespace mora
