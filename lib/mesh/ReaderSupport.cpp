#include "ReaderSupport.h"

#include <cctype>
#include <cstring>

#include "MeshReaders.h"

const char *NextWord(const char *text, char *word, size_t size)
{
  while (std::isspace(static_cast<unsigned char>(*text))) text++;
  if (*text == '\0') return nullptr;
  size_t n = 0;
  while (*text && !std::isspace(static_cast<unsigned char>(*text))) {
    if (n + 1 < size) word[n++] = *text;
    text++;
  }
  word[n] = '\0';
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

bool ReadRest(FILE *file, std::vector<char> &data)
{
  data.clear();
  const size_t chunk = 1 << 20;
  size_t length = 0;
  for (;;) {
    data.resize(length + chunk);
    size_t got = std::fread(data.data() + length, 1, chunk, file);
    length += got;
    if (got < chunk) break;
  }
  data.resize(length + 1);
  data[length] = '\0';
  return !std::ferror(file);
}
