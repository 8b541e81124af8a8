#pragma once
// Files by host path (see path.h for turning a data path into one).
//
// Reading reports short reads: every read says how much it delivered, and the
// reader knows how many bytes are left, so a loader can bound each count and
// length by what the file really holds.
//
// Writing files the player keeps (saves, settings) goes through AtomicFileWriter:
// the bytes go to a temporary file beside the target ("<target>.tmp"), every
// write is checked, the file is flushed and synced, and only then renamed over
// the target. A crash or a full disk at any point leaves the previous file
// whole, and the temporary files a crash leaves are removed by the next write
// of the same target before it takes any room.
//
// One object is used by one thread at a time, and one target is written by one
// object at a time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FileReader {
 public:
  FileReader() = default;
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  bool Open(const std::string& hostPath);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to n bytes; returns how many arrived (short only at the end of the
  // file or on an error).
  size_t Read(void* dst, size_t n);
  // All n bytes or false; on false the position is undefined.
  bool ReadExact(void* dst, size_t n);
  bool Seek(uint64_t pos);

  uint64_t Size() const { return size_; }
  uint64_t Position() const { return pos_; }
  uint64_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool Failed() const { return failed_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  bool failed_ = false;
};

// Reads a whole file; false when it cannot be opened or read, or is larger than
// maxBytes.
bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>& out, uint64_t maxBytes);

bool HostFileExists(const std::string& hostPath);
bool HostDirExists(const std::string& hostPath);
bool HostRemoveFile(const std::string& hostPath);

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();  // abandons an uncommitted file
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Removes the temporary files earlier writes of hostPath left behind, then
  // creates its own beside hostPath.
  bool Open(const std::string& hostPath);
  // False once any write has failed; later writes do nothing.
  bool Write(const void* src, size_t n);
  // Flushes, syncs and renames over the target; false (and the target untouched)
  // when any step or any earlier write failed.
  bool Commit();
  // Removes the temporary file; the target is untouched.
  void Abort();

 private:
  int fd_ = -1;
  std::string target_;
  std::string temp_;
  bool failed_ = false;
};

// Test hook: makes the atomic writer fail at one step, as a full disk or a
// failing device would.
enum class AtomicWriteStep { None, Open, Write, Sync, Rename };
void SetAtomicWriteFault(AtomicWriteStep step);
