/*
 * Appends JSON to a string owned by the caller as the calls arrive, without building a tree. Keys
 * and values first pass through Separate, which places commas using one flag per open container
 * and the flag that Key sets. The caller must pair Begin with End and put a Key before each value
 * in an object, as nothing here checks it.
 */
#include "tools/inspect/json.h"

#include <cmath>
#include <cstdio>

#include "platform/core/text.h"

void JsonWriter::Separate() {
  // A value right after its key takes no comma, since Key has already done the separating for the
  // pair.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  // With no container open, a top-level value needs no comma.
  if (!first_.empty()) {
    if (!first_.back()) out_ += ',';
    first_.back() = false;
  }
}

void JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  // Pushed after Separate, so that the comma is settled in the parent before the new container
  // becomes the innermost one.
  first_.push_back(true);
}
void JsonWriter::EndObject() {
  first_.pop_back();
  out_ += '}';
}
void JsonWriter::BeginArray() {
  Separate();
  out_ += '[';
  first_.push_back(true);
}
void JsonWriter::EndArray() {
  first_.pop_back();
  out_ += ']';
}

void JsonWriter::Key(std::string_view k) {
  Separate();
  Quote(k);
  out_ += ':';
  afterKey_ = true;
}

void JsonWriter::Int(int64_t v) {
  Separate();
  out_ += std::to_string(v);
}
void JsonWriter::UInt(uint64_t v) {
  Separate();
  out_ += std::to_string(v);
}
void JsonWriter::Double(double v) {
  Separate();
  // JSON has no form for infinity or NaN.
  if (!std::isfinite(v)) {
    out_ += "null";
    return;
  }
  char buf[32];
  // 17 significant digits are enough to read back the same double; 0.1 comes out as
  // 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  out_ += buf;
}
void JsonWriter::Bool(bool v) {
  Separate();
  out_ += v ? "true" : "false";
}
void JsonWriter::Null() {
  Separate();
  out_ += "null";
}

void JsonWriter::String(std::string_view s) {
  Separate();
  Quote(s);
}

void JsonWriter::Quote(std::string_view s) {
  out_ += '"';
  // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and fall into the control
  // character branch.
  for (unsigned char c : s) {
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out_ += buf;
        } else {
          out_ += static_cast<char>(c);
        }
    }
  }
  out_ += '"';
}

void JsonWriter::StringCp932(std::string_view cp932) { String(Cp932ToUtf8Lossy(cp932)); }
