// CPU time of one battle frame in each drawing mode: whole battles between a
// friend and an enemy of the sample game, with colour-cycling effects and
// popups, run headless frame by frame; each frame's thread CPU time is
// charged to the state the battle was in. Each mode runs several times and
// keeps, per state, its lowest mean, so that other work on the machine does
// not count. The target is 0.5 ms a frame in every state.
//
// Each instruction-set level of the pixel kernels that the machine runs gets
// its own table (AVX-512, AVX2, the x86-64 base).
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/enemy_data.h"
#include "data/game_progress.h"
#include "data/system_data.h"
#include "game/battle/battle_handover.h"
#include "game/battle/battle_scene.h"
#include "game/cursor_stack.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/input/input.h"
#include "platform/core/random.h"
#include "platform/gfx/raster.h"
#include "shell/scene.h"
#include "tools/samplegame/fixture_game.h"
#include "tools/samplegame/sample_art.h"

namespace {

struct Mode {
  const char* name;
  int d3d, bpp, windowMode;
};
const Mode kModes[] = {{"D3D32", 1, 32, 1}, {"D3D16", 1, 16, 0}, {"D3D16Window", 1, 16, 1},
                       {"DD8", 0, 8, 0},    {"DD16", 0, 16, 0},  {"DD32", 0, 32, 1}};
constexpr int kBattles = 4;
constexpr int kRuns = 5;

const char* const kStateName[BATTLESTATE_COUNT] = {"fade in", "gauge", "command", "attack", "skill",
                                                   "quick",   "item",  "enemy",   "effect", "popup",
                                                   "message", "death", "next",    "result", "leave"};

// The kept stage that hands over the two units.
class BenchStage final : public SceneBase, public BattleHandover {
 public:
  BenchStage() : SceneBase(11, kStates) { m_nState = 0; }
  void StateResume() {}
  FriendData* BattleFriend() override { return &g_Party[0]; }
  EnemyData* BattleEnemy() override { return &foe; }
  int BattleLand() const override { return 1; }
  int PlayerPhase() const override { return 1; }
  int Replay() const override { return 0; }
  void RemoveUnit(CharaData*) override {}
  static const Handler kStates[2];
  EnemyData foe;
};
const SceneBase::Handler BenchStage::kStates[2] = {SceneBase::State(&BenchStage::StateResume), &SceneBase::StateLeave};

double ThreadCpuNs() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

void SetUnit(CharaData& unit, std::vector<int> stats) {
  for (int i = 0; i < STAT_COUNT; ++i) unit.m_Param[i].m_nBase = unit.m_Param[i].m_nNow = stats[i];
}

// The sample game's units, with a colour-cycling weapon and skill so that
// every effect recolours its strip each step.
void PrepareUnits(BenchStage& stage) {
  StartFixtureGame();
  g_ItemTable[2].m_nColorAnime = COLORANIME_RED;
  g_ItemTable[2].m_nCritical = 20;
  g_SkillTable[2].m_nColorAnime = COLORANIME_BLUE;
  g_SkillTable[2].m_nTarget = SKILLTARGET_OPPONENT;
  FriendData& hero = g_Party[0];
  hero.Equip(0, ItemStack(2, 1));
  hero.m_Skills = {LearnedSkill(2)};
  SetUnit(hero, {400, 200, 30, 10, 30, 10, 10, 8, 12});
  stage.foe = FixtureEnemies()[2];
  stage.foe.Setup();
  SetUnit(stage.foe, {400, 100, 25, 10, 25, 10, 8, 6, 10});
}

struct Timing {
  double ns[BATTLESTATE_COUNT] = {};
  long frames[BATTLESTATE_COUNT] = {};
  double total = 0;
  long count = 0;
};

// One frame with the player's input: skill when it can, attack otherwise,
// and every confirmation.
void PlayerFrame(BattleScene* b, Timing& t) {
  InputState& in = g_Input.at(0);
  in.wDir = 0;
  in.wButton = 0;
  const int state = b ? b->m_nState : -1;
  if (b && state == BATTLE_COMMAND) {
    const bool canSkill = BattleScene::CanUseSkill(*b->m_lpActor, 2, 0);
    const int want = canSkill ? 1 : 0;
    const int row = g_CursorStack.Current()->row;
    if (row < want)
      in.wDir = DIR_DOWN;
    else if (row > want)
      in.wDir = DIR_UP;
    else
      in.wButton = BUTTON_DECIDE;
  } else if (b && state >= BATTLE_ATTACK && state <= BATTLE_ITEM && b->m_nStep > 0) {
    in.wButton = BUTTON_DECIDE;
  } else if (b && state == BATTLE_RESULT) {
    in.wButton = BUTTON_DECIDE;
  }
  const double start = ThreadCpuNs();
  g_SceneManager.Frame();
  const double spent = ThreadCpuNs() - start;
  if (state >= 0 && state < BATTLESTATE_COUNT) {
    t.ns[state] += spent;
    ++t.frames[state];
    t.total += spent;
    ++t.count;
  }
}

bool OpenMode(const Mode& m) {
  if (!DDInit(m.d3d, nullptr, 640, 480, m.bpp, 0, m.windowMode, 1, 60, 0, g_SD, g_SurfaceDef, SURFACE_TABLE_SIZE, 0))
    return false;
  if (m.d3d) SetSurfaceLinks();
  if (!DDLoadPaletteFromFile(g_Palette, g_SurfaceDef[0].szFile, 0)) return false;
  std::memcpy(g_PaletteWork, g_Palette, sizeof g_Palette);
  if (!DDSetTransmit(g_SurfaceDef[0].szFile)) return false;
  static const int rows[] = {2, 5, 6, 7};
  if (!DDCreateSurfaceTable(g_SD, rows, 4)) return false;
  FontDef defs[3];
  std::memcpy(defs, g_FontDef, sizeof defs);
  defs[0].nCache = defs[1].nCache = m.d3d ? 0 : 1;
  return DDCreateFontTable(g_Font, defs, 3);
}

void CloseMode() {
  g_SceneManager.DeleteAll();
  for (Font& f : g_Font) f.Release();
  DDUnInit();
}

bool RunMode(const Mode& m, Timing& t) {
  if (!OpenMode(m)) {
    std::printf("%-12s cannot open the drawing layer\n", m.name);
    return false;
  }
  g_SceneCreate[SCENE_BATTLE] = CreateBattleScene;
  for (int battle = 0; battle < kBattles; ++battle) {
    g_SceneManager.DeleteAll();
    auto* stage = new BenchStage;
    PrepareUnits(*stage);
    g_SceneManager.m_lpStage = stage;
    g_SceneManager.m_bKeepScenes = 1;
    g_SceneManager.m_nPrev = SCENE_STAGE;
    g_SceneManager.m_nCurrent = SCENE_BATTLE;
    ResetBattleGlobals();
    DDResetFades();
    GameSRand(1000 + battle);
    for (int frame = 0; frame < 100000; ++frame) {
      if (g_SceneManager.m_nCurrent == SCENE_STAGE) break;
      PlayerFrame(static_cast<BattleScene*>(g_SceneManager.m_lpBattle), t);
    }
  }
  CloseMode();
  return true;
}

// Per state the lowest mean of the runs; the whole battle's likewise.
void Print(const char* level, const Mode& m, const std::vector<Timing>& runs) {
  double best[BATTLESTATE_COUNT];
  std::fill(best, best + BATTLESTATE_COUNT, -1.0);
  double whole = -1;
  for (const Timing& t : runs) {
    for (int s = 0; s < BATTLESTATE_COUNT; ++s) {
      if (!t.frames[s]) continue;
      const double mean = t.ns[s] / t.frames[s];
      if (best[s] < 0 || mean < best[s]) best[s] = mean;
    }
    if (t.count && (whole < 0 || t.total / t.count < whole)) whole = t.total / t.count;
  }
  int worst = 0;
  for (int s = 0; s < BATTLESTATE_COUNT; ++s)
    if (best[s] > best[worst]) worst = s;
  std::printf("%-8s %-12s %6ld frames  mean %6.3f ms  heaviest state %-8s %6.3f ms  %s\n", level, m.name,
              runs.empty() ? 0 : runs[0].count, whole / 1e6, kStateName[worst], best[worst] / 1e6,
              best[worst] <= 0.5e6 ? "within 0.5 ms" : "OVER 0.5 ms");
}

}  // namespace

int main() {
  char dir[] = "/tmp/bench_battle_XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
  FillFixtureDatabases();
  if (!WriteSamplePictures()) {
    std::printf("cannot write the sample pictures\n");
    return 1;
  }
  g_SceneManager.SetFrameRate(60);
  std::printf("CPU per battle frame (thread time), %d battles a run, best of %d runs\n", kBattles, kRuns);
  for (RasterLevel level : {RasterLevel::Avx512, RasterLevel::Avx2, RasterLevel::Base}) {
    if (level > RasterMachineLevel()) continue;
    RasterSetLevel(level);
    for (const Mode& m : kModes) {
      std::vector<Timing> runs(kRuns);
      bool ok = true;
      for (Timing& t : runs) ok = ok && RunMode(m, t);
      if (ok) Print(RasterLevelName(level), m, runs);
    }
  }
  RasterSetLevel(RasterMachineLevel());
  std::string rm = std::string("rm -rf ") + dir;
  return std::system(rm.c_str()) == 0 ? 0 : 1;
}
