// The one writer of every file the programs write: a file is written whole
// or not at all. Writes are buffered; Close says whether everything reached
// the file. A file that could not be written in full (a full disk, a device
// that takes no bytes) leaves nothing behind under any name: a regular file
// is emptied first, also when it was reached through a symbolic link or has
// other hard links, then the name given is removed (only that name: the
// file a symbolic link names stays, empty). A pipe or device is written in
// order; then a pipe, or a symbolic link to a device, is removed, while a
// device named itself stays (its name is the system's, not the program's:
// removing /dev/full would take it from every program). Nothing here
// prints; Removed() says whether the name went.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace mora {

// The "%g" text (the streams' default number format: six significant
// digits) of the value, written at out (at most 13 characters); its length.
int FormatNumber(char *out, double value);

// Text of an output file in the same formats, made on any thread and
// written later.
class OutputText {
public:
  void Number(double value);
  void Integer(long long value);
  void Char(char c) { text.push_back(c); }
  const std::string &Text() const { return text; }

private:
  std::string text;
};

class OutputFile {
public:
  // Creates or truncates the file; a file that cannot be opened says so in
  // IsOpen() and takes no writes.
  explicit OutputFile(const std::string &path);
  // Closes a file still open.
  ~OutputFile();
  OutputFile(const OutputFile &) = delete;
  OutputFile &operator=(const OutputFile &) = delete;

  bool IsOpen() const { return fd >= 0; }
  const std::string &Path() const { return path; }

  void Bytes(const char *data, size_t size);
  void Text(const std::string &text) { Bytes(text.data(), text.size()); }
  void Text(const OutputText &text) { Text(text.Text()); }
  void Char(char c);
  void Number(double value);
  void Integer(long long value);

  // A part of the file that one thread writes (Parts).
  class Part {
  public:
    void Bytes(const char *data, size_t size);

  private:
    friend class OutputFile;
    explicit Part(OutputFile &file, bool positional, long long offset);
    void Flush();
    void Failed(int number)
    {
      if (!failed) error = number;
      failed = true;
    }
    OutputFile &file;
    bool positional;
    long long offset;
    std::vector<char> buffer;
    size_t used = 0;
    bool failed = false;
    int error = 0;
  };
  // Writes parts 0 .. n-1 one after the other, after what is written so
  // far: part i is what write(i, part) puts into it, exactly sizes[i] bytes.
  // Into a regular file every part is written at its place on its own
  // thread; into anything else (a pipe) the parts go in order.
  void Parts(const std::vector<size_t> &sizes, const std::function<void(int, Part &)> &write);

  // False when the file was opened and could not be written in full; then
  // nothing of it is left (see above). True for a file never opened.
  bool Close();
  // The error number of the first system call that failed on the file (the
  // open, a write, the close), taken where it failed; 0 while none has.
  int Error() const { return error; }
  // Whether Close removed the name given, the file having been cut short:
  // false for a file written in full, never opened, or a device named
  // itself, which stays.
  bool Removed() const { return removed; }

private:
  void Room(size_t bytes);
  bool WriteAll(const char *data, size_t size);
  // Marks the file failed, keeping the first error number.
  void Fail(int number);

  std::string path;
  int fd = -1;
  bool failed = false;
  bool removed = false;
  int error = 0;
  std::vector<char> buffer;
  size_t used = 0;
};

}  // namespace mora
