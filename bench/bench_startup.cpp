// Start-up and memory of the whole program on the sample game:
//   bench_startup [RUNS]
// 1. The time from the start of the process to its first presented frame
//    (the title's first), in each drawing mode, with the music off and on:
//    the median and the best of RUNS runs (default 15). The process is this
//    program, which runs the program's own WinMain, so the figure holds its
//    start, the loading of the game, the device, the fonts, the sounds and,
//    with music, the synthesiser.
// 2. The peak resident memory of the demo played from the title to the
//    ending with the music on, and that figure less the soundfont FluidSynth
//    holds.
// Headless, so no window system or sound card is measured.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/play_run.h"
#include "platform/gfx/raster.h"

int main(int argc, char** argv) {
  if (IsPlayChild(argc, argv)) return PlayChildMain(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  std::printf("start to the first presented frame (ms, median / best of %d)\n", runs);
  auto measure = [&](const PlayMode& mode, int bgm, int level) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
      PlayRunSpec spec;
      spec.mode = mode;
      spec.bgm = bgm;
      spec.script = false;
      spec.fakeClock = false;
      spec.stopAtFirst = true;
      spec.rasterLevel = level;
      PlayRunResult r = RunPlay(argv[0], spec);
      if (!r.notes.empty()) ms.push_back(r.notes.front().ms);
    }
    const char* levelName =
        level < 0 ? RasterLevelName(RasterMachineLevel()) : RasterLevelName(static_cast<RasterLevel>(level));
    if (ms.empty()) {
      std::printf("  %-14s %-7s music %s: no frame\n", mode.name, levelName, bgm ? "on " : "off");
      return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-14s %-7s music %s: %7.1f / %7.1f\n", mode.name, levelName, bgm ? "on " : "off", ms[ms.size() / 2],
                ms.front());
  };
  for (const PlayMode& mode : PlayModes())
    for (int bgm : {0, 1}) measure(mode, bgm, -1);
  // The drawing kernels at the lower processor levels, in the sample's own mode.
  for (RasterLevel level : {RasterLevel::Avx2, RasterLevel::Base})
    if (level <= RasterMachineLevel())
      for (int bgm : {0, 1}) measure(PlayModes().front(), bgm, static_cast<int>(level));
  PlayRunSpec spec;
  spec.bgm = 1;
  PlayRunResult play = RunPlay(argv[0], spec);
  const long font = SoundfontBytes() / 1024;
  std::printf("peak resident memory of the demo play, music on: %ld KB (%s, exit %d)\n", play.maxRssKb,
              play.ok ? "played" : "FAILED", play.exitCode);
  std::printf("  less the soundfont (%ld KB): %ld KB\n", font, play.maxRssKb - font);
  return play.ok ? 0 : 1;
}
