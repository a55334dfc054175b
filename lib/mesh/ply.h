// The PLY module: reads the header and the element records of PLY files in
// ASCII, binary big-endian and binary little-endian form. It only reads.
//
// A caller opens the file, calls ply_begin_reading, and then, element by
// element in header order, either asks for the properties it wants and reads
// each record with ply_get_element, or sets the element aside with
// ply_get_other_element.
#pragma once

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <mora/Report.h>

namespace mora {

// File types.
enum { PLY_ASCII = 1, PLY_BINARY_BE = 2, PLY_BINARY_LE = 3 };

// Scalar type codes; 0 is any type name the module does not know.
enum {
  PLY_INVALID = 0,
  PLY_CHAR = 1,
  PLY_SHORT = 2,
  PLY_INT = 3,
  PLY_UCHAR = 4,
  PLY_USHORT = 5,
  PLY_UINT = 6,
  PLY_FLOAT = 7,
  PLY_DOUBLE = 8,
};

// A property of an element: in the file (external types) and, for the
// properties a caller asks for, in the caller's record (internal types and
// byte offsets).
struct PlyPropertyInfo {
  std::string name;
  int external_type = PLY_INVALID;
  int internal_type = PLY_INVALID;
  int offset = 0;
  bool is_list = false;
  int count_external = PLY_INVALID;
  int count_internal = PLY_INVALID;
  int count_offset = 0;
};

struct PlyElementInfo {
  std::string name;
  int num = 0;  // number of records
  std::vector<PlyPropertyInfo> props;
  std::vector<bool> store_prop;  // per property: the caller asked for it
  // Where the caller's record keeps a pointer to the area holding the
  // properties nobody asked for; -1 when it keeps none.
  int other_offset = -1;
  int other_size = 0;
  int records_read = 0;  // by ply_get_element, for messages naming a record
};

// The layout of an area of properties nobody asked for: every property
// takes 16 bytes, a scalar stored with its file type, a list as its count
// (PLY_INT) followed at byte 8 by the pointer to its items (file type).
struct PlyOtherProperties {
  std::string name;
  int size = 0;
  std::vector<PlyPropertyInfo> props;
};

// The records of an element set aside by ply_get_other_element.
struct PlyOtherElement {
  std::string name;
  PlyOtherProperties props;
  std::vector<void *> records;  // one area per record
};

struct PlyReadState {
  explicit PlyReadState(ReportSink &reports) : reports(reports) {}
  PlyReadState(const PlyReadState &) = delete;
  PlyReadState &operator=(const PlyReadState &) = delete;
  ~PlyReadState();

  FILE *file = nullptr;  // not owned
  ReportSink &reports;   // where the module says what goes wrong
  int file_type = 0;
  float version = 0;
  std::vector<PlyElementInfo> elements;
  // Where each element's name stands in elements, so that a header of very
  // many elements is not searched once per element.
  std::unordered_map<std::string, size_t> element_index;
  std::vector<std::string> comments;
  std::vector<std::string> obj_info;
  PlyElementInfo *which_elem = nullptr;  // the element being read
  std::vector<PlyOtherElement> other_elems;
  std::vector<std::unique_ptr<PlyOtherProperties>> other_props;  // handed out by ply_get_other_properties

  // Buffered input shared by the header, ASCII lines and binary values.
  bool ReadBytes(void *to, size_t n)
  {
    if (end - position >= n) {
      std::memcpy(to, buffer.data() + position, n);
      position += n;
      consumed += static_cast<long long>(n);
      return true;
    }
    return ReadBytesAcrossBuffers(to, n);
  }
  // The next line whole, NUL-terminated and writable until the next call;
  // null at the end of the file, or when the line is longer than
  // MAX_LINE_BYTES or the input of unknown size goes past its limit (both
  // said on standard error; Failed() tells them from the end).
  char *ReadLine();
  long long RemainingBytes() const;  // -1 when the file's size is unknown
  // For readers that take binary records straight from the buffer: the
  // unread bytes, at least n of them while the input still holds n (fewer
  // only at its end or past the limit of input of unknown size). Skip moves
  // past bytes taken from it.
  const unsigned char *Window(size_t n, size_t &available);
  void Skip(size_t n)
  {
    position += n;
    consumed += static_cast<long long>(n);
  }
  bool Failed() const { return failed; }
  int line_number = 0;  // of the last line read

private:
  bool Fill();
  bool ReadBytesAcrossBuffers(void *to, size_t n);
  std::vector<unsigned char> buffer;
  size_t position = 0, end = 0;
  long long file_size = -1, consumed = 0, filled = 0;
  std::string line;
  bool failed = false;
  friend std::unique_ptr<PlyReadState> ply_begin_reading(FILE *, std::vector<std::string> *, ReportSink &);
};

// The bytes a value of the type takes in a binary file; 0 for PLY_INVALID
// and any other code.
int ply_type_size(int type);

// The int a floating value is stored as in an int field: cut towards zero,
// held to the int range, 0 for NaN.
int ply_saturated_int(double value);

// Where the module finds the input so broken that the programs end at once
// (a bad type code, an ASCII file ending inside an element, a missing
// element for ply_get_other_element), it says why, tells the reports to
// Stop with status -1, and the operation fails.

// Reads and checks the header; null when it is not a PLY header. Type names
// are the classic ones (char, uchar, ..., double) or their sized forms
// (int8, uint8, ..., float64); an unknown one in an element with records
// fails, with a message naming it and its header line. The element names
// are listed in header order.
// The file stays the caller's: it is open after the state goes.
std::unique_ptr<PlyReadState> ply_begin_reading(FILE *file, std::vector<std::string> *element_names,
                                                ReportSink &reports);

// The element's record count, property count and a copy of its properties;
// nothing when there is no such element. Reads nothing.
std::optional<std::vector<PlyPropertyInfo>> ply_element_info(PlyReadState *state, const char *elem_name,
                                                             int *nrecords, int *nprops);

// Makes the element current and asks for one of its properties, to be stored
// under the caller's types and offsets.
void ply_request_property(PlyReadState *state, const char *elem_name, const PlyPropertyInfo &wanted);

// Makes the element current, so that its records can be read whether or
// not any property was asked for, and checks that the rest of the file can
// hold them (each takes at least one byte, a binary one at least its
// scalars and list counts). When it cannot, reading would end inside the
// element: the module says so, as ply_get_element would, and the caller
// allocates nothing for the records.
bool ply_select_element(PlyReadState *state, const char *elem_name);

// Reads the next record of the current element into the caller's record.
// Lists get an array from malloc (null for a count of 0) that the caller
// frees. False, after a message on standard error, when the record cannot
// be read.
bool ply_get_element(PlyReadState *state, void *record);

// Lays out the properties of the element that nobody asked for in an area
// whose pointer ply_get_element stores at the offset in the caller's
// record; null when there is no such element.
PlyOtherProperties *ply_get_other_properties(PlyReadState *state, const char *elem_name, int offset);
// Frees an area that ply_get_element allocated for such properties.
void ply_free_other_data(const PlyOtherProperties &props, void *data);

// Reads all records of the element into memory kept by the state, so that
// reading can go on with the next element.
bool ply_get_other_element(PlyReadState *state, const char *elem_name, int elem_count);

}  // namespace mora
