#include <mora/ReaderSupport.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <mora/MeshReaders.h>
#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {

const char *NextWord(const char *text, std::string &word)
{
  // IsCSpace is isspace of the C locale, inlined: this runs for every word.
  while (IsCSpace(*text)) text++;
  if (*text == '\0') return nullptr;
  const char *start = text;
  while (*text && !IsCSpace(*text)) text++;
  word.assign(start, text);
  return text;
}

void SplitWords(char *line, const char *separators, std::vector<char *> &words)
{
  words.clear();
  auto separates = [separators](char c) { return c == '\n' || c == '\r' || std::strchr(separators, c) != nullptr; };
  char *p = line;
  while (*p) {
    while (*p && separates(*p)) *p++ = '\0';
    if (!*p) break;
    words.push_back(p);
    while (*p && !separates(*p)) p++;
  }
}

int AddFan(R3Mesh &mesh, R3MeshVertex *const *corners, size_t n)
{
  int made = 0;
  for (size_t k = 2; k < n; k++)
    if (AddTriangle(mesh, corners[0], corners[k - 1], corners[k])) made++;
  return made;
}

int FaceCount(const R3Mesh &mesh, const char *path, ReportSink &reports)
{
  if (mesh.faces.NEntries() == 0) {
    errno = 0;  // the report is about the file, not a system call
    ReportError(reports, "No faces in file %s", path);
  }
  return mesh.faces.NEntries();
}

}  // namespace mora
