#pragma once
// The Ogg Vorbis player library: a shared object of its own, loaded by the
// runtime at run time, whose one export CreateVox makes a player object.
//
// A player is an object whose first member points to its table of operations;
// each operation takes the player as its first argument, and the runtime calls
// them by their place in the table. Places 7, 8, 10 and 11 do nothing.
//
// Threads: the operations may be called from any thread, Mix from the audio
// thread while the others run elsewhere; each player has its own lock. Mix
// decodes from the file's bytes in memory and never touches the disk.
#include <cstdint>

extern "C" {

struct Vox;

struct VoxInfo {
  int sampleRate;  // of the first logical stream, 0 when nothing is loaded
  int channels;
  int64_t frames;    // total length in frames (all links), -1 when unknown
  int64_t position;  // frames played from the start of the file
  int playing;
};

struct VoxOps {
  // 0: reads the whole file (a host path) and opens it as Ogg Vorbis; not
  // playing afterwards. Non-zero when the file opened. Replaces what was loaded.
  unsigned char (*Load)(Vox* self, const char* path);
  // 1: plays from the current position.
  void (*Play)(Vox* self);
  // 2: silences the player; the position stays where it is.
  void (*Stop)(Vox* self);
  // 3: stops and forgets the file.
  void (*Unload)(Vox* self);
  // 4: how many times the file plays through (2147483647: endless); at the end
  // of each pass but the last the player goes on at the first sample, without
  // a gap. Counts the passes from the call on.
  void (*SetLoop)(Vox* self, int count);
  // 5: adds `frames` stereo frames at `sampleRate` into `out` (interleaved
  // floats), advancing the position while playing.
  void (*Mix)(Vox* self, float* out, int frames, int sampleRate);
  // 6: fills `out`; non-zero when a file is loaded.
  int (*Info)(Vox* self, VoxInfo* out);
  void (*Reserved7)(Vox* self);
  void (*Reserved8)(Vox* self);
  // 9: unloads and frees the player.
  void (*Destroy)(Vox* self);
  void (*Reserved10)(Vox* self);
  void (*Reserved11)(Vox* self);
  // 12: moves to `milliseconds` from the start (0: the first sample).
  void (*Seek)(Vox* self, int milliseconds);
};

struct Vox {
  const VoxOps* ops;
};

// A new player, or null when none can be made.
using CreateVoxFn = Vox* (*)();
Vox* CreateVox();
}

// The file name of the library, looked for beside the runtime's executable.
constexpr const char kVoxLibraryName[] = "libvox.so";
