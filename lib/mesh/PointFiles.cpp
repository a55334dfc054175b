/*
 * Fills a PointSet from a file on disk, with the reader chosen by the path's extension. The PLY
 * path requests x, y, z and, if wanted, the label of each vertex from the ply library, and reads
 * the other elements past in file order. The .npy path checks the lead bytes, parses the header's
 * dictionary into a number type and a shape, then turns the raw values into points block by block.
 * Each reader opens and closes its own file; ReadPointFile clears the set before them and refuses
 * a result without points.
 */
#include <mora/PointFiles.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>

#include <mora/TextScan.h>
#include <mora/ply.h>

namespace mora {

namespace {

// The extension runs from the last dot of the whole path and is compared without regard to case:
// "a.b.PLY" matches ".ply". Pass the extension with its dot; a path without a dot matches nothing.
bool HasExtension(const char *path, const char *extension)
{
  const char *dot = std::strrchr(path, '.');
  return dot && strcasecmp(dot, extension) == 0;
}

// Points are added as they are read; of input of unknown size no room is
// made ahead beyond a first block.
void Reserve(std::vector<R3Point> &points, long long n, bool sizeKnown)
{
  const long long first_block = 1 << 16;
  // With a known size all n places are reserved, otherwise at most 65536, so a large count in a
  // header does not claim memory before its data arrive. A count of 1,000,000 then starts with
  // 65536 places and the vector grows as points come. A negative n must not reach the cast, which
  // would make it huge.
  if (n > 0) points.reserve(static_cast<size_t>(sizeKnown || n < first_block ? n : first_block));
}

// ---- PLY

struct PlyPoint {
  // The ply library writes into this record by byte offset, and ReadPlyVertices finds y and z by
  // counting doubles from x: the three must stay doubles, side by side and in this order.
  double x, y, z;
  int label;
};

// The index of the first property with exactly this name, capitals included, or -1.
int FindProperty(const std::vector<PlyPropertyInfo> &props, const char *name)
{
  for (size_t k = 0; k < props.size(); k++)
    if (props[k].name == name) return static_cast<int>(k);
  return -1;
}

// Relies on the codes from PLY_CHAR to PLY_UINT being the integer types, with no other type
// between them.
bool IntegerType(int type) { return type >= PLY_CHAR && type <= PLY_UINT; }

const char *TypeName(int type)
{
  // Indexed by the type code, so the order must follow the PLY_ constants; a code outside the
  // table gives entry 0.
  static const char *const names[] = {"an unknown type", "char", "short", "int", "uchar", "ushort", "uint", "float", "double"};
  return type >= 0 && type <= PLY_DOUBLE ? names[type] : names[0];
}

// False when the vertices cannot be read; refused (after its own message)
// when they are not points with the labels asked for.
bool ReadPlyVertices(PlyReadState *state, const char *path, bool wantLabels, PointSet &set, bool &refused)
{
  int n = 0;
  const std::vector<PlyPropertyInfo> props = *ply_element_info(state, "vertex", &n, nullptr);
  static const char *const axes[] = {"x", "y", "z"};
  for (int k = 0; k < 3; k++) {
    const int at = FindProperty(props, axes[k]);
    if (at < 0 || props[static_cast<size_t>(at)].is_list) {
      ReportError(state->reports, "PLY file %s: its vertex element has no number property %s", path, axes[k]);
      refused = true;
      return false;
    }
    // Asks for a double whatever number type the file stores, placed at byte 0, 8 or 16 of the
    // PlyPoint for x, y and z when a double has 8 bytes.
    PlyPropertyInfo wanted;
    wanted.name = axes[k];
    wanted.internal_type = PLY_DOUBLE;
    wanted.offset = static_cast<int>(offsetof(PlyPoint, x) + k * sizeof(double));
    ply_request_property(state, "vertex", wanted);
  }
  if (wantLabels) {
    const int at = FindProperty(props, "label");
    if (at < 0) {
      ReportError(state->reports, "PLY file %s has no vertex property label: no labels for its points", path);
      refused = true;
      return false;
    }
    const PlyPropertyInfo &label = props[static_cast<size_t>(at)];
    // The type tested is the one in the file: the request below is for an int, in which a label
    // such as 2.5 could not be kept.
    if (label.is_list || !IntegerType(label.external_type)) {
      ReportError(state->reports, "PLY file %s: its vertex property label is %s%s, not of an integer type", path,
                  label.is_list ? "a list of " : "", TypeName(label.external_type));
      refused = true;
      return false;
    }
    PlyPropertyInfo wanted;
    wanted.name = "label";
    wanted.internal_type = PLY_INT;
    wanted.offset = static_cast<int>(offsetof(PlyPoint, label));
    ply_request_property(state, "vertex", wanted);
  }
  if (!ply_select_element(state, "vertex")) return false;
  const bool size_known = state->RemainingBytes() >= 0;
  Reserve(set.points, n, size_known);
  // Takes the capacity of points, not n, so the labels are held to the same bound when the input's
  // size is unknown.
  if (wantLabels) set.labels.reserve(set.points.capacity());
  for (int i = 0; i < n; i++) {
    PlyPoint point = {0, 0, 0, 0};
    if (!ply_get_element(state, &point)) return false;
    // Points and labels are added in the same step, which keeps labels[i] the label of points[i].
    set.points.emplace_back(point.x, point.y, point.z);
    if (wantLabels) set.labels.push_back(point.label);
  }
  return true;
}

bool ReadPlyPoints(const char *path, bool wantLabels, PointSet &set, ReportSink &reports)
{
  FILE *file = std::fopen(path, "rb");
  if (!file) {
    ReportError(reports, SystemError{errno}, "Unable to open point file %s", path);
    return false;
  }
  std::vector<std::string> names;
  std::unique_ptr<PlyReadState> state = ply_begin_reading(file, &names, reports);
  if (!state) {
    ReportError(reports, "Unable to read ply file: %s", path);
    std::fclose(file);
    return false;
  }
  // refused stops the general message at the end from following the more exact one ReadPlyVertices
  // has already given.
  bool ok = true, found = false, refused = false;
  // The elements' data follow each other in the order of the header, so each must be read, wanted
  // or not, to reach the next. The first element named vertex gives the points; a second one is
  // read past like any other.
  for (size_t e = 0; ok && e < names.size(); e++) {
    if (names[e] == "vertex" && !found) {
      found = true;
      ok = ReadPlyVertices(state.get(), path, wantLabels, set, refused);
    } else {
      ok = ply_get_other_element(state.get(), names[e].c_str(), state->elements[e].num);
    }
  }
  // The state reads from the file, so it is let go before the file is closed.
  state.reset();
  std::fclose(file);
  if (ok && !found) {
    ReportError(reports, "PLY file %s has no vertex element: no points in it", path);
    return false;
  }
  if (!ok && !refused) ReportError(reports, "Unable to read ply file: %s", path);
  return ok;
}

// ---- NPY

const long long NPY_HEADER_LIMIT = 1 << 20;

// Reads bytes of the file, counting them; input of unknown size is read up
// to the readers' bound.
class Input {
public:
  explicit Input(FILE *file) : file(file), size(FileSize(file)) {}
  // How many of the n bytes it could read.
  size_t Read(void *to, size_t n)
  {
    // Without a known size the request is cut to what is left of the bound: with 10 bytes left and
    // 16 asked for, 10 are read. The caller sees a short read in either case, and past_limit tells
    // it that the bound, not the end of the file, was the reason.
    if (size < 0 && taken + static_cast<long long>(n) > UnknownSizeInputLimit()) {
      past_limit = true;
      n = static_cast<size_t>(UnknownSizeInputLimit() - taken);
    }
    const size_t got = std::fread(to, 1, n, file);
    taken += static_cast<long long>(got);
    return got;
  }
  long long Remaining() const { return size < 0 ? -1 : size - taken; }
  bool PastLimit() const { return past_limit; }
  // Looks one byte ahead and puts it back. It answers where Remaining cannot, which gives -1 for
  // input of unknown size.
  bool AtEnd()
  {
    const int c = std::fgetc(file);
    if (c == EOF) return true;
    std::ungetc(c, file);
    return false;
  }

private:
  FILE *file;
  long long size;
  long long taken = 0;
  bool past_limit = false;
};

// The header's dictionary, as NumPy writes it: {'descr': '<f8',
// 'fortran_order': False, 'shape': (10, 3), } with the keys in any order.
struct NpyHeader {
  std::string descr;
  bool fortran = false;
  std::vector<long long> shape;
  // Kept apart from the values, because False and the empty shape "()" are also what the fields
  // hold before their keys are read.
  bool hasDescr = false, hasFortran = false, hasShape = false;
};

// A cursor over the header text, which it refers to and which must outlive it. Each method first
// skips white space. Take and Word stay in front of a token that does not match, so the parser can
// try another one; a String or Integer that fails may have moved on, and the parser gives up
// there.
class HeaderScan {
public:
  explicit HeaderScan(const std::string &text) : text(text) {}
  void Space()
  {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) at++;
  }
  bool Take(char c)
  {
    Space();
    if (at < text.size() && text[at] == c) {
      at++;
      return true;
    }
    return false;
  }
  bool Word(const char *word)
  {
    Space();
    const size_t n = std::strlen(word);
    if (text.compare(at, n, word) != 0) return false;
    at += n;
    return true;
  }
  bool String(std::string &value)
  {
    Space();
    if (at >= text.size() || (text[at] != '\'' && text[at] != '"')) return false;
    const char quote = text[at++];
    // The value ends at the next quote of the kind that opened it; a backslash has no special
    // meaning.
    const size_t end = text.find(quote, at);
    if (end == std::string::npos) return false;
    value = text.substr(at, end - at);
    at = end + 1;
    return true;
  }
  // A non-negative integer, with the "L" of files written by Python 2.
  bool Integer(long long &value)
  {
    Space();
    if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) return false;
    value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); at++) {
      // Tested before each further digit, so a value ends at about 10 * 2^50, or 1.1e16. Three
      // coordinates of 8 bytes for that many points make 2.7e17 bytes, well within a long long,
      // which the size computation in ReadNpyPoints relies on.
      if (value > (1LL << 50)) return false;
      value = value * 10 + (text[at] - '0');
    }
    if (at < text.size() && text[at] == 'L') at++;
    return true;
  }
  bool Ended()
  {
    Space();
    return at == text.size();
  }

private:
  const std::string &text;
  size_t at = 0;
};

bool ParseNpyHeader(const std::string &text, NpyHeader &header, std::string &why)
{
  HeaderScan scan(text);
  if (!scan.Take('{')) {
    why = "its header is not a dictionary";
    return false;
  }
  // Each round reads a key, a colon and a value. After a comma the loop tests for the closing
  // brace again, so the comma NumPy leaves after the last entry is accepted; without a comma the
  // brace must follow at once.
  while (!scan.Take('}')) {
    std::string key;
    if (!scan.String(key) || !scan.Take(':')) {
      why = "its header is not a dictionary of the descr, fortran_order and shape";
      return false;
    }
    if (key == "descr") {
      if (!scan.String(header.descr)) {
        why = "its descr is not a plain type (an array of records?)";
        return false;
      }
      header.hasDescr = true;
    } else if (key == "fortran_order") {
      if (scan.Word("True")) header.fortran = true;
      else if (scan.Word("False")) header.fortran = false;
      else {
        why = "its fortran_order is neither True nor False";
        return false;
      }
      header.hasFortran = true;
    } else if (key == "shape") {
      if (!scan.Take('(')) {
        why = "its shape is not a tuple";
        return false;
      }
      // Accepts "()", "(10,)", "(10, 3)" and "(10, 3,)" by the same comma rule as the dictionary.
      // A 33rd size is refused.
      while (!scan.Take(')')) {
        long long n = 0;
        if (!scan.Integer(n) || header.shape.size() >= 32) {
          why = "its shape is not a tuple of sizes";
          return false;
        }
        header.shape.push_back(n);
        if (!scan.Take(',')) {
          if (!scan.Take(')')) {
            why = "its shape is not a tuple of sizes";
            return false;
          }
          break;
        }
      }
      header.hasShape = true;
    } else {
      why = "its header has the unknown key '" + key + "'";
      return false;
    }
    if (!scan.Take(',')) {
      if (!scan.Take('}')) {
        why = "its header is not a dictionary of the descr, fortran_order and shape";
        return false;
      }
      break;
    }
  }
  // White space after the brace is accepted, since NumPy pads its header with spaces and a
  // newline.
  if (!scan.Ended()) {
    why = "its header goes on after the dictionary";
    return false;
  }
  if (!header.hasDescr || !header.hasFortran || !header.hasShape) {
    why = std::string("its header has no ") +
          (!header.hasDescr ? "descr" : !header.hasFortran ? "fortran_order" : "shape");
    return false;
  }
  return true;
}

// The number types the reader takes: float32, float64 and the integers, of
// either byte order ("|" for one byte, "=" this machine's).
struct NpyType {
  char kind = 0;  // 'f', 'i' or 'u'
  int bytes = 0;
  bool swap = false;
};

bool HostIsLittleEndian()
{
  // The first byte in memory of a 16-bit 1 is 1 when the low byte comes first and 0 otherwise.
  const uint16_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 1;
}

// Splits a descr into byte order, kind and size: ">i2" gives kind 'i', 2 bytes, and a swap on a
// little-endian machine. Floats of 1 or 2 bytes are refused, as is any kind other than f, i and u.
bool ParseNpyType(const std::string &descr, NpyType &type)
{
  if (descr.size() < 3 || std::strchr("<>|=", descr[0]) == nullptr) return false;
  type.kind = descr[1];
  const std::string size = descr.substr(2);
  if (size == "1") type.bytes = 1;
  else if (size == "2") type.bytes = 2;
  else if (size == "4") type.bytes = 4;
  else if (size == "8") type.bytes = 8;
  else return false;
  if (type.kind == 'f' && type.bytes != 4 && type.bytes != 8) return false;
  if (type.kind != 'f' && type.kind != 'i' && type.kind != 'u') return false;
  // Both "|" and "=" count as this machine's order and so never lead to a swap.
  const bool little = descr[0] == '<' || (descr[0] != '>' && HostIsLittleEndian());
  type.swap = type.bytes > 1 && little != HostIsLittleEndian();
  return true;
}

double NpyValue(const unsigned char *bytes, const NpyType &type)
{
  unsigned char value[8];
  // Puts the bytes in machine order first; memcpy then gives them their type without asking for an
  // aligned address. The ">i2" bytes 01 02 become 02 01 on a little-endian machine and read as
  // 258.
  for (int k = 0; k < type.bytes; k++) value[k] = bytes[type.swap ? type.bytes - 1 - k : k];
  switch (type.kind) {
    case 'f':
      if (type.bytes == 4) {
        float f;
        std::memcpy(&f, value, 4);
        return f;
      } else {
        double d;
        std::memcpy(&d, value, 8);
        return d;
      }
    case 'i':
      switch (type.bytes) {
        case 1: { int8_t v; std::memcpy(&v, value, 1); return v; }
        case 2: { int16_t v; std::memcpy(&v, value, 2); return v; }
        case 4: { int32_t v; std::memcpy(&v, value, 4); return v; }
        // Integers of 8 bytes beyond 2^53 may be rounded, as a double cannot hold each of them.
        default: { int64_t v; std::memcpy(&v, value, 8); return static_cast<double>(v); }
      }
    default:
      switch (type.bytes) {
        case 1: return value[0];
        case 2: { uint16_t v; std::memcpy(&v, value, 2); return v; }
        case 4: { uint32_t v; std::memcpy(&v, value, 4); return v; }
        default: { uint64_t v; std::memcpy(&v, value, 8); return static_cast<double>(v); }
      }
  }
}

bool ReadNpyPoints(const char *path, PointSet &set, ReportSink &reports)
{
  FILE *file = std::fopen(path, "rb");
  if (!file) {
    ReportError(reports, SystemError{errno}, "Unable to open point file %s", path);
    return false;
  }
  Input input(file);
  // Closes the file as well as reporting, so a return after this point uses it once and does not
  // close the file again.
  auto refuse = [&](const std::string &why) {
    ReportError(reports, "Cannot read the .npy file %s: %s", path, why.c_str());
    std::fclose(file);
    return false;
  };
  unsigned char lead[12];  // the magic string, the version and the header length (2 or 4 bytes)
  if (input.Read(lead, 8) < 8 || std::memcmp(lead, "\x93NUMPY", 6) != 0)
    return refuse("it does not begin as a .npy file (\\x93NUMPY)");
  const int major = lead[6], minor = lead[7];
  if ((major != 1 && major != 2 && major != 3) || minor != 0)
    return refuse("its format version " + std::to_string(major) + "." + std::to_string(minor) +
                  " is not 1.0, 2.0 or 3.0");
  long long header_length = 0;
  const size_t length_bytes = major == 1 ? 2 : 4;
  if (input.Read(lead + 8, length_bytes) < length_bytes) return refuse("it ends inside its header");
  // The length is stored low byte first, so the bytes are added from the last to the first: the
  // hex bytes 76 00 give 0 * 256 + 118 = 118.
  for (size_t k = length_bytes; k > 0; k--) header_length = header_length * 256 + lead[8 + k - 1];
  if (header_length > NPY_HEADER_LIMIT)
    return refuse("its header of " + std::to_string(header_length) + " bytes is longer than " +
                  std::to_string(NPY_HEADER_LIMIT) + " bytes");
  std::string header_text(static_cast<size_t>(header_length), '\0');
  if (input.Read(&header_text[0], header_text.size()) < header_text.size()) return refuse("it ends inside its header");
  NpyHeader header;
  std::string why;
  if (!ParseNpyHeader(header_text, header, why)) return refuse(why);
  NpyType type;
  if (!ParseNpyType(header.descr, type))
    return refuse("its values are of type '" + header.descr + "', not float32, float64 or an integer type");
  std::string shape = "(";
  for (size_t k = 0; k < header.shape.size(); k++)
    shape += std::to_string(header.shape[k]) + (header.shape.size() == 1 ? "," : k + 1 < header.shape.size() ? ", " : "");
  shape += ")";
  if (header.shape.size() != 2 || header.shape[1] != 3)
    return refuse("its shape " + shape + " is not (N, 3): one row of x, y, z per point");
  const long long n = header.shape[0];
  if (n == 0) return refuse("it holds no points");
  // The sizes were bounded by the header scan, so this does not overflow.
  const long long data_bytes = n * 3 * type.bytes;
  const long long remaining = input.Remaining();
  // With a known size a short file is refused before any memory is reserved. An unknown size (-1)
  // passes here, and the read loop finds the missing data.
  if (remaining >= 0 && remaining < data_bytes)
    return refuse("its shape " + shape + " needs " + std::to_string(data_bytes) + " bytes of data, but it holds " +
                  std::to_string(remaining));

  // Read a block of rows at a time; the values of a Fortran-order array
  // come axis by axis, so its points are filled in three passes.
  Reserve(set.points, n, remaining >= 0);
  // 65536 is not a multiple of 3, so a row can lie across two blocks. That is why row and axis are
  // computed from done, which counts over the whole array, and not from the place in the block.
  const size_t block_values = size_t(1) << 16;
  std::vector<unsigned char> block(block_values * static_cast<size_t>(type.bytes));
  const long long values = n * 3;
  for (long long done = 0; done < values;) {
    const size_t want = static_cast<size_t>(std::min<long long>(static_cast<long long>(block_values), values - done));
    const size_t got = input.Read(block.data(), want * static_cast<size_t>(type.bytes));
    if (got < want * static_cast<size_t>(type.bytes)) {
      if (input.PastLimit())
        return refuse("it goes past " + std::to_string(UnknownSizeInputLimit()) +
                      " bytes of input of unknown size: reading stopped");
      return refuse("its shape " + shape + " needs " + std::to_string(data_bytes) +
                    " bytes of data, but it ends after " + std::to_string(done * type.bytes + static_cast<long long>(got)));
    }
    for (size_t k = 0; k < want; k++, done++) {
      const double v = NpyValue(block.data() + k * static_cast<size_t>(type.bytes), type);
      // With n = 4, value 5 is z of point 1 in C order (5 / 3 = 1, 5 % 3 = 2) and y of point 1 in
      // Fortran order (5 % 4 = 1, 5 / 4 = 1).
      const long long row = header.fortran ? done % n : done / 3;
      const int axis = static_cast<int>(header.fortran ? done / n : done % 3);
      // A point is added when its row first comes up: at its x in C order, or during the first
      // pass in Fortran order, after which all n exist and the passes for y and z fill them in.
      if (static_cast<size_t>(row) == set.points.size()) set.points.emplace_back();
      set.points[static_cast<size_t>(row)][axis] = v;
    }
  }
  const bool more = remaining >= 0 ? remaining > data_bytes : !input.AtEnd();
  std::fclose(file);
  if (more) ReportWarning(reports, "The .npy file %s holds more bytes than its array: they were ignored", path);
  return true;
}

}  // namespace

bool IsNpyPath(const char *path) { return HasExtension(path, ".npy"); }

bool ReadPointFile(const char *path, bool wantLabels, PointSet &set, ReportSink &reports)
{
  // Drops what the caller's set held, so labels of an earlier read cannot stay beside new points.
  set = PointSet();
  struct stat info;
  // Tested before opening, because fopen can succeed on a directory and only the reading would
  // then fail. When stat itself fails, the reader's own fopen reports the reason.
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
    ReportError(reports, SystemError{EISDIR}, "Unable to read file %s: it is a directory, not a regular file", path);
    return false;
  }
  bool read = false;
  if (HasExtension(path, ".ply")) {
    read = ReadPlyPoints(path, wantLabels, set, reports);
  } else if (IsNpyPath(path)) {
    if (wantLabels) {
      ReportError(reports, "The .npy file %s holds no labels: they come from a segment file", path);
      return false;
    }
    read = ReadNpyPoints(path, set, reports);
  } else {
    ReportError(reports, "Unable to read point file %s: it is neither .ply nor .npy", path);
    return false;
  }
  // A PLY file can declare zero vertices and be read without an error; that counts as a failure
  // here, as an empty array does in the .npy reader.
  if (read && set.points.empty()) {
    ReportError(reports, "Point file %s holds no points", path);
    return false;
  }
  return read;
}

}  // namespace mora
