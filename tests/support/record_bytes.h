#pragma once
// A byte writer for record files built by hand from their documented layouts:
// older versions and broken files that the runtime's own save code never writes.
// Tests describe a record's plain members as a table of fields with the version
// from which each is present, so the layout under test is written down apart
// from the classes' own registration.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// One plain member of a layout: element size (4 int, 8 double), element count,
// and the first file version that holds it (0: every version).
struct FieldSpec {
  int size;
  int count;
  int since;
};

// The value written for element `e` of field `k` of a layout: distinct for every
// field, so a member read at a shifted place shows.
int32_t FieldInt(int k, int e);
double FieldDouble(int k, int e);

class RecordBytes {
 public:
  RecordBytes& I32(int32_t v);
  RecordBytes& I32s(std::initializer_list<int32_t> values);
  RecordBytes& F64(double v);
  // L = length + 1, then the text and its NUL unless empty.
  RecordBytes& Text(const std::string& s);
  // A raw length word followed by given bytes (for broken texts).
  RecordBytes& Raw(const std::string& bytes);
  // N (the fields present at `version`), then their values, FieldInt/FieldDouble
  // by each field's position in the whole layout.
  RecordBytes& Members(const std::vector<FieldSpec>& layout, int version);
  // M and the texts.
  RecordBytes& Texts(std::initializer_list<std::string> texts);
  // A record without texts: N, the fields, M = 0.
  RecordBytes& Plain(const std::vector<FieldSpec>& layout, int version);

  const std::string& bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

// Bytes of a whole fields table present at a version: N's value and byte count.
int FieldsPresent(const std::vector<FieldSpec>& layout, int version);
int FieldBytes(const std::vector<FieldSpec>& layout, int version);

// Reads back a file the runtime wrote, by data path ("data\\database\\X.dat").
std::string ReadDataFileBytes(const std::string& dataPath);
// Writes a file by data path into the current game folder, creating folders.
void WriteDataFileBytes(const std::string& dataPath, const std::string& bytes);
