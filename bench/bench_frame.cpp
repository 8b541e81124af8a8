// CPU time per frame of the whole program on the sample game, by scene and
// drawing mode:
//   bench_frame [MODE-NAME...]
// Each mode plays the sample's demo from the title to the ending, headless
// with frames back to back, and the CPU time of the program's worker threads
// (user and system) is charged to the scene that was current at each present. Each figure is the best of three plays,
// the one least disturbed by whatever else the machine runs. Every mode runs at each processor level the drawing
// kernels can be held to on this machine (AVX-512, AVX2, the x86-64 base).
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/play_run.h"
#include "platform/gfx/raster.h"
#include "shell/scene.h"

namespace {

const char* const kSceneName[SCENE_COUNT] = {"title", "camp", "world map", "stage", "battle"};

using SceneCost = std::map<int, std::pair<double, uint64_t>>;  // scene: CPU ms, frames

SceneCost CostByScene(const PlayRunResult& r) {
  SceneCost byScene;
  for (size_t i = 1; i < r.notes.size(); ++i) {
    const PresentNote &a = r.notes[i - 1], &b = r.notes[i];
    auto& s = byScene[b.scene];
    s.first += b.cpuMs - a.cpuMs;
    s.second += b.count - a.count;
  }
  return byScene;
}

double PerFrame(const std::pair<double, uint64_t>& c) { return c.second ? c.first / static_cast<double>(c.second) : 0; }

void Report(const PlayMode& mode, RasterLevel level, const SceneCost& best, bool ok) {
  std::printf("%-14s %-7s %s", mode.name, RasterLevelName(level), ok ? "" : "(a play did not end normally) ");
  for (int scene = 0; scene < SCENE_COUNT; ++scene) {
    auto it = best.find(scene);
    if (it == best.end() || it->second.second == 0) continue;
    std::printf(" %s %.3f ms (%llu)", kSceneName[scene], PerFrame(it->second),
                static_cast<unsigned long long>(it->second.second));
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (IsPlayChild(argc, argv)) return PlayChildMain(argc, argv);
  std::printf("CPU per frame by scene (frames counted in brackets)\n");
  bool ok = true;
  for (const PlayMode& mode : PlayModes()) {
    bool chosen = argc < 2;
    for (int i = 1; i < argc; ++i) chosen = chosen || std::strcmp(argv[i], mode.name) == 0;
    if (!chosen) continue;
    for (RasterLevel level : {RasterLevel::Avx512, RasterLevel::Avx2, RasterLevel::Base}) {
      if (level > RasterMachineLevel()) continue;
      PlayRunSpec spec;
      spec.mode = mode;
      spec.rasterLevel = static_cast<int>(level);
      SceneCost best;
      bool played = true;
      for (int run = 0; run < 3; ++run) {
        PlayRunResult r = RunPlay(argv[0], spec);
        played = played && r.ok;
        for (const auto& [scene, cost] : CostByScene(r))
          if (!best.count(scene) || PerFrame(cost) < PerFrame(best[scene])) best[scene] = cost;
      }
      ok = ok && played;
      Report(mode, level, best, played);
    }
  }
  return ok ? 0 : 1;
}
