// What happens to the name of an output file that could not be written in
// full.
#pragma once

#include <string>

namespace mora {

// Removes the name of an output file that could not be written in full
// (a full disk, a device that takes no bytes), so that no cut-short file
// stays behind: a regular file, a symbolic link (only the link: the file it
// names stays) or a pipe is removed, while a device named itself stays, as
// its name is the system's and not the program's. True when the name was
// removed.
bool RemoveIncompleteOutput(const std::string &path);

}  // namespace mora
