#pragma once
// The sound-effect layer (the DS functions): wave files loaded into buffer
// groups that play round robin, the eleven system sounds and the menus' cursor
// sound.
//
// While g_lpDS is null (before DS_Init, after DS_UnInit) every operation does
// nothing and reports success: a load creates no buffer, a play plays nothing,
// a volume reads 0.
//
// Threads: start-up and shut-down run on the main thread while no other thread
// plays; afterwards the game thread and the event thread may play, load and
// release at the same time (one group is not released while another thread
// plays it).
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/sound_buffer.h"
#include "platform/core/types.h"
#include "shell/vector.h"

enum SystemSE {
  SE_CURSOR = 0,
  SE_DECIDE,
  SE_CANCEL,
  SE_ERROR,
  SE_EQUIP,
  SE_MESSAGE,
  SE_TRADE,
  SE_CLEAR,
  SE_ATTACK,
  SE_CRITICAL,
  SE_HEAL,
  SE_COUNT
};

// One effect: a buffer and its duplicates, played in turn.
struct BufferGrope {
  std::string szName;
  std::vector<SoundBuffer*> lpBuffer;  // nCount buffers, owned by the group
  int nCount = 0;
  int nNext = 0;  // the buffer the next play uses
};

// The definition of one effect. nVolume 0 leaves the sound at full volume;
// nFlag is carried and not read.
struct SEDef {
  std::string szFile;
  int nCount = 1;
  int nVolume = 0;
  int nFlag = 1;
};

// A wave file in memory: the "fmt " chunk (fields it did not hold are zero) and
// the samples of the "data" chunk.
struct WaveData {
  WAVEFORMATEX wfx{};
  std::unique_ptr<BYTE[]> pData;
  DWORD dwSize = 0;
};

// The system sounds in SystemSE order, one buffer each at full volume.
extern const SEDef g_SEDefTable[SE_COUNT];
extern Vector<SEDef> g_SEDef;
extern Vector<BufferGrope> g_BufferGrope;

extern SoundDevice* g_lpDS;
extern SoundBuffer* g_lpDSPrimary;

// Opens the output and the primary buffer; the primary format asked for is
// accepted and ignored. Without an audio device the effects run silent and one
// report line says so. False (with a report line) only when no output at all
// can be made. Forgets the registered tables.
bool DS_Init(HWND hWnd, int nRate, int nBits, int nChannels);
// Releases every group of the registered table, the primary buffer and the
// output, and clears g_lpDS. A group released afterwards only frees its
// buffers, which no longer sound.
void DS_UnInit();

// Reads a wave file (a data path). False when it cannot be opened or is not a
// PCM wave, with the system's message in the report log; the samples are never
// more than the file holds.
bool DSLoadWave(const char* szFile, WaveData* out);
// One static buffer from a wave file; *out is null on failure.
bool DSCreateBufferFromWave(SoundBuffer** out, const char* szFile);
bool DSDuplicateBuffer(SoundBuffer** out, SoundBuffer* src);

// Fills an empty group with a buffer from the file and nCount - 1 duplicates
// (nCount below 1 counts as 1), each set to nVolume unless it is 0. On failure
// the group is left empty and holds nothing.
bool DSCreateBufferGrope(BufferGrope* g, const char* szFile, int nCount, int nVolume);
// Releases the group's buffers and empties it.
void DSReleaseBufferGrope(BufferGrope* g);
// Registers both tables and fills every group that has no buffers from the
// definition of the same index, at nVolume when it is not 0, otherwise at the
// definition's own volume. A group that fails stays silent; always true.
bool DSCreateBufferGropeTable(Vector<BufferGrope>* groups, Vector<SEDef>* defs, int nVolume);

// Restarts the group's next buffer from its beginning and moves on to the
// following one. dwFlags 0: play once.
void DSPlayBufferGrope(BufferGrope* g, DWORD dwFlags);
// The same on one buffer, without moving the turn.
void DSPlayBuffer(BufferGrope* g, int index, DWORD dwFlags);
// Replaces the group by a one-buffer group from the file and plays it once.
bool DSCreateBufferGropeFromFile(BufferGrope* g, const char* szFile, int nVolume);

// Sets the volume (or adds to it when bRelative), limited to -10000..0, and
// returns the volume set; 0 without a buffer.
int DSSetVolume(BufferGrope* g, int index, int nVolume, bool bRelative);
int DSGetVolume(BufferGrope* g, int index);

// The menus' cursor sound: effect nSE of the registered table once when nWhich
// bit 0 is set and *wDir holds left or right, and once more when bit 1 is set
// and it holds up or down.
void DSPlayCursorSE(const WORD* wDir, BYTE nWhich, int nSE);
