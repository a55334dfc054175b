#include <mora/OutputFile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <mora/Parallel.h>
#include <mora/Report.h>

namespace mora {

namespace {

const size_t buffer_size = 1 << 16;
// The writers of one file take turns on its lock: writes of a megabyte keep
// the turns few.
const size_t part_buffer_size = size_t(1) << 20;

// Removes the name of a regular file that was cut short, named by path and
// opened as opened. The file is emptied first, so that no other name of it
// (the file a symbolic link names, another hard link) keeps a part of it;
// only the name given is removed, files elsewhere stay, empty. True when
// the name went.
bool RemoveCutShort(const std::string &path, const struct stat &opened)
{
  std::error_code ignored;
  const std::filesystem::path file = std::filesystem::canonical(path, ignored);
  struct stat now;
  if (!file.empty() && stat(file.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino)
    std::filesystem::resize_file(file, 0, ignored);
  return std::filesystem::remove(path, ignored);
}

// Writes all of it at the descriptor's place, or at offset when one is
// given; the error number when the system takes less (ENOSPC for a write
// that takes nothing and says no error), 0 when all of it is written.
int WriteFully(int fd, const char *data, size_t size, long long offset = -1)
{
  while (size > 0) {
    const ssize_t n = offset < 0 ? write(fd, data, size) : pwrite(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<size_t>(n);
    if (offset >= 0) offset += n;
  }
  return 0;
}

}  // namespace

// std::to_chars with the general format and precision 6 prints exactly what
// "%g" (the streams' default) prints, without the cost of a format parse.
int FormatNumber(char *out, double value)
{
  return static_cast<int>(std::to_chars(out, out + 13, value, std::chars_format::general, 6).ptr - out);
}

void OutputText::Number(double value)
{
  char buffer[16];
  text.append(buffer, FormatNumber(buffer, value));
}

void OutputText::Integer(long long value)
{
  char buffer[32];
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  text.append(buffer, result.ptr);
}

OutputFile::OutputFile(const std::string &path)
    : path(path), fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666))
{
  if (fd >= 0) buffer.resize(buffer_size);
  else error = errno;
}

OutputFile::~OutputFile() { Close(); }

void OutputFile::Fail(int number)
{
  if (!failed) error = number;
  failed = true;
}

bool OutputFile::WriteAll(const char *data, size_t size)
{
  if (const int number = WriteFully(fd, data, size)) Fail(number);
  return !failed;
}

void OutputFile::Room(size_t bytes)
{
  if (used + bytes <= buffer.size()) return;
  WriteAll(buffer.data(), used);
  used = 0;
}

void OutputFile::Bytes(const char *data, size_t size)
{
  if (!IsOpen()) return;
  if (size < buffer.size()) {
    Room(size);
    std::memcpy(buffer.data() + used, data, size);
    used += size;
    return;
  }
  Room(buffer.size());
  WriteAll(data, size);
}

void OutputFile::Char(char c)
{
  if (!IsOpen()) return;
  Room(1);
  buffer[used++] = c;
}

void OutputFile::Number(double value)
{
  if (!IsOpen()) return;
  Room(16);
  used += FormatNumber(buffer.data() + used, value);
}

void OutputFile::Integer(long long value)
{
  if (!IsOpen()) return;
  Room(32);
  std::to_chars_result result = std::to_chars(buffer.data() + used, buffer.data() + buffer.size(), value);
  used = result.ptr - buffer.data();
}

OutputFile::Part::Part(OutputFile &file, bool positional, long long offset)
    : file(file), positional(positional), offset(offset)
{
  if (positional) buffer.resize(part_buffer_size);
}

void OutputFile::Part::Bytes(const char *data, size_t size)
{
  if (!positional) {
    file.Bytes(data, size);
    offset += static_cast<long long>(size);
    return;
  }
  if (used + size > buffer.size()) Flush();
  if (size > buffer.size()) {
    if (const int number = WriteFully(file.fd, data, size, offset)) Failed(number);
    offset += static_cast<long long>(size);
    return;
  }
  std::memcpy(buffer.data() + used, data, size);
  used += size;
}

void OutputFile::Part::Flush()
{
  if (!positional || used == 0) return;
  if (const int number = WriteFully(file.fd, buffer.data(), used, offset)) Failed(number);
  offset += static_cast<long long>(used);
  used = 0;
}

void OutputFile::Parts(const std::vector<size_t> &sizes, const std::function<void(int, Part &)> &write)
{
  if (!IsOpen()) return;
  const int nparts = static_cast<int>(sizes.size());
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A pipe or a device has no places to write at: the parts go in order.
    for (int i = 0; i < nparts; i++) {
      Part part(*this, false, 0);
      write(i, part);
    }
    return;
  }
  // What is buffered goes first; the parts follow it.
  Room(buffer.size());
  const off_t base = lseek(fd, 0, SEEK_CUR);
  if (base < 0) Fail(errno);
  if (failed) return;
  std::vector<long long> offsets(nparts + 1, base);
  for (int i = 0; i < nparts; i++) offsets[i + 1] = offsets[i] + static_cast<long long>(sizes[i]);
  // The error of each part that failed; the first part's counts.
  std::vector<int> part_error(nparts, 0);
  ParallelFor(nparts, [&](int i) {
    Part part(*this, true, offsets[i]);
    write(i, part);
    part.Flush();
    if (part.offset != offsets[i + 1]) ReportFatal("Part %d of %s is not of its size", i, path.c_str());
    if (part.failed) part_error[i] = part.error;
  });
  for (int number : part_error)
    if (number != 0) Fail(number);
  if (lseek(fd, static_cast<off_t>(offsets[nparts]), SEEK_SET) < 0) Fail(errno);
}

bool OutputFile::Close()
{
  if (!IsOpen()) return true;
  WriteAll(buffer.data(), used);
  used = 0;
  struct stat opened;
  const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  if (close(fd) != 0) Fail(errno);
  fd = -1;
  buffer = std::vector<char>();
  if (failed) {
    if (regular) {
      removed = RemoveCutShort(path, opened);
    } else {
      // A symbolic link to a device or a pipe goes, and so does a pipe; a
      // device itself stays.
      struct stat named;
      if (lstat(path.c_str(), &named) == 0 && (S_ISLNK(named.st_mode) || S_ISFIFO(named.st_mode)))
        removed = std::remove(path.c_str()) == 0;
    }
  }
  return !failed;
}

}  // namespace mora
