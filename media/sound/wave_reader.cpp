/*
 * Parses a RIFF wave from a byte source into a format and a block of samples. DSParseWave walks
 * the chunks with FindChunk in three steps, each starting from where the one before ended up: the
 * RIFF chunk, the format inside it, the data after the format. All reading goes through ReadAt
 * with absolute offsets, so memory and file sources behave alike, and a short count is how a
 * source reports its end or an error.
 */
#include "media/sound/wave_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Built byte by byte, so neither the alignment of p nor the byte order of the machine matters.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct Chunk {
  uint64_t data;  // offset of the chunk's body
  uint32_t size;  // as the header says
};

// Finds the first chunk `id` whose header starts in [pos, end); with a form
// type, only a chunk whose body begins with it counts.
bool FindChunk(WaveSource& src, uint64_t pos, uint64_t end, const char* id, const char* form, Chunk* out) {
  while (pos + 8 <= end) {
    uint8_t h[12];
    if (src.ReadAt(pos, h, 8) != 8) return false;
    uint32_t size = Le32(h + 4);
    if (std::memcmp(h, id, 4) == 0) {
      bool match = true;
      if (form) match = size >= 4 && src.ReadAt(pos + 8, h + 8, 4) == 4 && std::memcmp(h + 8, form, 4) == 0;
      if (match) {
        *out = Chunk{pos + 8, size};
        return true;
      }
    }
    // The step is taken in 64 bits, so a huge size cannot wrap round, and it is at least 8, so the
    // loop ends. A chunk of size 5 moves pos by 8 + 5 + 1 = 14.
    pos += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  return false;
}

}  // namespace

size_t MemoryWaveSource::ReadAt(uint64_t pos, void* dst, size_t n) {
  if (pos >= size_) return 0;
  size_t got = static_cast<size_t>(std::min<uint64_t>(n, size_ - pos));
  std::memcpy(dst, data_ + pos, got);
  return got;
}

size_t FileWaveSource::ReadAt(uint64_t pos, void* dst, size_t n) {
  if (!file_.Seek(pos)) return 0;
  return file_.Read(dst, n);
}

WaveStatus DSParseWave(WaveSource& src, WaveData* out) {
  *out = WaveData{};
  const uint64_t fileEnd = src.Size();
  Chunk riff{};
  if (!FindChunk(src, 0, fileEnd, "RIFF", "WAVE", &riff)) return WaveStatus::NotRiffWave;
  const uint64_t bodyEnd = std::min<uint64_t>(riff.data + riff.size, fileEnd);

  Chunk fmt{};
  // The 4 bytes skipped are the form type "WAVE", which precedes the first inner chunk.
  if (!FindChunk(src, riff.data + 4, bodyEnd, "fmt ", nullptr, &fmt)) return WaveStatus::NoFmt;
  // Zeroed because a chunk may be shorter than 18 bytes: one of 16 bytes leaves cbSize 0.
  uint8_t f[18] = {};
  if (fmt.size > sizeof f || src.ReadAt(fmt.data, f, fmt.size) != fmt.size) return WaveStatus::BadFmt;
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = Le16(f);
  wfx.nChannels = Le16(f + 2);
  wfx.nSamplesPerSec = Le32(f + 4);
  wfx.nAvgBytesPerSec = Le32(f + 8);
  wfx.nBlockAlign = Le16(f + 12);
  wfx.wBitsPerSample = Le16(f + 14);
  wfx.cbSize = Le16(f + 16);
  if (wfx.wFormatTag != WAVE_FORMAT_PCM) return WaveStatus::NotPcm;

  Chunk data{};
  const uint64_t afterFmt = fmt.data + fmt.size + (fmt.size & 1u);
  if (!FindChunk(src, afterFmt, bodyEnd, "data", nullptr, &data)) return WaveStatus::NoData;
  // The size field is not trusted: never more than the file still holds.
  const DWORD size = static_cast<DWORD>(std::min<uint64_t>(data.size, fileEnd - std::min(data.data, fileEnd)));
  // At least one byte is allocated, so pData is not null even for an empty data chunk.
  std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[size ? size : 1]);
  if (!bytes) return WaveStatus::NoMemory;
  const size_t got = size ? src.ReadAt(data.data, bytes.get(), size) : 0;
  out->wfx = wfx;
  out->pData = std::move(bytes);
  out->dwSize = static_cast<DWORD>(got);
  return WaveStatus::Ok;
}
