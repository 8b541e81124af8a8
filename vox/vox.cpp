// The Ogg Vorbis player over libvorbisfile.
#include "vox/vox.h"

#include <vorbis/vorbisfile.h>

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
  ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->pos)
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

  // Linear resampler between two source frames.
  float prev[2] = {0, 0};
  float cur[2] = {0, 0};
  double phase = 0;
  bool primed = false;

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

  void Reset() {
    pending.clear();
    pendingPos = 0;
    phase = 0;
    primed = false;
  }

  // Decodes the next block; false at the end of the last pass or on an error.
  bool Decode() {
    pending.clear();
    pendingPos = 0;
    for (int tries = 0; tries < 64; ++tries) {
      float** pcm = nullptr;
      int link = 0;
      long n = ov_read_float(&stream->vf, &pcm, 1024, &link);
      if (n == OV_HOLE) continue;
      if (n < 0) return false;
      if (n == 0) {
        if (passesLeft != kEndless && --passesLeft <= 0) return false;
        if (ov_pcm_seek(&stream->vf, 0) != 0) return false;
        position = 0;
        continue;
      }
      vorbis_info* info = ov_info(&stream->vf, link);
      if (!info || info->channels < 1) return false;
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

  // The next source frame; false at the end.
  bool Next(float frame[2]) {
    if (pendingPos >= pending.size() && !Decode()) return false;
    frame[0] = pending[pendingPos];
    frame[1] = pending[pendingPos + 1];
    pendingPos += 2;
    ++position;
    return true;
  }

  void MixLocked(float* out, int frames, int rate) {
    for (int i = 0; i < frames; ++i) {
      if (pendingPos >= pending.size() && !Decode()) {
        playing = false;
        return;
      }
      if (sourceRate == rate && !primed) {
        // Same rate: the samples go out as decoded.
        out[2 * i] += pending[pendingPos];
        out[2 * i + 1] += pending[pendingPos + 1];
        pendingPos += 2;
        ++position;
        continue;
      }
      if (!primed) {
        if (!Next(cur)) {
          playing = false;
          return;
        }
        prev[0] = cur[0];
        prev[1] = cur[1];
        primed = true;
      }
      out[2 * i] += static_cast<float>(prev[0] + (cur[0] - prev[0]) * phase);
      out[2 * i + 1] += static_cast<float>(prev[1] + (cur[1] - prev[1]) * phase);
      phase += static_cast<double>(sourceRate) / rate;
      while (phase >= 1.0) {
        phase -= 1.0;
        prev[0] = cur[0];
        prev[1] = cur[1];
        if (!Next(cur)) {
          playing = false;
          return;
        }
      }
    }
  }
};

Player* Self(Vox* v) { return static_cast<Player*>(v); }

unsigned char OpLoad(Vox* v, const char* path) {
  auto s = std::make_unique<Stream>();
  bool ok = path && ReadFileBytes(path, s->bytes);
  if (ok) {
    ov_callbacks cb = {ReadMem, SeekMem, nullptr, TellMem};
    ok = ov_open_callbacks(s.get(), &s->vf, nullptr, 0, cb) == 0;
    s->open = ok;
  }
  Self(v)->Replace(ok ? std::move(s) : nullptr);
  return ok ? 1 : 0;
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

const VoxOps kOps = {OpLoad,  OpPlay,    OpStop,    OpUnload,  OpSetLoop, OpMix, OpInfo,
                     OpNothing, OpNothing, OpDestroy, OpNothing, OpNothing, OpSeek};

}  // namespace

VOX_EXPORT Vox* CreateVox() {
  Player* p = new (std::nothrow) Player();
  if (p) p->ops = &kOps;
  return p;
}
