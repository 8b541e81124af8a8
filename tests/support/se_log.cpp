/*
 * Turns the system sounds into bit flags, so that one mixed sample tells which effects were
 * started. The constructor opens the mixer in pull mode, writes one wave per effect and builds the
 * sound buffers from them. Take then pulls a single stereo frame and decodes its left sample; time
 * in the mixer advances by that one frame per call.
 */
#include "tests/support/se_log.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "media/sound/ds.h"
#include "platform/audio/mixer.h"
#include "tests/support/wav_writer.h"

namespace {
// Disk names of the system sounds, in SystemSE order.
const char8_t* const kSystemFiles[SE_COUNT] = {
    u8"wave/カーソル移動.wav", u8"wave/決定.wav",       u8"wave/キャンセル.wav", u8"wave/エラー.wav",
    u8"wave/装備.wav",         u8"wave/メッセージ.wav", u8"wave/売買.wav",       u8"wave/クリア.wav",
    u8"wave/攻撃.wav",         u8"wave/必殺.wav",       u8"wave/回復.wav",
};
// The mixer and the waves share this rate, so a one-sample pulse needs no rate conversion that
// could smear it.
constexpr int kRate = 48000;
// The loudest single effect is 16 << 10 = 16384, and all eleven add up to 16 * 2047 = 32752.
constexpr int kUnit = 16;  // effect i sounds at kUnit << i; all eleven together stay below 32768

void WriteWave(const std::string& utf8Path, const std::string& bytes) {
  std::filesystem::path p(utf8Path);
  std::filesystem::create_directories(p.parent_path());
  FILE* f = std::fopen(utf8Path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
}  // namespace

SoundEffectLog::SoundEffectLog() {
  // Leaving here keeps ok_ false, which the fixtures assert on.
  if (MixerOpen(MixerMode::Pull, kRate) != MixerMode::Pull) return;
  for (int i = 0; i < SE_COUNT; ++i)
    WriteWave(Utf8(kSystemFiles[i]), PcmWav(1, 16, kRate, Pcm16({static_cast<int16_t>(kUnit << i), 0})));
  g_SEDef.assign(g_SEDefTable, g_SEDefTable + SE_COUNT);
  g_BufferGrope.assign(SE_COUNT, BufferGrope{});
  ok_ = DS_Init(nullptr, 22050, 8, 1) && DSCreateBufferGropeTable(&g_BufferGrope, &g_SEDef, 0);
  // Each effect must have exactly one buffer, otherwise the log counts as not ready.
  for (const BufferGrope& g : g_BufferGrope) ok_ = ok_ && g.nCount == 1;
}

SoundEffectLog::~SoundEffectLog() {
  DS_UnInit();
  g_BufferGrope.clear();
  MixerClose();
}

std::vector<int> SoundEffectLog::Take() {
  float out[2] = {};
  MixerPull(out, 1);
  // Scales back to 16-bit units, with rounding to absorb float error. Effects 0 and 2 give 16 + 64
  // = 80, which decodes to {0, 2}.
  long level = std::lround(out[0] * 32768.0);
  std::vector<int> played;
  for (int i = 0; i < SE_COUNT; ++i)
    if (level & (static_cast<long>(kUnit) << i)) played.push_back(i);
  return played;
}

std::string SoundEffectName(int se) {
  static const char* const kNames[SE_COUNT] = {"CURSOR", "DECIDE", "CANCEL", "ERROR",    "EQUIP", "MESSAGE",
                                               "TRADE",  "CLEAR",  "ATTACK", "CRITICAL", "HEAL"};
  return se >= 0 && se < SE_COUNT ? kNames[se] : "?";
}
