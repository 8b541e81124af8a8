#pragma once
// A small streaming JSON writer for the inspect tool's output. Texts handed to
// it are UTF-8; CP932 texts from game files go through String(Cp932) which
// converts them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The key of the next value inside an object.
  void Key(std::string_view utf8Key);

  void Int(int64_t v);
  void UInt(uint64_t v);
  void Double(double v);
  void Bool(bool v);
  void Null();
  void String(std::string_view utf8);
  // A CP932 text from a game file, converted to UTF-8 ('?' for bytes with no form).
  void StringCp932(std::string_view cp932);

 private:
  void Separate();
  void Quote(std::string_view s);
  std::string& out_;
  // One entry per open container: whether a value has been written in it yet.
  std::vector<bool> first_;
  bool afterKey_ = false;
};
