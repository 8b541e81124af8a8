// inspect wav FILE: what the sound layer reads from a wave file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/sound/wave_reader.h"
#include "platform/audio/sound_buffer.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/json.h"

namespace {

const char* StatusName(WaveStatus s) {
  switch (s) {
    case WaveStatus::Ok: return "ok";
    case WaveStatus::NotRiffWave: return "not a RIFF WAVE file";
    case WaveStatus::NoFmt: return "no fmt chunk";
    case WaveStatus::BadFmt: return "fmt chunk too long or cut short";
    case WaveStatus::NotPcm: return "not PCM";
    case WaveStatus::NoData: return "no data chunk after fmt";
    case WaveStatus::NoMemory: return "out of memory";
  }
  // Reached only for a value outside the listed ones.
  return "?";
}

// The largest sample magnitude as a fraction of full scale.
double Peak(const WaveData& w) {
  int peak = 0;
  if (w.wfx.wBitsPerSample == 8) {
    // 8-bit samples are unsigned with silence at 128. The factor 256 brings them to the 16-bit
    // scale: byte 0 gives 128 * 256 = 32768, a peak of 1.0, and byte 255 gives 32512, about 0.992.
    for (DWORD i = 0; i < w.dwSize; ++i) peak = std::max(peak, std::abs(w.pData[i] - 128) * 256);
  } else if (w.wfx.wBitsPerSample == 16) {
    // Samples are little-endian byte pairs. Testing i + 1 skips an odd last byte and also copes
    // with size 0, where dwSize - 1 would wrap. The bytes 00 80 make -32768, whose magnitude fits
    // because abs works on int.
    for (DWORD i = 0; i + 1 < w.dwSize; i += 2)
      peak = std::max(peak, std::abs(static_cast<int16_t>(w.pData[i] | w.pData[i + 1] << 8)));
  }
  // Data of another bit depth, or without samples, gives 0.
  return peak / 32768.0;
}

int InspectWav(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: inspect wav FILE\n");
    return 2;
  }
  FileWaveSource src;
  if (!src.Open(args[0])) {
    std::fprintf(stderr, "inspect wav: cannot open %s\n", args[0].c_str());
    return 1;
  }
  WaveData w;
  WaveStatus status = DSParseWave(src, &w);
  std::string out;
  JsonWriter j(out);
  j.BeginObject();
  j.Key("file");
  j.String(args[0]);
  j.Key("status");
  j.String(StatusName(status));
  // A file that opens but does not parse still gets JSON with its name and status; only the format
  // details are left out, and the exit code is 1.
  if (status == WaveStatus::Ok) {
    j.Key("format");
    j.BeginObject();
    j.Key("tag");
    j.UInt(w.wfx.wFormatTag);
    j.Key("channels");
    j.UInt(w.wfx.nChannels);
    j.Key("samplesPerSec");
    j.UInt(w.wfx.nSamplesPerSec);
    j.Key("avgBytesPerSec");
    j.UInt(w.wfx.nAvgBytesPerSec);
    j.Key("blockAlign");
    j.UInt(w.wfx.nBlockAlign);
    j.Key("bitsPerSample");
    j.UInt(w.wfx.wBitsPerSample);
    j.EndObject();
    j.Key("dataBytes");
    j.UInt(w.dwSize);
    // A frame is one sample for every channel: 1000 bytes with a block of 4 make 250. A zero block
    // size gives 0 instead of a division by zero.
    const DWORD frames = w.wfx.nBlockAlign ? w.dwSize / w.wfx.nBlockAlign : 0;
    j.Key("samples");
    j.UInt(frames);
    j.Key("peak");
    j.Double(Peak(w));
    j.Key("playable");
    j.Bool(SoundFormatAccepted(w.wfx, w.dwSize));
  }
  j.EndObject();
  std::printf("%s\n", out.c_str());
  return status == WaveStatus::Ok ? 0 : 1;
}

}  // namespace

INSPECT_COMMAND(wav, "wav", "FILE", InspectWav);
