/*
 * Builds record files byte by byte and moves them to and from disk. The writers append to one
 * buffer and return the object, so calls chain in file order. Members and the two counting
 * functions share one test for which fields a version holds, which keeps the written count and the
 * values in step.
 */
#include "tests/support/record_bytes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

int32_t FieldInt(int k, int e) { return (k + 1) * 100 + e; }
// FieldDouble(2, 1) is 301.25; the quarter is exact in binary, so values can be compared with ==.
double FieldDouble(int k, int e) { return (k + 1) * 100 + e + 0.25; }

RecordBytes& RecordBytes::I32(int32_t v) {
  // Low byte first whatever the host's order: 258 becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
  return *this;
}

RecordBytes& RecordBytes::I32s(std::initializer_list<int32_t> values) {
  for (int32_t v : values) I32(v);
  return *this;
}

RecordBytes& RecordBytes::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  return *this;
}

RecordBytes& RecordBytes::Text(const std::string& s) {
  // "abc" writes 4, the letters and a NUL, while "" writes just the 1.
  I32(static_cast<int32_t>(s.size()) + 1);
  if (!s.empty()) {
    bytes_ += s;
    bytes_.push_back('\0');
  }
  return *this;
}

RecordBytes& RecordBytes::Raw(const std::string& bytes) {
  bytes_ += bytes;
  return *this;
}

namespace {
bool Present(const FieldSpec& f, int version) { return f.since == 0 || version >= f.since; }
}  // namespace

int FieldsPresent(const std::vector<FieldSpec>& layout, int version) {
  // An array counts as one field here, however many elements it has.
  return static_cast<int>(
      std::count_if(layout.begin(), layout.end(), [&](const FieldSpec& f) { return Present(f, version); }));
}

int FieldBytes(const std::vector<FieldSpec>& layout, int version) {
  int n = 0;
  for (const FieldSpec& f : layout)
    if (Present(f, version)) n += f.size * f.count;
  return n;
}

RecordBytes& RecordBytes::Members(const std::vector<FieldSpec>& layout, int version) {
  I32(FieldsPresent(layout, version));
  for (size_t k = 0; k < layout.size(); ++k) {
    const FieldSpec& f = layout[k];
    // k still advances over an absent field. With fields since 0, 3 and 0, version 2 gets a count
    // of 2 and values starting at 100 and 300.
    if (!Present(f, version)) continue;
    for (int e = 0; e < f.count; ++e) {
      if (f.size == 8)
        F64(FieldDouble(static_cast<int>(k), e));
      else
        I32(FieldInt(static_cast<int>(k), e));
    }
  }
  return *this;
}

RecordBytes& RecordBytes::Texts(std::initializer_list<std::string> texts) {
  I32(static_cast<int32_t>(texts.size()));
  for (const std::string& t : texts) Text(t);
  return *this;
}

RecordBytes& RecordBytes::Plain(const std::vector<FieldSpec>& layout, int version) {
  Members(layout, version);
  return I32(0);
}

namespace {
std::string HostPath(const std::string& dataPath) {
  std::string p = dataPath;
  std::replace(p.begin(), p.end(), '\\', '/');
  return p;
}
}  // namespace

std::string ReadDataFileBytes(const std::string& dataPath) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream f(HostPath(dataPath), std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteDataFileBytes(const std::string& dataPath, const std::string& bytes) {
  std::filesystem::path p(HostPath(dataPath));
  // A bare file name has no parent, and creating an empty path would fail.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
