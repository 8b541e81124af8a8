/*
 * Loads wave files into groups of sound buffers and plays the buffers of a group in turn, so that
 * quick repeats of one effect can overlap. A file goes through DSLoadWave into one buffer, whose
 * duplicates share its samples, and the group owns them all. DS_Init has to come first, and
 * DSCreateBufferGropeTable then registers the table that the cursor sound plays from and that
 * DS_UnInit releases. A null g_lpDS turns the loading, playing and volume functions into harmless
 * successes, apart from DSLoadWave, which reads files without a device.
 */
#include "media/sound/ds.h"

#include <algorithm>
#include <cstdint>
#include <mutex>

#include "media/sound/wave_reader.h"
#include "platform/audio/mixer.h"
#include "platform/core/path.h"
#include "shell/log.h"

const SEDef g_SEDefTable[SE_COUNT] = {
    {"wave\\カーソル移動.wav", 1, 0, 1}, {"wave\\決定.wav", 1, 0, 1},   {"wave\\キャンセル.wav", 1, 0, 1},
    {"wave\\エラー.wav", 1, 0, 1},       {"wave\\装備.wav", 1, 0, 1},   {"wave\\メッセージ.wav", 1, 0, 1},
    {"wave\\売買.wav", 1, 0, 1},         {"wave\\クリア.wav", 1, 0, 1}, {"wave\\攻撃.wav", 1, 0, 1},
    {"wave\\必殺.wav", 1, 0, 1},         {"wave\\回復.wav", 1, 0, 1},
};
Vector<SEDef> g_SEDef;
Vector<BufferGrope> g_BufferGrope;

SoundDevice* g_lpDS = nullptr;
SoundBuffer* g_lpDSPrimary = nullptr;

namespace {

HWND g_hWndDS = nullptr;
Vector<BufferGrope>* g_groupTable = nullptr;
Vector<SEDef>* g_defTable = nullptr;

// The turn of a group moves on every play, and two threads may play one group.
std::mutex g_turnLock;

// Turns an index into a buffer, or null for a null group, an index out of range or a group without
// buffers, so callers need only the one test.
SoundBuffer* BufferAt(BufferGrope* g, int index) {
  if (!g || index < 0 || index >= static_cast<int>(g->lpBuffer.size())) return nullptr;
  return g->lpBuffer[static_cast<size_t>(index)];
}

// A buffer that is still sounding is cut off and begins again; without the reset of the position
// it would go on from where it was stopped.
void Restart(SoundBuffer* b) {
  SoundBufferStop(b);
  SoundBufferSetCurrentPosition(b, 0);
  SoundBufferPlay(b);
}

}  // namespace

bool DS_Init(HWND hWnd, int nRate, int nBits, int nChannels) {
  g_lpDS = SoundDeviceCreate();
  if (!g_lpDS) {
    ReportLogECF("DIRECTSOUNDCREATE_ERR!");
    return false;
  }
  if (MixerCurrentMode() == MixerMode::Null)
    ReportLogF("DS_Init : サウンドデバイスが開けないため、音を出さずに続けます");
  g_lpDSPrimary = SoundDeviceCreatePrimaryBuffer(g_lpDS);
  if (!g_lpDSPrimary) {
    ReportLogECF("CREATESOUNDBUFFER_ERR!");
    SoundDeviceRelease(g_lpDS);
    g_lpDS = nullptr;
    return false;
  }
  WAVEFORMATEX wfx{};
  wfx.wFormatTag = WAVE_FORMAT_PCM;
  wfx.nChannels = static_cast<WORD>(nChannels);
  wfx.nSamplesPerSec = static_cast<DWORD>(nRate);
  wfx.wBitsPerSample = static_cast<WORD>(nBits);
  // For 16 bits and 2 channels a block is 4 bytes, which at 44100 blocks a second makes 176400
  // bytes a second.
  wfx.nBlockAlign = static_cast<WORD>(nBits / 8 * nChannels);
  wfx.nAvgBytesPerSec = wfx.nBlockAlign * wfx.nSamplesPerSec;
  SoundBufferSetFormat(g_lpDSPrimary, wfx);  // the mixer keeps its own format
  g_hWndDS = hWnd;
  g_groupTable = nullptr;
  g_defTable = nullptr;
  return true;
}

void DS_UnInit() {
  if (!g_lpDS) return;
  // The table belongs to the caller and is reached through the stored pointer, so it must still
  // exist here. The groups go first, while the device that made their buffers is still there.
  if (g_groupTable)
    for (BufferGrope& g : *g_groupTable) DSReleaseBufferGrope(&g);
  SoundBufferRelease(g_lpDSPrimary);
  g_lpDSPrimary = nullptr;
  SoundDeviceRelease(g_lpDS);
  g_lpDS = nullptr;
  g_groupTable = nullptr;
  g_defTable = nullptr;
  g_hWndDS = nullptr;
}

bool DSLoadWave(const char* szFile, WaveData* out) {
  *out = WaveData{};
  std::string host;
  FileWaveSource src;
  if (ResolveDataPath(szFile, host) != PathStatus::Ok || !src.Open(host)) return false;
  switch (DSParseWave(src, out)) {
    case WaveStatus::Ok: return true;
    case WaveStatus::NotRiffWave:
      ReportLogECF("%s の読み込みに失敗しました…\n不正なファイルです。", szFile);
      return false;
    case WaveStatus::BadFmt:
      ReportLogECF(
          "%s "
          "の読み込みに失敗しました…\n対応していない形式か、不正なwavファイルです。\n本ソフトではPCM形式のみ再生できま"
          "す。",
          szFile);
      return false;
    case WaveStatus::NotPcm:
      ReportLogECF("%s の読み込みに失敗しました…\nPCM形式以外の形式です。\n本ソフトではPCM形式のみ再生できます。",
                   szFile);
      return false;
    // These three write no line of their own here; DSCreateBufferFromWave still logs that the file
    // could not be read.
    case WaveStatus::NoFmt:
    case WaveStatus::NoData:
    case WaveStatus::NoMemory: break;
  }
  return false;
}

bool DSCreateBufferFromWave(SoundBuffer** out, const char* szFile) {
  *out = nullptr;
  // Success with a null buffer: a caller that gets true must still be ready for *out to be null.
  if (!g_lpDS) return true;
  WaveData wave;
  if (!DSLoadWave(szFile, &wave)) {
    ECLogF("%s読み込み失敗！", szFile);
    return false;
  }
  *out = SoundDeviceCreateBuffer(g_lpDS, wave.wfx, wave.pData.get(), wave.dwSize);
  if (!*out) {
    ECLogF("%s生成失敗！", szFile);
    return false;
  }
  return true;
}

bool DSDuplicateBuffer(SoundBuffer** out, SoundBuffer* src) {
  *out = nullptr;
  if (!g_lpDS) return true;
  *out = SoundDeviceDuplicateBuffer(g_lpDS, src);
  return *out != nullptr;
}

// The group must hold no buffers on entry, because it is overwritten without releasing them;
// DSCreateBufferGropeFromFile releases first for this reason. The buffers are gathered in a local
// vector and moved into the group once all exist, so a failure halfway leaves the group empty.
bool DSCreateBufferGrope(BufferGrope* g, const char* szFile, int nCount, int nVolume) {
  *g = BufferGrope{};
  if (!g_lpDS) return true;
  if (nCount < 1) nCount = 1;
  std::vector<SoundBuffer*> buffers(static_cast<size_t>(nCount), nullptr);
  if (!DSCreateBufferFromWave(&buffers[0], szFile)) return false;
  for (int i = 1; i < nCount; ++i) {
    if (!DSDuplicateBuffer(&buffers[static_cast<size_t>(i)], buffers[0])) {
      ECLogF("%sのメモリ共用バッファの生成失敗！", szFile);
      // Buffer i was not made, so release starts at i - 1 and ends with buffer 0, whose samples
      // the others share.
      for (int j = i - 1; j >= 0; --j) SoundBufferRelease(buffers[static_cast<size_t>(j)]);
      return false;
    }
  }
  g->lpBuffer = std::move(buffers);
  g->nCount = nCount;
  g->szName = szFile;
  // This has to follow the move above, since DSSetVolume finds the buffers through the group.
  if (nVolume != 0)
    for (int i = 0; i < nCount; ++i) DSSetVolume(g, i, nVolume, false);
  return true;
}

void DSReleaseBufferGrope(BufferGrope* g) {
  if (!g) return;
  // Duplicates first, then the buffer they share their samples with. After
  // DS_UnInit the buffers are silent already and only their memory goes.
  for (size_t i = g->lpBuffer.size(); i-- > 0;) SoundBufferRelease(g->lpBuffer[i]);
  g->lpBuffer.clear();
  g->nCount = 0;
  g->nNext = 0;
}

bool DSCreateBufferGropeTable(Vector<BufferGrope>* groups, Vector<SEDef>* defs, int nVolume) {
  if (!g_lpDS) return true;
  g_groupTable = groups;
  g_defTable = defs;
  // Only indices present in both tables are filled; surplus groups or definitions are left alone.
  const int n = std::min(groups->count(), defs->count());
  for (int i = 0; i < n; ++i) {
    BufferGrope& g = groups->at(i);
    // Groups that are already loaded keep their buffers, so a second call only fills the gaps.
    if (!g.lpBuffer.empty()) continue;
    const SEDef& d = defs->at(i);
    DSCreateBufferGrope(&g, d.szFile.c_str(), d.nCount, nVolume != 0 ? nVolume : d.nVolume);
  }
  return true;
}

void DSPlayBufferGrope(BufferGrope* g, DWORD dwFlags) {
  if (!g_lpDS || !g) return;
  SoundBuffer* b = nullptr;
  {
    std::lock_guard<std::mutex> lk(g_turnLock);
    b = BufferAt(g, g->nNext);
    if (!b) return;
    // With three buffers the turn runs 0, 1, 2, 0. With one buffer it stays at 0 and nothing is
    // written.
    int next = g->nNext + 1 >= g->nCount ? 0 : g->nNext + 1;
    if (next != g->nNext) g->nNext = next;
  }
  (void)dwFlags;  // every caller plays once; looping is never asked for
  Restart(b);
}

void DSPlayBuffer(BufferGrope* g, int index, DWORD dwFlags) {
  if (!g_lpDS) return;
  (void)dwFlags;
  if (SoundBuffer* b = BufferAt(g, index)) Restart(b);
}

bool DSCreateBufferGropeFromFile(BufferGrope* g, const char* szFile, int nVolume) {
  // The old sound is gone even when the new file then fails to load.
  DSReleaseBufferGrope(g);
  if (!DSCreateBufferGrope(g, szFile, 1, nVolume)) {
    ECLogText("DSCreateBufferGropeFromFile失敗！");
    return false;
  }
  DSPlayBuffer(g, 0, 0);
  return true;
}

int DSSetVolume(BufferGrope* g, int index, int nVolume, bool bRelative) {
  SoundBuffer* b = g_lpDS ? BufferAt(g, index) : nullptr;
  if (!b) return 0;
  // The sum is taken in 64 bits so that a large change cannot overflow before the clamp. From
  // -9000, a relative -2000 gives -11000, which is limited to -10000.
  int64_t want = bRelative ? int64_t{SoundBufferGetVolume(b)} + nVolume : nVolume;
  int v = static_cast<int>(std::clamp<int64_t>(want, DSBVOLUME_MIN, DSBVOLUME_MAX));
  SoundBufferSetVolume(b, v);
  return v;
}

int DSGetVolume(BufferGrope* g, int index) {
  SoundBuffer* b = g_lpDS ? BufferAt(g, index) : nullptr;
  // 0 is also full volume, so the result does not tell a missing buffer from a loud one.
  return b ? SoundBufferGetVolume(b) : 0;
}

void DSPlayCursorSE(const WORD* wDir, BYTE nWhich, int nSE) {
  if (!g_lpDS || !g_groupTable || !wDir) return;
  // The two tests are independent: with nWhich 3 and *wDir 5, both match and the effect is played
  // twice, each time on the group's next buffer.
  if ((nWhich & 1) && (*wDir & 3)) DSPlayBufferGrope(&g_groupTable->at(nSE), 0);
  if ((nWhich & 2) && (*wDir & 12)) DSPlayBufferGrope(&g_groupTable->at(nSE), 0);
}
