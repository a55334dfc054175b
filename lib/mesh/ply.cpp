/*
 * Parses the header of a PLY file into elements and their properties, then reads the records of
 * one element at a time, in ASCII or in either binary byte order, into memory laid out by the
 * caller. A reading starts with ply_begin_reading; after that the caller requests properties, may
 * ask for the rest to be gathered in a side area, selects the element and calls ply_get_element
 * once per record. All of this shares one PlyReadState, whose buffer, byte counts and selected
 * element advance with each call, so elements have to be read in file order. Each value goes from
 * file bytes or a word to an Item and from there to the record. Counts are checked against the
 * input left before memory is set aside for them.
 */
#include <mora/ply.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <string>

#include <mora/Report.h>
#include <mora/TextScan.h>

namespace mora {


namespace {

// The position in this table is the type code, so it, type_sizes and sized_type_names must keep
// the same order.
const char *const type_names[] = {"invalid", "char", "short", "int", "uchar", "ushort", "uint", "float", "double"};
const int type_sizes[] = {0, 1, 2, 4, 1, 2, 4, 4, 8};

// Guards the table lookups: a code from an unknown type name must not be used as a known type.
bool ValidType(int code) { return code > PLY_INVALID && code <= PLY_DOUBLE; }
bool FloatType(int code) { return code == PLY_FLOAT || code == PLY_DOUBLE; }

// Many writers use the sized names of the same types.
const char *const sized_type_names[] = {"invalid", "int8", "int16", "int32", "uint8", "uint16", "uint32", "float32", "float64"};

// Accepts either spelling, so "uchar" and "uint8" give the same code. The search starts at 1,
// which keeps the word "invalid" in a header from matching the first entry.
int TypeCode(const std::string &name)
{
  for (int code = 1; code <= PLY_DOUBLE; code++)
    if (name == type_names[code] || name == sized_type_names[code]) return code;
  return PLY_INVALID;
}

// The record layouts the module reads into take these sizes for granted.
static_assert(sizeof(char) == 1 && sizeof(short) == 2 && sizeof(int) == 4 && sizeof(unsigned char) == 1 &&
                  sizeof(unsigned short) == 2 && sizeof(unsigned int) == 4 && sizeof(float) == 4 &&
                  sizeof(double) == 8,
              "ply: Type sizes do not match built-in types");

// A value on its way from the file to a record: integer types travel as a
// 32-bit integer, floating types as a double.
struct Item {
  // Tells which of the two values below counts; the other one is to be ignored.
  bool is_float = false;
  // Wider than 32 bits so that the whole unsigned range fits beside the negative numbers:
  // 4294967295 stays positive.
  long long i = 0;
  double d = 0;
};

// A floating value loses its fraction and is held to the int range: 3.9 gives 3 and 1e10 gives
// INT_MAX.
long long AsInt(const Item &item) { return item.is_float ? ply_saturated_int(item.d) : item.i; }
double AsDouble(const Item &item) { return item.is_float ? item.d : static_cast<double>(item.i); }

// The range of an integer type's values.
bool IntegerFits(int type, long long v)
{
  switch (type) {
    case PLY_CHAR: return v >= SCHAR_MIN && v <= SCHAR_MAX;
    case PLY_UCHAR: return v >= 0 && v <= UCHAR_MAX;
    case PLY_SHORT: return v >= SHRT_MIN && v <= SHRT_MAX;
    case PLY_USHORT: return v >= 0 && v <= USHRT_MAX;
    case PLY_INT: return v >= INT_MIN && v <= INT_MAX;
    case PLY_UINT: return v >= 0 && v <= UINT_MAX;
    // Floating types take an integer of any size, so there is no range to check.
    default: return true;
  }
}

// The range a list count may take in a record of the given type.
long long MaxCount(int code)
{
  switch (code) {
    case PLY_CHAR: return SCHAR_MAX;
    case PLY_SHORT: return SHRT_MAX;
    case PLY_UCHAR: return UCHAR_MAX;
    case PLY_USHORT: return USHRT_MAX;
    // An unsigned int count is held to INT_MAX as well, not to UINT_MAX.
    default: return INT_MAX;
  }
}

// Where the programs end at once: the reports are told so, and the
// operation fails.
bool Fatal(ReportSink &reports, int status)
{
  // Stop gets the exit status; the false returned lets callers report and fail in a single return
  // statement.
  reports.Stop(status);
  return false;
}

// Converts the item to the type and copies exactly that type's size, by memcpy, so the destination
// needs no alignment. Integers are narrowed by a plain cast here, which is why callers run
// Storable first when the record's type differs from the file's.
bool StoreItem(ReportSink &reports, unsigned char *to, int type, const Item &item)
{
  switch (type) {
    case PLY_CHAR: { signed char v = static_cast<signed char>(AsInt(item)); std::memcpy(to, &v, 1); return true; }
    case PLY_UCHAR: { unsigned char v = static_cast<unsigned char>(AsInt(item)); std::memcpy(to, &v, 1); return true; }
    case PLY_SHORT: { short v = static_cast<short>(AsInt(item)); std::memcpy(to, &v, 2); return true; }
    case PLY_USHORT: { unsigned short v = static_cast<unsigned short>(AsInt(item)); std::memcpy(to, &v, 2); return true; }
    case PLY_INT: { int v = static_cast<int>(AsInt(item)); std::memcpy(to, &v, 4); return true; }
    case PLY_UINT: { unsigned v = static_cast<unsigned>(AsInt(item)); std::memcpy(to, &v, 4); return true; }
    case PLY_FLOAT: { float v = static_cast<float>(AsDouble(item)); std::memcpy(to, &v, 4); return true; }
    case PLY_DOUBLE: { double v = AsDouble(item); std::memcpy(to, &v, 8); return true; }
    default:
      PrintMessage(reports, ReportStream::error, "store_item: bad type = %d\n", type);
      return Fatal(reports, -1);
  }
}

// Expects the bytes in the machine's own order, so BinaryItem swaps them beforehand. A type
// outside the list would come back as integer 0; BinaryItem refuses such types before it gets
// here.
Item ConvertBinary(const unsigned char *bytes, int type)
{
  Item item;
  switch (type) {
    case PLY_CHAR: { signed char v; std::memcpy(&v, bytes, 1); item.i = v; break; }
    case PLY_UCHAR: item.i = bytes[0]; break;
    case PLY_SHORT: { short v; std::memcpy(&v, bytes, 2); item.i = v; break; }
    case PLY_USHORT: { unsigned short v; std::memcpy(&v, bytes, 2); item.i = v; break; }
    case PLY_INT: { int v; std::memcpy(&v, bytes, 4); item.i = v; break; }
    // Read as unsigned before widening, so the bytes FF FF FF FF become 4294967295 and not -1.
    case PLY_UINT: { uint32_t v; std::memcpy(&v, bytes, 4); item.i = v; break; }
    case PLY_FLOAT: { float v; std::memcpy(&v, bytes, 4); item.is_float = true; item.d = v; break; }
    case PLY_DOUBLE: { double v; std::memcpy(&v, bytes, 8); item.is_float = true; item.d = v; break; }
  }
  return item;
}

// Which of the words of a header line or an ASCII record come next.
struct Words {
  // Points into the line that was split, so the words last only until the state reads its next
  // line.
  std::vector<char *> list;
  size_t next = 0;
  // Null once the words run out, which AsciiItem reports as too few values.
  const char *Next() { return next < list.size() ? list[next++] : nullptr; }
  size_t Left() const { return list.size() - next; }
};

// A line's text ends at a carriage return; tabs count as blanks.
void SplitLine(char *line, Words &words)
{
  // Cuts the line in place: blanks become NULs that end the word before them. "3 0  7\r\n" gives
  // the words "3", "0" and "7", and a blank line gives none.
  words.list.clear();
  words.next = 0;
  char *p = line;
  for (char *q = line; *q; q++) {
    if (*q == '\r' || *q == '\n') { *q = '\0'; break; }
    if (*q == '\t') *q = ' ';
  }
  while (*p) {
    while (*p == ' ') *p++ = '\0';
    // Blanks at the end of the line lead here; without this check they would add an empty word.
    if (!*p) break;
    words.list.push_back(p);
    while (*p && *p != ' ') p++;
  }
}

bool BinaryItem(PlyReadState *state, int type, Item &item)
{
  // Checked before the size lookup below, which uses the type as an index.
  if (!ValidType(type)) {
    PrintMessage(state->reports, ReportStream::error, "get_binary_item: bad type = %d\n", type);
    return Fatal(state->reports, -1);
  }
  // Eight bytes hold the largest type, a double.
  unsigned char bytes[8];
  int size = type_sizes[type];
  // Constant sizes let the copy out of the buffer be inlined.
  bool read;
  switch (size) {
    case 1: read = state->ReadBytes(bytes, 1); break;
    case 2: read = state->ReadBytes(bytes, 2); break;
    case 4: read = state->ReadBytes(bytes, 4); break;
    default: read = state->ReadBytes(bytes, 8); break;
  }
  if (!read) {
    // When the state has failed, the reason was reported where it happened, and an end-of-file
    // message would hide it.
    if (!state->Failed()) PrintMessage(state->reports, ReportStream::error, "ply_get_element: unexpected end of file\n");
    return false;
  }
  // The machine is little-endian.
  if (state->file_type == PLY_BINARY_BE)
    for (int i = 0; i < size / 2; i++) std::swap(bytes[i], bytes[size - 1 - i]);
  // The bytes are in machine order by now: a big-endian int 00 00 01 00 has been turned into 00 01
  // 00 00 and reads as 256.
  item = ConvertBinary(bytes, type);
  return true;
}

// Names the place of a value in messages: the property, the record (from
// 0) and the element, and in ASCII files the line.
std::string Where(const PlyReadState *state, const PlyElementInfo &elem, const PlyPropertyInfo &prop)
{
  // ply_get_element counts a record before it reads its values, so one less is the number of the
  // current record.
  std::string where = "property '" + prop.name + "' in record " + std::to_string(elem.records_read - 1) +
                      " of element '" + elem.name + "'";
  if (state->file_type == PLY_ASCII) where += " on line " + std::to_string(state->line_number);
  return where;
}

// A word must be a number of the property's type as a whole: a word that is
// not one, or an integer outside its type, is refused instead of read as
// some other value.
bool AsciiItem(const PlyReadState *state, const PlyElementInfo &elem, const PlyPropertyInfo &prop, Words &words,
               int type, Item &item)
{
  if (!ValidType(type)) {
    PrintMessage(state->reports, ReportStream::error, "get_ascii_item: bad type = %d\n", type);
    return Fatal(state->reports, -1);
  }
  const char *word = words.Next();
  if (!word) {
    PrintMessage(state->reports, ReportStream::error, "ply_get_element: too few values in a record of element '%s'\n", elem.name.c_str());
    return false;
  }
  // The whole word has to convert: for an integer type "12a" and "1.5" both fail here. "300" for a
  // uchar passes and is caught by the range check further down.
  bool number = FloatType(type) ? WholeNumber(word, item.d) : WholeInteger(word, item.i);
  // Set before the check because the error message picks its wording by it.
  item.is_float = FloatType(type);
  if (!number) {
    PrintMessage(state->reports, ReportStream::error, "ply_get_element: '%s' is not %s, %s\n", word, item.is_float ? "a number" : "an integer",
                 Where(state, elem, prop).c_str());
    return false;
  }
  if (!item.is_float && !IntegerFits(type, item.i)) {
    PrintMessage(state->reports, ReportStream::error, "ply_get_element: %s does not fit in type %s, %s\n", word, type_names[type],
                 Where(state, elem, prop).c_str());
    return false;
  }
  return true;
}

// A value that the caller's record cannot hold (an unsigned id above the
// int range) is refused instead of wrapped round.
bool Storable(const PlyReadState *state, const PlyElementInfo &elem, const PlyPropertyInfo &prop, int type,
              const Item &item)
{
  // Just integers are checked; a value read as floating is left to the conversion in StoreItem. A
  // uint of 3000000000 passes for a double in the record but is refused for an int.
  if (item.is_float || IntegerFits(type, item.i)) return true;
  PrintMessage(state->reports, ReportStream::error, "ply_get_element: %lld does not fit in type %s, %s\n", item.i, type_names[type],
               Where(state, elem, prop).c_str());
  return false;
}

// The index maps names to positions and not to addresses, so it stays right while the header parse
// grows the element vector. The pointer returned is good as long as no element is added, which
// happens during the header.
PlyElementInfo *FindElement(PlyReadState *state, const char *name)
{
  auto found = state->element_index.find(name);
  return found == state->element_index.end() ? nullptr : &state->elements[found->second];
}

// The fewest bytes a record of the element can take in the file.
long long MinimumRecordBytes(const PlyReadState *state, const PlyElementInfo &elem)
{
  // Each ASCII value takes at least one character, and a record without properties still takes its
  // line break.
  if (state->file_type == PLY_ASCII) return elem.props.empty() ? 1 : static_cast<long long>(elem.props.size());
  long long bytes = 0;
  for (const PlyPropertyInfo &prop : elem.props) {
    // A list may be empty, so just its count is certain to be there. Three floats and a list
    // counted by a uchar need at least 3 * 4 + 1 = 13 bytes.
    int type = prop.is_list ? prop.count_external : prop.external_type;
    bytes += ValidType(type) ? type_sizes[type] : 0;
  }
  return bytes > 0 ? bytes : 1;
}

// Bytes per property in the side area of unrequested values. A scalar sits at the start of its
// slot; a list has its int count there and the pointer to its items 8 bytes further on.
constexpr int other_slot = 16;

// Takes the properties of the side area, in slot order, not those of the whole element: the
// position k in the list is what finds the slot.
void FreeOtherArea(const std::vector<PlyPropertyInfo> &props, void *data)
{
  if (!data) return;
  unsigned char *area = static_cast<unsigned char *>(data);
  for (size_t k = 0; k < props.size(); k++) {
    if (!props[k].is_list) continue;
    void *items;
    // The area was zeroed when it was made, so a list that was empty or not reached by a failed
    // read has a null pointer here, and free ignores null.
    std::memcpy(&items, area + k * other_slot + 8, sizeof(items));
    std::free(items);
  }
  std::free(data);
}

}  // namespace

PlyReadState::~PlyReadState()
{
  // The state owns just the records that ply_get_other_element gathered. A side area hung on a
  // caller's record is the caller's to release, through ply_free_other_data.
  for (PlyOtherElement &other : other_elems)
    for (void *record : other.records) FreeOtherArea(other.props.props, record);
}

// Overwrites the buffer from its start, so it may be called only when each byte in it has been
// used. False means no more bytes, whether the input ended or went past its limit.
bool PlyReadState::Fill()
{
  if (failed) return false;
  if (buffer.empty()) buffer.resize(1 << 16);
  position = 0;
  size_t want = buffer.size();
  // Input of unknown size is read up to its limit, and one byte past it
  // tells that it goes on.
  const long long limit = UnknownSizeInputLimit();
  // With a limit of 100 and 90 bytes read so far, 11 are asked for; getting all 11 proves that the
  // input is too long.
  if (file_size < 0 && static_cast<long long>(want) > limit + 1 - filled) want = static_cast<size_t>(limit + 1 - filled);
  end = want > 0 ? std::fread(buffer.data(), 1, want, file) : 0;
  filled += static_cast<long long>(end);
  if (file_size < 0 && filled > limit) {
    PrintMessage(reports, ReportStream::error, "ply: input of unknown size goes past %lld bytes: reading stopped\n", limit);
    failed = true;
    // Drops what was just read, so no part of the block that crossed the limit is handed out.
    end = 0;
  }
  return end > 0;
}

// Gathers a value that straddles two buffers: with one byte left of a 4-byte int, the first pass
// copies 1 byte and the second, after a refill, 3. On false, the bytes copied so far are used up.
bool PlyReadState::ReadBytesAcrossBuffers(void *to, size_t n)
{
  unsigned char *out = static_cast<unsigned char *>(to);
  while (n > 0) {
    if (position == end && !Fill()) return false;
    size_t take = end - position < n ? end - position : n;
    std::memcpy(out, buffer.data() + position, take);
    position += take;
    // Counts bytes handed out, not bytes read ahead into the buffer; RemainingBytes depends on the
    // difference.
    consumed += static_cast<long long>(take);
    out += take;
    n -= take;
  }
  return true;
}

// Lets the caller look at upcoming bytes without using them up: the consumed count stays as it is.
// Near the end of the input available can be less than n, and it can also be more. The pointer
// holds until the next call that refills or resizes the buffer.
const unsigned char *PlyReadState::Window(size_t n, size_t &available)
{
  if (end - position < n && !failed) {
    // The unread bytes move to the front and the rest of the buffer is
    // filled behind them.
    std::memmove(buffer.data(), buffer.data() + position, end - position);
    // Has to come before position is cleared, since it needs the old value.
    end -= position;
    position = 0;
    const size_t least = size_t(1) << 16;
    // Growing the vector keeps the unread bytes just moved to its front.
    if (buffer.size() < (n > least ? n : least)) buffer.resize(n > least ? n : least);
    const long long limit = UnknownSizeInputLimit();
    while (end < n) {
      size_t want = buffer.size() - end;
      if (file_size < 0 && static_cast<long long>(want) > limit + 1 - filled) want = static_cast<size_t>(limit + 1 - filled);
      size_t got = want > 0 ? std::fread(buffer.data() + end, 1, want, file) : 0;
      // The input has ended; the caller sees this as fewer than n bytes available.
      if (got == 0) break;
      end += got;
      filled += static_cast<long long>(got);
      if (file_size < 0 && filled > limit) {
        PrintMessage(reports, ReportStream::error, "ply: input of unknown size goes past %lld bytes: reading stopped\n", limit);
        failed = true;
        end = 0;
        break;
      }
    }
  }
  available = end - position;
  return buffer.data() + position;
}

// Returns the line with its line break, in a string that the next call overwrites. A last line
// without a break is returned too. Nothing past the break is used up, so binary data can follow
// the header directly.
char *PlyReadState::ReadLine()
{
  line.clear();
  while (!failed) {
    if (position == end && !Fill()) break;
    const unsigned char *from = buffer.data() + position;
    size_t available = end - position;
    const void *newline = std::memchr(from, '\n', available);
    size_t take = newline ? static_cast<size_t>(static_cast<const unsigned char *>(newline) - from) + 1 : available;
    // Tested before the append, so the string does not grow past the bound even when a line has no
    // end.
    if (line.size() + take > MAX_LINE_BYTES) {
      PrintMessage(reports, ReportStream::error, "ply: line %d is longer than %zu bytes\n", line_number + 1, MAX_LINE_BYTES);
      failed = true;
      break;
    }
    line.append(reinterpret_cast<const char *>(from), take);
    position += take;
    consumed += static_cast<long long>(take);
    if (newline) break;
  }
  // A blank line still has its line break, so an empty string means that the input ended.
  if (failed || line.empty()) return nullptr;
  line_number++;
  return &line[0];
}

// Bytes waiting in the buffer still count as remaining. With an unknown size the answer is -1,
// which callers take as no bound to check against.
long long PlyReadState::RemainingBytes() const { return file_size < 0 ? -1 : file_size - consumed; }

// Reads up to and including the end_header line, leaving the state at the first byte of the data.
// On failure it returns null and leaves element_names as it was.
std::unique_ptr<PlyReadState> ply_begin_reading(FILE *file, std::vector<std::string> *element_names,
                                                ReportSink &reports)
{
  auto state = std::make_unique<PlyReadState>(reports);
  state->file = file;
  state->file_size = FileSize(file);
  // Called with null it fails without a message, as for input that does not start as a PLY file.
  auto bad = [&reports](const char *message) -> std::unique_ptr<PlyReadState> {
    if (message) PrintMessage(reports, ReportStream::error, "ply: %s\n", message);
    return nullptr;
  };
  char *line;
  Words words;
  if (!(line = state->ReadLine())) return bad(nullptr);
  SplitLine(line, words);
  if (words.list.empty() || std::strcmp(words.list[0], "ply") != 0) return bad(nullptr);

  bool complete = false;
  while (!complete && (line = state->ReadLine())) {
    // The text of comment lines is kept as written after the keyword.
    std::string raw = line;
    // Copied before the split, which writes NULs into the line; comments and error messages need
    // the text whole.
    raw = raw.substr(0, raw.find_first_of("\r\n"));
    SplitLine(line, words);
    if (words.list.empty()) continue;
    const std::string keyword = words.list[0];
    const size_t n = words.list.size();
    if (keyword == "format") {
      if (n != 3) return bad(nullptr);
      std::string form = words.list[1];
      if (form == "ascii") state->file_type = PLY_ASCII;
      else if (form == "binary_big_endian") state->file_type = PLY_BINARY_BE;
      else if (form == "binary_little_endian") state->file_type = PLY_BINARY_LE;
      else return bad(nullptr);
      double version;
      const char *text = words.list[2];
      // A version that cannot be read becomes 0 and does not fail the header.
      state->version = ScanDouble(text, version) ? static_cast<float>(version) : 0;
    } else if (keyword == "element") {
      if (n < 3) return bad("an element line needs a name and a count");
      PlyElementInfo elem;
      elem.name = words.list[1];
      long long count;
      if (!WholeInteger(words.list[2], count) || count > INT_MAX) return bad("an element count must be an integer that fits an int");
      elem.num = static_cast<int>(count);
      if (elem.num < 0) return bad("an element cannot have a negative count");
      // Elements are found by name, so a name can stand for one element only.
      if (FindElement(state.get(), elem.name.c_str())) return bad("two elements have the same name");
      // Must come before the push_back: the size at this moment is the position the new element
      // will get.
      state->element_index.emplace(elem.name, state->elements.size());
      state->elements.push_back(elem);
    } else if (keyword == "property") {
      // A property line belongs to the element line last seen, so there has to be one.
      if (state->elements.empty()) return bad("a property line comes before any element line");
      PlyPropertyInfo prop;
      // In "property list uchar int corners" word 2 is the count type, word 3 the item type and
      // word 4 the name; a scalar has its type in word 1 and its name in word 2.
      if (n >= 2 && std::strcmp(words.list[1], "list") == 0) {
        if (n < 5) return bad("a list property line needs a count type, an item type and a name");
        prop.is_list = true;
        prop.count_external = TypeCode(words.list[2]);
        prop.external_type = TypeCode(words.list[3]);
        prop.name = words.list[4];
      } else {
        if (n < 3) return bad("a property line needs a type and a name");
        prop.external_type = TypeCode(words.list[1]);
        prop.name = words.list[2];
      }
      PlyElementInfo &elem = state->elements.back();
      // Values of a type the module does not know cannot be read, so an
      // element with records fails here, naming the type and the line.
      const char *unknown = nullptr;
      if (prop.is_list && prop.count_external == PLY_INVALID) unknown = words.list[2];
      else if (prop.external_type == PLY_INVALID) unknown = words.list[prop.is_list ? 3 : 1];
      // An element with a count of 0 may keep an unknown type, since no value of it will be read.
      if (unknown && elem.num > 0) {
        std::string message = "unknown type name '" + std::string(unknown) + "' in header line " +
                              std::to_string(state->line_number) + ": " + raw;
        return bad(message.c_str());
      }
      elem.props.push_back(prop);
      // Kept in step with props: entry k says whether property k goes into the caller's record.
      elem.store_prop.push_back(false);
    } else if (keyword == "comment" || keyword == "obj_info") {
      size_t start = raw.find(keyword) + keyword.size();
      while (start < raw.size() && (raw[start] == ' ' || raw[start] == '\t')) start++;
      (keyword == "comment" ? state->comments : state->obj_info).push_back(raw.substr(start));
    } else if (keyword == "end_header") {
      complete = true;
    }
  }
  // A file type of 0 means that no format line was seen, so the data could not be interpreted.
  if (!complete || state->file_type == 0) return bad(nullptr);
  if (element_names) {
    element_names->clear();
    for (const PlyElementInfo &elem : state->elements) element_names->push_back(elem.name);
  }
  return state;
}

// Converting a double outside the int range is undefined in C++, so both ends are cut off first.
// The first test catches NaN, the one value unequal to itself. Other values are cut toward zero:
// -2.7 gives -2.
int ply_saturated_int(double d)
{
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return INT_MAX;
  if (d <= -2147483648.0) return INT_MIN;
  return static_cast<int>(d);
}

int ply_type_size(int type) { return ValidType(type) ? type_sizes[type] : 0; }

// Gives a copy of the property list, so changing it does not affect the reading. Either count
// pointer may be null, and for an unknown element neither is written.
std::optional<std::vector<PlyPropertyInfo>> ply_element_info(PlyReadState *state, const char *elem_name, int *nrecords,
                                                             int *nprops)
{
  PlyElementInfo *elem = FindElement(state, elem_name);
  if (!elem) return std::nullopt;
  if (nrecords) *nrecords = elem->num;
  if (nprops) *nprops = static_cast<int>(elem->props.size());
  return elem->props;
}

// Says where and in which type a property goes in the caller's record. Call it before
// ply_get_other_properties, which takes whatever is not requested by then. A property that is
// missing or of the wrong kind gives a warning, and reading goes on without it, so the caller's
// field is not filled in.
void ply_request_property(PlyReadState *state, const char *elem_name, const PlyPropertyInfo &wanted)
{
  PlyElementInfo *elem = FindElement(state, elem_name);
  if (!elem) {
    PrintMessage(state->reports, ReportStream::error, "Warning:  Can't find property '%s' in element '%s'\n", wanted.name.c_str(), elem_name);
    return;
  }
  state->which_elem = elem;
  for (size_t k = 0; k < elem->props.size(); k++) {
    PlyPropertyInfo &prop = elem->props[k];
    if (prop.name != wanted.name) continue;
    // A list read into a scalar's place, or a scalar into a list's, would
    // corrupt the caller's record.
    if (prop.is_list != wanted.is_list) {
      PrintMessage(state->reports, ReportStream::error, "Warning:  Property '%s' in element '%s' is %s list\n", wanted.name.c_str(), elem_name,
                   prop.is_list ? "a" : "not a");
      return;
    }
    // Only the record's side is taken from the caller; the types in the file stay as the header
    // gave them.
    prop.internal_type = wanted.internal_type;
    prop.offset = wanted.offset;
    prop.count_internal = wanted.count_internal;
    prop.count_offset = wanted.count_offset;
    elem->store_prop[k] = true;
    return;
  }
  PrintMessage(state->reports, ReportStream::error, "Warning:  Can't find property '%s' in element '%s'\n", wanted.name.c_str(), elem_name);
}

// Makes the element current and checks its declared count against the bytes left before the caller
// allocates for it. It does not move in the file, so the data of this element has to come next.
bool ply_select_element(PlyReadState *state, const char *elem_name)
{
  PlyElementInfo *elem = FindElement(state, elem_name);
  if (!elem) {
    PrintMessage(state->reports, ReportStream::error, "ply_select_element: can't find element '%s'\n", elem_name);
    return false;
  }
  state->which_elem = elem;
  // Binary records without properties take no bytes, so no size of input
  // bounds their count: millions of them would be made out of nothing.
  if (state->file_type != PLY_ASCII && elem->props.empty() && elem->num > 0) {
    PrintMessage(state->reports, ReportStream::error, "ply_get_element: element '%s' has %d records but no properties\n", elem->name.c_str(),
                 elem->num);
    return false;
  }
  long long remaining = state->RemainingBytes();
  // 1000 records of three floats need 12000 bytes, and with fewer left the element fails before
  // its first record. The product is formed in long long because it can pass the int range.
  if (remaining < 0 || static_cast<long long>(elem->num) * MinimumRecordBytes(state, *elem) <= remaining) return true;
  PrintMessage(state->reports, ReportStream::error, "ply_get_element: unexpected end of file\n");
  if (state->file_type == PLY_ASCII) Fatal(state->reports, -1);
  return false;
}

// Reads the next record of the current element into the caller's memory. On false the record may
// be partly filled, and arrays already attached to it still need freeing. The number of calls is
// not checked against the element's count; that is up to the caller.
bool ply_get_element(PlyReadState *state, void *record)
{
  PlyElementInfo *elem = state->which_elem;
  if (!elem) {
    PrintMessage(state->reports, ReportStream::error, "ply_get_element: no element is being read\n");
    return false;
  }
  const bool ascii = state->file_type == PLY_ASCII;
  elem->records_read++;
  Words words;
  if (ascii) {
    char *line = state->ReadLine();
    if (!line) {
      if (state->Failed()) return false;
      PrintMessage(state->reports, ReportStream::error, "ply_get_element: unexpected end of file\n");
      return Fatal(state->reports, -1);
    }
    SplitLine(line, words);
  }
  // The lambda below sees this by reference and names the property in its messages, so it must be
  // set before each value is read.
  const PlyPropertyInfo *current = nullptr;
  auto read_item = [&](int type, Item &item) {
    return ascii ? AsciiItem(state, *elem, *current, words, type, item) : BinaryItem(state, type, item);
  };

  unsigned char *out = static_cast<unsigned char *>(record);
  unsigned char *other = nullptr;
  if (elem->other_offset >= 0) {
    // Zeroed so that lists not reached yet have null pointers for FreeOtherArea. At least one byte
    // is asked for, as calloc may return null for none and that would look like a lack of memory.
    other = static_cast<unsigned char *>(std::calloc(1, elem->other_size > 0 ? elem->other_size : 1));
    if (!other) {
      PrintMessage(state->reports, ReportStream::error, "Memory allocation bombed on line %d in %s\n", __LINE__, "ply.cpp");
      return false;
    }
    // Attached before any value is read, so the caller can free the area even when the record
    // fails halfway.
    std::memcpy(out + elem->other_offset, &other, sizeof(other));
  }

  int other_index = 0;
  for (size_t k = 0; k < elem->props.size(); k++) {
    const PlyPropertyInfo &prop = elem->props[k];
    current = &prop;
    const bool store = elem->store_prop[k];
    // The slot number advances over unrequested properties alone, the same order in which
    // ply_get_other_properties laid them out. With x, y and z in the file and y requested, x gets
    // offset 0 and z offset 16.
    unsigned char *slot = (!store && other) ? other + other_index++ * other_slot : nullptr;
    Item item;
    if (!prop.is_list) {
      // Read even when nobody wants the value, since that is what moves the input on to the next
      // property.
      if (!read_item(prop.external_type, item)) return false;
      // A value always fits the type it was read as.
      if (store && prop.internal_type != prop.external_type && !Storable(state, *elem, prop, prop.internal_type, item))
        return false;
      if (store && !StoreItem(state->reports, out + prop.offset, prop.internal_type, item)) return false;
      if (slot && !StoreItem(state->reports, slot, prop.external_type, item)) return false;
      continue;
    }

    if (!read_item(prop.count_external, item)) return false;
    long long count = AsInt(item);
    // A count the rest of the record cannot hold, or that the record's count
    // type cannot hold, is never allocated.
    long long most = ascii ? static_cast<long long>(words.Left()) : state->RemainingBytes();
    // Turns bytes left into items left: 100 bytes hold at most 25 items of 4 bytes.
    if (!ascii && most >= 0 && ValidType(prop.external_type)) most /= type_sizes[prop.external_type];
    if (count < 0 || (store && count > MaxCount(prop.count_internal))) {
      PrintMessage(state->reports, ReportStream::error, "ply_get_element: bad list count %lld for property '%s' of element '%s'\n", count,
                   prop.name.c_str(), elem->name.c_str());
      return false;
    }
    if (most >= 0 && count > most) {
      if (ascii) PrintMessage(state->reports, ReportStream::error, "ply_get_element: too few values in a record of element '%s'\n", elem->name.c_str());
      else PrintMessage(state->reports, ReportStream::error, "ply_get_element: unexpected end of file\n");
      return false;
    }
    // Unrequested lists keep the type they have in the file.
    const int item_type = store ? prop.internal_type : prop.external_type;
    unsigned char *items = nullptr;
    // Of input whose size is unknown, a count the rest of it may not hold is
    // not allocated up front: the array starts small and grows as the items
    // arrive.
    long long room = (!ascii && most < 0 && count > 4096) ? 4096 : count;
    // An empty list gets a null pointer and no array, and a list that is not kept gets no memory
    // at all.
    if ((store || slot) && count > 0) {
      if (!ValidType(item_type)) {
        PrintMessage(state->reports, ReportStream::error, "store_item: bad type = %d\n", item_type);
        return Fatal(state->reports, -1);
      }
      items = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(room) * type_sizes[item_type]));
      if (!items) {
        PrintMessage(state->reports, ReportStream::error, "Memory allocation bombed on line %d in %s\n", __LINE__, "ply.cpp");
        return false;
      }
    }
    // The array belongs to the record from here on, so it is freed with it
    // even when a later value cannot be read.
    if (store) {
      if (!StoreItem(state->reports, out + prop.count_offset, prop.count_internal, item)) {
        // The record does not point at the array yet, so nobody else could free it.
        std::free(items);
        return false;
      }
      std::memcpy(out + prop.offset, &items, sizeof(items));
    } else if (slot) {
      Item as_int;
      as_int.i = static_cast<int>(count);
      StoreItem(state->reports, slot, PLY_INT, as_int);
      std::memcpy(slot + 8, &items, sizeof(items));
    }
    // Where the array's pointer is kept, so that it can be updated when growing moves the array.
    unsigned char *owner = store ? out + prop.offset : slot ? slot + 8 : nullptr;
    for (long long j = 0; j < count; j++) {
      if (!read_item(prop.external_type, item)) return false;
      // Nothing to store, but the item had to be read to get past it.
      if (!items) continue;
      if (item_type != prop.external_type && !Storable(state, *elem, prop, item_type, item)) return false;
      if (j == room) {
        // Doubles until the rest fits: for 10000 items of unknown-size input the room goes from
        // 4096 to 8192 and then to exactly 10000.
        room = count - room < room ? count : 2 * room;
        void *grown = std::realloc(items, static_cast<size_t>(room) * type_sizes[item_type]);
        // A failed realloc leaves the old array alive, and the record still points to it, so it is
        // freed with the record.
        if (!grown) {
          PrintMessage(state->reports, ReportStream::error, "Memory allocation bombed on line %d in %s\n", __LINE__, "ply.cpp");
          return false;
        }
        items = static_cast<unsigned char *>(grown);
        // realloc may have moved the array; without this the record would keep a pointer to freed
        // memory.
        std::memcpy(owner, &items, sizeof(items));
      }
      if (!StoreItem(state->reports, items + j * type_sizes[item_type], item_type, item)) return false;
    }
  }
  return true;
}

// Lays out a side area for the properties not requested so far, and has ply_get_element allocate
// one per record and put its pointer at the given offset in the record. Requests made afterwards
// would upset the slot order. The state owns the description returned, which therefore lives as
// long as the state.
PlyOtherProperties *ply_get_other_properties(PlyReadState *state, const char *elem_name, int offset)
{
  PlyElementInfo *elem = FindElement(state, elem_name);
  if (!elem) {
    PrintMessage(state->reports, ReportStream::error, "ply_get_other_properties: Can't find element '%s'\n", elem_name);
    return nullptr;
  }
  state->which_elem = elem;
  auto other = std::make_unique<PlyOtherProperties>();
  other->name = elem->name;
  for (size_t k = 0; k < elem->props.size(); k++) {
    if (elem->store_prop[k]) continue;
    PlyPropertyInfo prop = elem->props[k];
    prop.offset = static_cast<int>(other->props.size()) * other_slot;
    prop.internal_type = prop.external_type;
    if (prop.is_list) {
      prop.count_internal = PLY_INT;
      // The count takes the start of the slot, so the item pointer moves 8 bytes on, where
      // ply_get_element writes it.
      prop.count_offset = prop.offset;
      prop.offset += 8;
    }
    other->props.push_back(prop);
  }
  other->size = static_cast<int>(other->props.size()) * other_slot;
  elem->other_offset = offset;
  elem->other_size = other->size;
  state->other_props.push_back(std::move(other));
  return state->other_props.back().get();
}

void ply_free_other_data(const PlyOtherProperties &props, void *data)
{
  // Lists of the area keep their item pointer 8 bytes into their slot.
  std::vector<PlyPropertyInfo> layout = props.props;
  // Frees the area itself along with its lists, so the caller must drop its pointer; null is
  // accepted.
  FreeOtherArea(layout, data);
}

// Reads a whole element the caller has no record type for and keeps it in the state, which frees
// it at the end. None of its properties may have been requested, because a record here is nothing
// but the pointer to its side area.
bool ply_get_other_element(PlyReadState *state, const char *elem_name, int elem_count)
{
  PlyElementInfo *elem = FindElement(state, elem_name);
  if (!elem) {
    PrintMessage(state->reports, ReportStream::error, "ply_get_other_element: can't find element '%s'\n", elem_name);
    return Fatal(state->reports, -1);
  }
  // Offset 0 because the record passed below is the area pointer itself.
  PlyOtherProperties *props = ply_get_other_properties(state, elem_name, 0);
  if (!ply_select_element(state, elem_name)) return false;
  state->other_elems.emplace_back();
  PlyOtherElement &other = state->other_elems.back();
  other.name = elem->name;
  other.props = *props;
  // Of input whose size is unknown the records are kept as they arrive.
  size_t room = static_cast<size_t>(elem_count > 0 ? elem_count : 0);
  // Reserves at most 65536 entries when the size is unknown, so a large count in the header alone
  // cannot claim much memory; the vector grows if the records do come.
  if (state->RemainingBytes() < 0 && room > (1u << 16)) room = 1u << 16;
  other.records.reserve(room);
  for (int i = 0; i < elem_count; i++) {
    void *area = nullptr;
    bool read = ply_get_element(state, &area);
    // Kept even when the read failed, so that the state's destructor frees the partly filled area.
    if (area) other.records.push_back(area);
    if (!read) return false;
  }
  return true;
}

}  // namespace mora
