#pragma once
// The play benchmarks' runs of the whole program. Each run is a child process
// (the benchmark program itself, started with --child) that writes a fresh
// copy of the sample game, runs the program's own WinMain in it headless and
// watches the presents from a thread of its own: for each present it notes the
// time, the CPU time of the program's worker threads (the game thread, the
// event thread and the audio threads; not the main thread, which headless only
// pumps) and the current scene.
// The parent reads those notes back, with the child's peak memory.
#include <cstdint>
#include <string>
#include <vector>

// A drawing mode as System.ini chooses it.
struct PlayMode {
  const char* name;
  int direct3d;
  int windowMode;
  int bpp;
};
// Direct3D and DirectDraw, in a window and full screen, at each depth.
const std::vector<PlayMode>& PlayModes();

struct PlayRunSpec {
  PlayMode mode = {"D3D window", 1, 1, 0};
  int bgm = 0;               // System.ini's Bgm
  bool fakeClock = true;     // frames back to back (else paced at 60 a second)
  bool script = true;        // the sample's demo script
  bool stopAtFirst = false;  // end the run at the first present
  int rasterLevel = -1;      // RasterLevel the drawing kernels are held to; -1 the machine's own
};

struct PresentNote {
  uint64_t count = 0;  // presents so far
  double ms = 0;       // since the child was started
  double cpuMs = 0;    // the worker threads' CPU time
  int scene = 0;       // current scene type
};

struct PlayRunResult {
  bool ok = false;
  int exitCode = -1;
  long maxRssKb = 0;
  std::vector<PresentNote> notes;
};

// Runs one child of the program at `self` (argv[0]) and waits for it.
PlayRunResult RunPlay(const std::string& self, const PlayRunSpec& spec);
// The child's side; main calls it for --child and returns what it returns.
int PlayChildMain(int argc, char** argv);
bool IsPlayChild(int argc, char** argv);

// The size of the soundfont file FluidSynth loads (0 when none is found).
long SoundfontBytes();
