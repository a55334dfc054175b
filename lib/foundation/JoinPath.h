// File names built from a directory, a name and an extension.
#pragma once

#include <string>

namespace mora {

// directory, then "/" unless it already ends with one, then name and
// extension. Only the forward slash is recognised. An empty directory is
// the current one: the result is name + extension, never a path from the
// file system's root.
std::string JoinPath(const std::string &directory, const std::string &name, const std::string &extension = "");

}  // namespace mora
