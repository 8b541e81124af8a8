#pragma once
// The RIFF/WAVE reader under DSLoadWave, over any source of bytes, so that the
// inspect tool and the fuzz target run the same code on files and memory.
//
// The chunk search follows the system's order: the RIFF chunk of form "WAVE"
// among the file's top-level chunks, then "fmt " from the start of its body,
// then "data" only after "fmt ". Chunks are padded to even sizes. Every length
// is bounded by what the source holds: a "data" chunk that claims more than
// the file has yields the bytes that are there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/sound/ds.h"
#include "platform/core/file.h"

class WaveSource {
 public:
  virtual ~WaveSource() = default;
  virtual uint64_t Size() const = 0;
  // Up to n bytes from pos; fewer only at the end of the source or on an error.
  virtual size_t ReadAt(uint64_t pos, void* dst, size_t n) = 0;
};

class MemoryWaveSource : public WaveSource {
 public:
  MemoryWaveSource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  size_t ReadAt(uint64_t pos, void* dst, size_t n) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

class FileWaveSource : public WaveSource {
 public:
  // hostPath: a path for the file layer (see platform/core/path.h).
  bool Open(const std::string& hostPath) { return file_.Open(hostPath); }
  uint64_t Size() const override { return file_.Size(); }
  size_t ReadAt(uint64_t pos, void* dst, size_t n) override;

 private:
  FileReader file_;
};

enum class WaveStatus {
  Ok,
  NotRiffWave,  // no RIFF chunk of form "WAVE"
  NoFmt,        // no "fmt " chunk
  BadFmt,       // "fmt " above 18 bytes, or cut short by the end of the file
  NotPcm,       // a format tag other than PCM
  NoData,       // no "data" chunk after "fmt "
  NoMemory,
};

// Reads the wave into *out (emptied first). Anything but Ok leaves it empty.
WaveStatus DSParseWave(WaveSource& src, WaveData* out);
