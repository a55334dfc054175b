#include "StatsCommon.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include <mora/IncompleteOutput.h>
#include <mora/JoinPath.h>

namespace mora {

StatsOptions stats_options;

std::string StatPath(const char *extension) { return JoinPath(stats_options.dirStat, stats_options.modelId, extension); }

// std::to_chars with the general format and precision 6 prints exactly what
// "%g" (the stream's default) prints, without the cost of a format parse.
int FormatNumber(char *out, double value)
{
  return static_cast<int>(std::to_chars(out, out + 13, value, std::chars_format::general, 6).ptr - out);
}

void StatText::Number(double value)
{
  char buffer[16];
  text.append(buffer, FormatNumber(buffer, value));
}

void StatText::Integer(long long value)
{
  char buffer[32];
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  text.append(buffer, result.ptr);
}

namespace {
const size_t buffer_size = 1 << 16;
}

StatFile::StatFile(const std::string &path) : path(path), file(std::fopen(path.c_str(), "w"))
{
  if (file) buffer.resize(buffer_size);
}

namespace {

// Removes the name of a regular file that was cut short, named by path and
// opened as opened. The file is emptied first, so that no other name of it
// (the file a symbolic link names, another hard link) keeps a part of it;
// only the name given is removed, files elsewhere stay, empty.
void RemoveCutShort(const std::string &path, const struct stat &opened)
{
  std::error_code ignored;
  const std::filesystem::path file = std::filesystem::canonical(path, ignored);
  struct stat now;
  if (!file.empty() && stat(file.c_str(), &now) == 0 && now.st_dev == opened.st_dev && now.st_ino == opened.st_ino)
    std::filesystem::resize_file(file, 0, ignored);
  std::filesystem::remove(path, ignored);
}

}  // namespace

bool StatFile::Close(bool quiet)
{
  if (!file) return true;
  if (std::fwrite(buffer.data(), 1, used, file) != used) failed = true;
  struct stat opened;
  const bool regular = fstat(fileno(file), &opened) == 0 && S_ISREG(opened.st_mode);
  if (std::fclose(file) != 0) failed = true;
  file = nullptr;
  if (failed) {
    if (!quiet) ReportCutShort(path);
    if (regular) RemoveCutShort(path, opened);
    else RemoveIncompleteOutput(path);
  }
  return !failed;
}

void StatFile::ReportCutShort(const std::string &path)
{
  std::fprintf(stderr, "Cannot write %s in full: the file is removed\n", path.c_str());
}

void StatFile::Room(size_t bytes)
{
  if (used + bytes <= buffer.size()) return;
  if (std::fwrite(buffer.data(), 1, used, file) != used) failed = true;
  used = 0;
}

void StatFile::Number(double value)
{
  if (!file) return;
  Room(16);
  used += FormatNumber(buffer.data() + used, value);
}

void StatFile::Integer(long long value)
{
  if (!file) return;
  Room(32);
  std::to_chars_result result = std::to_chars(buffer.data() + used, buffer.data() + buffer.size(), value);
  used = result.ptr - buffer.data();
}

void StatFile::Char(char c)
{
  if (!file) return;
  Room(1);
  buffer[used++] = c;
}

void StatFile::Text(const StatText &text) { Bytes(text.Text().data(), text.Text().size()); }

void StatFile::Bytes(const char *data, size_t size)
{
  if (!file) return;
  if (size < buffer.size()) {
    Room(size);
    std::copy(data, data + size, buffer.begin() + used);
    used += size;
    return;
  }
  Room(buffer.size());
  if (std::fwrite(data, 1, size, file) != size) failed = true;
}

void StatFile::SelectedRecords(const FormattedRecords &records,
                               const std::vector<std::vector<unsigned char>> &classes, unsigned char wanted)
{
  if (!file) return;
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    // A pipe or a device has no places to write at: the records go in order.
    for (const std::vector<unsigned char> &part : classes)
      for (size_t k = 0; k < part.size(); k++)
        if (part[k] == wanted) Bytes(records.Text(static_cast<int>(k)), records.Length(static_cast<int>(k)));
    return;
  }
  const int nparts = static_cast<int>(classes.size());
  std::vector<size_t> sizes(nparts, 0);
  ParallelFor(nparts, [&](int i) {
    size_t size = 0;
    for (size_t k = 0; k < classes[i].size(); k++)
      if (classes[i][k] == wanted) size += records.Length(static_cast<int>(k));
    sizes[i] = size;
  });
  // What is buffered goes first; the parts follow it.
  Room(buffer.size());
  if (std::fflush(file) != 0) failed = true;
  const long base = std::ftell(file);
  if (base < 0 || failed) {
    failed = true;
    return;
  }
  std::vector<off_t> offsets(nparts, base);
  for (int i = 1; i < nparts; i++) offsets[i] = offsets[i - 1] + static_cast<off_t>(sizes[i - 1]);
  const int fd = fileno(file);
  std::atomic<bool> short_write(false);
  // The writers of one file take turns on its lock: writes of a megabyte
  // keep the turns few.
  const size_t part_size = size_t(1) << 20;
  ParallelFor(nparts, [&](int i) {
    std::vector<char> part(part_size);
    size_t filled = 0;
    off_t at = offsets[i];
    auto flush = [&]() {
      if (filled > 0 && pwrite(fd, part.data(), filled, at) != static_cast<ssize_t>(filled)) short_write = true;
      at += static_cast<off_t>(filled);
      filled = 0;
    };
    for (size_t k = 0; k < classes[i].size(); k++) {
      if (classes[i][k] != wanted) continue;
      const int n = records.Length(static_cast<int>(k));
      if (filled + n > part.size()) flush();
      std::memcpy(part.data() + filled, records.Text(static_cast<int>(k)), n);
      filled += n;
    }
    flush();
  });
  if (short_write) failed = true;
  const off_t end = nparts > 0 ? offsets[nparts - 1] + static_cast<off_t>(sizes[nparts - 1]) : base;
  if (std::fseek(file, static_cast<long>(end), SEEK_SET) != 0) failed = true;
}

CutSplitFiles BeginCutSplitFiles(std::shared_ptr<const FormattedRecords> records,
                                 std::shared_ptr<const std::vector<std::vector<unsigned char>>> classes,
                                 const unsigned char wanted[2], const char *const extensions[2])
{
  CutSplitFiles files;
  for (int f = 0; f < 2; f++) files.paths[f] = StatPath(extensions[f]);
  const std::array<unsigned char, 2> classes_wanted = {wanted[0], wanted[1]};
  files.written = BeginWork([records, classes, classes_wanted, paths = files.paths]() {
    std::array<bool, 2> written;
    for (int f = 0; f < 2; f++) {
      StatFile out(paths[f]);
      out.SelectedRecords(*records, *classes, classes_wanted[f]);
      written[f] = out.Close(true);
    }
    return written;
  });
  return files;
}

void EndCutSplitFiles(CutSplitFiles &files, const char *const dumped[2])
{
  const std::array<bool, 2> written = files.written.get();
  for (int f = 0; f < 2; f++) {
    if (!written[f]) StatFile::ReportCutShort(files.paths[f]);
    if (stats_options.verbose) std::printf("%s\n", dumped[f]);
  }
  if (stats_options.verbose) std::fflush(stdout);
}

bool WriteNumberLines(const std::string &path, const std::vector<double> &values)
{
  StatFile out(path);
  if (!out.IsOpen()) return false;
  for (double value : values) {
    out.Number(value);
    out.Char('\n');
  }
  return out.Close();
}

}  // namespace mora
