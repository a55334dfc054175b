// What every fuzz target does with an input: writes it to a file with the
// reader's extension and reads it from there, then reads the same bytes
// again from a pipe, whose size the reader cannot tell (the path that
// allocates as records arrive), and checks that both give the same.
//
// The pipe is an anonymous one, filled and closed for writing before it is
// read, and reached through a link with the reader's extension to its
// /proc/self/fd entry: opening that never waits for a writer, so the
// fuzzer's timer signal cannot interrupt a blocking open or read.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace mora::fuzz {

// The file and the pipe's link of this process, with the extension;
// removed when the process ends.
inline void MakePaths(const char *extension, std::string &file, std::string &pipe)
{
  static std::string *made[2] = {&file, &pipe};
  const char *dir = std::getenv("TMPDIR");
  const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/mora-fuzz-" + std::to_string(getpid());
  file = base + extension;
  pipe = base + "-pipe" + extension;
  std::atexit([] {
    std::remove(made[0]->c_str());
    std::remove(made[1]->c_str());
  });
}

// Reads the input by load(path) from the file and from the pipe (inputs
// longer than the pipe holds from the file only) and aborts when the two
// results differ.
template <class Load>
void ReadFromFileAndPipe(const uint8_t *data, size_t size, const std::string &path, const std::string &pipePath,
                         Load load)
{
  FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  const auto from_file = load(path);

  int fds[2];
  if (pipe(fds) != 0) std::abort();
  fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
  bool fits = true;
  for (size_t done = 0; done < size && fits;) {
    ssize_t n = write(fds[1], data + done, size - done);
    fits = n > 0;
    if (fits) done += static_cast<size_t>(n);
  }
  close(fds[1]);
  if (fits) {
    unlink(pipePath.c_str());
    if (symlink(("/proc/self/fd/" + std::to_string(fds[0])).c_str(), pipePath.c_str()) != 0) std::abort();
    // The same bytes give the same result, whether or not the size is known.
    if (!(load(pipePath) == from_file)) std::abort();
  }
  close(fds[0]);
}

}  // namespace mora::fuzz
