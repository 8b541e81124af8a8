// The Ogg Vorbis player over libvorbisfile.
#include "vox/vox.h"
#include "vox/vox_memory.h"

#include <soxr.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#define VOX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Music files are a few megabytes; a larger file is not read.
constexpr long kMaxFile = 256L << 20;
constexpr int kEndless = INT_MAX;
// The rates a stream may have: those the sound buffers take.
constexpr long kMinRate = 100;
constexpr long kMaxRate = 200000;
// Source frames asked of the decoder at a time.
constexpr int kDecodeFrames = 1024;

// One opened file: its bytes and the decoder reading them.
struct Stream {
  std::vector<unsigned char> bytes;
  size_t pos = 0;
  OggVorbis_File vf;
  bool open = false;
  ~Stream() {
    if (open) ov_clear(&vf);
  }
};

size_t ReadMem(void* dst, size_t size, size_t count, void* src) {
  auto* s = static_cast<Stream*>(src);
  if (size == 0) return 0;
  size_t left = s->bytes.size() - s->pos;
  size_t n = count < left / size ? count : left / size;
  std::memcpy(dst, s->bytes.data() + s->pos, n * size);
  s->pos += n * size;
  return n;
}

int SeekMem(void* src, ogg_int64_t offset, int whence) {
  auto* s = static_cast<Stream*>(src);
  ogg_int64_t base = whence == SEEK_SET   ? 0
                     : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->pos)
                                          : static_cast<ogg_int64_t>(s->bytes.size());
  ogg_int64_t to = base + offset;
  if (to < 0 || to > static_cast<ogg_int64_t>(s->bytes.size())) return -1;
  s->pos = static_cast<size_t>(to);
  return 0;
}

long TellMem(void* src) { return static_cast<long>(static_cast<Stream*>(src)->pos); }

bool ReadFileBytes(const char* path, std::vector<unsigned char>& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  long size = ok ? std::ftell(f) : -1;
  ok = ok && size > 0 && size <= kMaxFile && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

// Every logical stream of the file has a rate the player can convert and at
// least one channel.
bool StreamsPlayable(OggVorbis_File& vf) {
  long links = ov_streams(&vf);
  if (links < 1) return false;
  for (long i = 0; i < links; ++i) {
    vorbis_info* info = ov_info(&vf, static_cast<int>(i));
    if (!info || info->channels < 1 || info->rate < kMinRate || info->rate > kMaxRate) return false;
  }
  return true;
}

struct Player : Vox {
  std::mutex lock;
  std::unique_ptr<Stream> stream;
  bool playing = false;
  int passesLeft = 1;
  int64_t position = 0;  // source frames handed out since the start

  // Decoded source frames not yet handed out, as stereo at the source rate.
  std::vector<float> pending;
  size_t pendingPos = 0;
  int sourceRate = 0;
  bool decodedAll = false;  // the last pass has ended

  // The band-limited converter from the source rate to the mix rate, made when
  // a stream first plays at another rate than the mix and kept while the two
  // rates stay; a stream at the mix rate goes out as decoded, untouched.
  soxr_t converter = nullptr;
  int converterFrom = 0;
  int converterTo = 0;
  bool converting = false;  // the converter holds the current signal
  std::vector<float> converted;

  ~Player() {
    if (converter) soxr_delete(converter);
  }

  // Puts `next` (or nothing) in place of the loaded file, stopped at its start.
  // The old file is freed after the lock is let go, away from the mixer's way.
  void Replace(std::unique_ptr<Stream> next) {
    std::unique_ptr<Stream> old;
    std::lock_guard<std::mutex> hold(lock);
    old = std::move(stream);
    stream = std::move(next);
    playing = false;
    position = 0;
    Reset();
  }

  // Forgets what was decoded and what the converter holds: the next frame out
  // is the decoder's next frame.
  void Reset() {
    pending.clear();
    pendingPos = 0;
    decodedAll = false;
    converting = false;
  }

  // Decodes the next block; false at the end of the last pass or on an error.
  bool Decode() {
    pending.clear();
    pendingPos = 0;
    for (int tries = 0; tries < 64; ++tries) {
      float** pcm = nullptr;
      int link = 0;
      long n = ov_read_float(&stream->vf, &pcm, kDecodeFrames, &link);
      if (n == OV_HOLE) continue;
      if (n < 0) return false;
      if (n == 0) {
        if (passesLeft != kEndless && --passesLeft <= 0) return false;
        if (ov_pcm_seek(&stream->vf, 0) != 0) return false;
        position = 0;
        continue;
      }
      vorbis_info* info = ov_info(&stream->vf, link);
      if (!info || info->channels < 1 || info->rate < kMinRate || info->rate > kMaxRate) return false;
      sourceRate = static_cast<int>(info->rate);
      pending.resize(static_cast<size_t>(n) * 2);
      for (long i = 0; i < n; ++i) {
        pending[2 * i] = pcm[0][i];
        pending[2 * i + 1] = pcm[info->channels > 1 ? 1 : 0][i];
      }
      return true;
    }
    return false;
  }

  // Makes the converter ready for a fresh signal from the source rate to
  // `rate`; false when none can be made.
  bool StartConverter(int rate) {
    if (converter && converterFrom == sourceRate && converterTo == rate) {
      soxr_clear(converter);
      return true;
    }
    if (converter) soxr_delete(converter);
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_runtime_spec_t runtime = soxr_runtime_spec(1);  // the mixing thread alone
    soxr_error_t error = nullptr;
    converter = soxr_create(sourceRate, rate, 2, &error, &io, &quality, &runtime);
    if (error && converter) {
      soxr_delete(converter);
      converter = nullptr;
    }
    converterFrom = sourceRate;
    converterTo = rate;
    return converter != nullptr;
  }

  // Runs the converter on what is decoded (or, with none, drains it) and adds
  // what it gives out; false on an error.
  bool Convert(float* out, int frames, int& done, const float* in, size_t have) {
    converted.resize(2 * static_cast<size_t>(frames));
    size_t used = 0, made = 0;
    const size_t room = static_cast<size_t>(frames - done);
    if (soxr_process(converter, in, have, &used, converted.data(), room, &made)) return false;
    pendingPos += 2 * used;
    position += static_cast<int64_t>(used);
    float* to = out + 2 * static_cast<size_t>(done);
    for (size_t i = 0; i < 2 * made; ++i) to[i] += converted[i];
    done += static_cast<int>(made);
    return in || made > 0;
  }

  void MixLocked(float* out, int frames, int rate) {
    int done = 0;
    while (done < frames) {
      if (!decodedAll && pendingPos >= pending.size() && !Decode()) decodedAll = true;
      bool more;
      if (decodedAll) {
        // Only a converter still holds frames: its last ones, then the end.
        more = converting && Convert(out, frames, done, nullptr, 0);
      } else if (sourceRate == rate) {
        converting = false;
        size_t n = std::min((pending.size() - pendingPos) / 2, static_cast<size_t>(frames - done));
        float* to = out + 2 * static_cast<size_t>(done);
        for (size_t i = 0; i < 2 * n; ++i) to[i] += pending[pendingPos + i];
        pendingPos += 2 * n;
        position += static_cast<int64_t>(n);
        done += static_cast<int>(n);
        more = true;
      } else {
        if (!converting || converterFrom != sourceRate || converterTo != rate) converting = StartConverter(rate);
        more = converting && Convert(out, frames, done, pending.data() + pendingPos, (pending.size() - pendingPos) / 2);
      }
      if (!more) {
        playing = false;
        return;
      }
    }
  }
};

Player* Self(Vox* v) { return static_cast<Player*>(v); }

// Opens the bytes of `s` as Ogg Vorbis in place of what `v` held.
unsigned char LoadStream(Vox* v, std::unique_ptr<Stream> s) {
  ov_callbacks cb = {ReadMem, SeekMem, nullptr, TellMem};
  bool ok = ov_open_callbacks(s.get(), &s->vf, nullptr, 0, cb) == 0;
  s->open = ok;
  // A stream the player cannot convert counts as one that does not load.
  ok = ok && StreamsPlayable(s->vf);
  Self(v)->Replace(ok ? std::move(s) : nullptr);
  return ok ? 1 : 0;
}

unsigned char OpLoad(Vox* v, const char* path) {
  auto s = std::make_unique<Stream>();
  if (!path || !ReadFileBytes(path, s->bytes)) {
    Self(v)->Replace(nullptr);
    return 0;
  }
  return LoadStream(v, std::move(s));
}

void OpPlay(Vox* v) {
  Player* p = Self(v);
  std::lock_guard<std::mutex> hold(p->lock);
  if (p->stream) p->playing = true;
}

void OpStop(Vox* v) {
  Player* p = Self(v);
  std::lock_guard<std::mutex> hold(p->lock);
  p->playing = false;
}

void OpUnload(Vox* v) { Self(v)->Replace(nullptr); }

void OpSetLoop(Vox* v, int count) {
  Player* p = Self(v);
  std::lock_guard<std::mutex> hold(p->lock);
  p->passesLeft = count < 1 ? 1 : count;
}

void OpMix(Vox* v, float* out, int frames, int sampleRate) {
  Player* p = Self(v);
  std::lock_guard<std::mutex> hold(p->lock);
  if (!p->playing || !p->stream || !out || frames <= 0 || sampleRate <= 0) return;
  p->MixLocked(out, frames, sampleRate);
}

int OpInfo(Vox* v, VoxInfo* out) {
  Player* p = Self(v);
  std::lock_guard<std::mutex> hold(p->lock);
  *out = VoxInfo{0, 0, -1, p->position, p->playing ? 1 : 0};
  if (!p->stream) return 0;
  vorbis_info* info = ov_info(&p->stream->vf, 0);
  if (info) {
    out->sampleRate = static_cast<int>(info->rate);
    out->channels = info->channels;
  }
  ogg_int64_t total = ov_pcm_total(&p->stream->vf, -1);
  out->frames = total < 0 ? -1 : total;
  return 1;
}

void OpDestroy(Vox* v) {
  OpUnload(v);
  delete Self(v);
}

void OpSeek(Vox* v, int milliseconds) {
  Player* p = Self(v);
  std::lock_guard<std::mutex> hold(p->lock);
  if (!p->stream) return;
  vorbis_info* info = ov_info(&p->stream->vf, 0);
  ogg_int64_t to = milliseconds <= 0 || !info ? 0 : static_cast<ogg_int64_t>(milliseconds) * info->rate / 1000;
  ogg_int64_t total = ov_pcm_total(&p->stream->vf, -1);
  if (total >= 0 && to > total) to = total;
  if (ov_pcm_seek(&p->stream->vf, to) == 0) p->position = to;
  p->Reset();
}

void OpNothing(Vox*) {}

const VoxOps kOps = {OpLoad,    OpPlay,    OpStop,    OpUnload,  OpSetLoop, OpMix, OpInfo,
                     OpNothing, OpNothing, OpDestroy, OpNothing, OpNothing, OpSeek};

}  // namespace

unsigned char VoxLoadMemory(Vox* v, const void* data, size_t size) {
  auto s = std::make_unique<Stream>();
  if (!data || size == 0 || size > static_cast<size_t>(kMaxFile)) {
    Self(v)->Replace(nullptr);
    return 0;
  }
  s->bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
  return LoadStream(v, std::move(s));
}

VOX_EXPORT Vox* CreateVox() {
  Player* p = new (std::nothrow) Player();
  if (p) p->ops = &kOps;
  return p;
}
