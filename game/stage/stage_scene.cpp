#include "game/stage/stage_scene.h"

#include <new>

#include "data/event_cmd.h"
#include "data/game_progress.h"
#include "data/system_data.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/music/bgm.h"
#include "shell/log.h"
#include "shell/window_link.h"

char g_szPlaceCmdLabel[PLACECMD_COUNT][MENU_LABEL_BYTES] = {
    "はいち", "いちこうかん", "とりけす", "マップをみる", "じょうけんをみる", "こうりゃくかいし", "ひきかえす",
};
char g_szUnitCmdLabel[UNITCMD_COUNT][MENU_LABEL_BYTES] = {"", "たたかう", "たいき", "スキル", "もちもの"};
char g_szSysCmdLabel[SYSCMD_COUNT][MENU_LABEL_BYTES] = {"サーチ", "じょうけんをみる", "もちもの", "ターンエンド"};

namespace {

// The sheets the stage loads at entry and releases with the object: window
// skin, letter icons, marks, faces, map chips, map characters, event pictures,
// banners. Surfaces 1 and 14 are start-up's.
constexpr int kStageSheets[] = {2, 5, 6, 7, 12, 13, 15, 20};

using H = SceneBase::Handler;
template <class F>
constexpr H S(F f) {
  return static_cast<H>(f);
}

const H kStageStates[STAGESTATE_COUNT] = {
    &SceneBase::StateFadeIn,            // 0
    S(&StageScene::StatePlaceMenu),     // 1
    S(&StageScene::StatePlace),         // 2
    S(&StageScene::StateSwap),          // 3
    S(&StageScene::StateRemove),        // 4
    S(&StageScene::StateViewMap),       // 5
    S(&StageScene::StateViewCond),      // 6
    S(&StageScene::StateStart),         // 7
    S(&StageScene::StateTurnBack),      // 8
    S(&StageScene::StateCursor),        // 9
    S(&StageScene::StateMove),          // 10
    S(&StageScene::StateSpecialCmd),    // 11
    S(&StageScene::StateAttackTarget),  // 12
    S(&StageScene::StateActionEnd),     // 13
    S(&StageScene::StateSkill),         // 14
    S(&StageScene::StateItem),          // 15
    S(&StageScene::StateSysMenu),       // 16
    S(&StageScene::StateSearch),        // 17
    S(&StageScene::StateViewCond),      // 18
    S(&StageScene::StateItemList),      // 19
    S(&StageScene::StateTurnEnd),       // 20
    S(&StageScene::StateBeforeBattle),  // 21
    S(&StageScene::StateEnemyTurn),     // 22
    S(&StageScene::StateEnemyAI),       // 23
    S(&StageScene::StateUnused),        // 24
    S(&StageScene::StateUnused),        // 25
    S(&StageScene::StateUnused),        // 26
    S(&StageScene::StateClear),         // 27
    S(&StageScene::StateGameOver),      // 28
    &SceneBase::StateLeave,             // 29
};

// Stage input: buttons 1, 2 and 4 report once per press; 3 (fast cursor) is held.
constexpr int kStageOneShotMask = 11;

// The enabled codes of a command-flag list, in list order. Only the first
// `capacity` entries count: a longer list in System.dat would overflow the
// menu and turn its codes into state numbers. A list with nothing enabled
// offers code 0.
int CollectCodes(const Vector<CommandFlag>& flags, int* out, int capacity) {
  int n = 0;
  for (int i = 0; i < flags.count() && i < capacity; ++i)
    if (flags[i].m_nEnable) out[n++] = i;
  if (n == 0) out[n++] = 0;
  return n;
}

}  // namespace

StageScene::StageScene() : SceneBase(kStageOneShotMask, kStageStates) {
  m_GroupSwitch.assign(GROUP_SWITCH_COUNT, 0);
  m_GroupSwitch[0] = 1;
  const int stage = g_GameProgress.m_nStageNo;
  m_bReplay = stage == 0 ? 1 : (g_GameProgress.m_ClearFlag.at(stage) != 0);
}

StageScene::~StageScene() {
  for (int sheet : kStageSheets) DDReleaseSurface(&g_SD[sheet]);
  g_StageData.m_lpPlaceGroup = nullptr;
}

void StageScene::Enter() {
  StartStageMusic();
  if (!DDCreateSurfaceTable(g_SD, kStageSheets, static_cast<int>(std::size(kStageSheets)))) NoMemoryBox();
  m_nPlaceCmdCount = CollectCodes(g_SystemData.m_PlaceCmd, m_aPlaceCmd, PLACECMD_COUNT);
  m_nUnitCmdCount = CollectCodes(g_SystemData.m_UnitCmd, m_aUnitCmd, UNITCMD_COUNT);
  m_nSysCmdCount = CollectCodes(g_SystemData.m_SysCmd, m_aSysCmd, SYSCMD_COUNT);

  const size_t cells = static_cast<size_t>(g_StageData.m_Tiles.count());
  m_UnitGrid.assign(cells, nullptr);
  for (Vector<int>* grid : m_IntGrids) grid->assign(cells, 0);

  m_lpLeader = nullptr;
  for (FriendData& unit : g_Party) {
    unit.ResetStageState();
    if (unit.m_nClass != 0 && unit.m_bLeader) m_lpLeader = &unit;
  }
  PlaceEnemiesAtEntry();

  // The stage loader keeps the placement index inside the group list; an
  // empty list still leaves no group, and placement then refuses every cell.
  const int group = g_StageData.m_nPlaceGroup;
  g_StageData.m_lpPlaceGroup = nullptr;
  if (group >= 0 && group < g_StageData.m_Groups.count()) g_StageData.m_lpPlaceGroup = &g_StageData.m_Groups[group];
  if (PosGroup* place = g_StageData.m_lpPlaceGroup.get()) SetCursorCell(g_CursorStack, place->m_nX, place->m_nY);
  g_CursorStack.Clear();
}

void StageScene::StartStageMusic() {
  std::string name = g_SystemData.m_strBgm[BGMKIND_STAGE];
  if (!g_StageData.m_strBgm.empty()) {
    g_GameProgress.m_strBgm[BGMKIND_STAGE] = g_StageData.m_strBgm;
    name = g_StageData.m_strBgm;
  }
  Bgm.SetFile(BGM_STAGE, name.c_str());
  SendMessage(g_hWnd.load(), WM_GAME_BGM, 0, BGM_STAGE);
}

void StageScene::PlaceEnemiesAtEntry() {
  m_EnemyStore.clear();
  m_Enemies.clear();
  LoadStageEnemies(m_EnemyStore, m_Enemies, g_StageData.m_Units);
  for (EnemyData* enemy : m_Enemies) {
    const bool inMap = IsInMap(enemy->m_nX, enemy->m_nY);
    enemy->m_bPlaced = inMap && m_GroupSwitch.at(enemy->m_nGroup) != 0;
    if (enemy->m_bPlaced) m_UnitGrid.at(MapIndex(enemy->m_nX, enemy->m_nY)) = enemy;
  }
}

void StageScene::StateResume() {
  DrawStage();
  DrawUnits();
  if (!DDFadeIn(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false)) return;
  if (g_SceneManager.m_nPrev == SCENE_WORLDMAP) {
    if (RunEvents(nullptr, EVENTTIMING_STAGESTART)) return;
    g_CursorStack.Clear();
    SetState(STAGE_PLACEMENU);
    return;
  }
  ResumeAfterBattle();
}

void StageScene::ResumeAfterBattle() {
  SendMessage(g_hWnd.load(), WM_GAME_BGM, 0, BGM_STAGE);
  g_CursorStack.Clear();
  if (RunAfterBattleEvents()) return;
  if (m_bPlayerPhase) {
    if (IsActiveOnMap(m_lpBattleFriend)) SetCursorCell(g_CursorStack, m_lpBattleFriend->m_nX, m_lpBattleFriend->m_nY);
    const bool enemyFell = m_lpBattleEnemy && m_lpBattleEnemy->m_bDead;
    if (g_SystemData.m_bMoveAfterKill && enemyFell) m_bMoveAgain = 1;
    SetState(STAGE_ACTIONEND);
    return;
  }
  if (ActionEndEvent(m_lpBattleEnemy)) return;
  g_CursorStack.Collapse();
  SetState(STAGE_ENEMYTURN);
}

int StageScene::RunAfterBattleEvents() {
  const bool enemyFell = m_lpBattleEnemy && m_lpBattleEnemy->m_bDead;
  const bool friendFell = m_lpBattleFriend && m_lpBattleFriend->m_bDead;
  const bool leaderFell = friendFell && m_lpBattleFriend->m_bLeader;
  // In order, each only when its condition holds; the first pass that ends
  // the stage stops the rest.
  const struct {
    bool when;
    int timing;
  } passes[] = {
      {true, EVENTTIMING_BATTLEEND},
      {true, EVENTTIMING_HOLDER_BATTLEEND},
      {enemyFell, EVENTTIMING_BATTLEWON},
      {enemyFell, EVENTTIMING_HOLDER_BATTLEWON},
      {!enemyFell && leaderFell, EVENTTIMING_LEADERLOST},
      {!enemyFell && friendFell, EVENTTIMING_BATTLELOST},
      {!enemyFell && friendFell, EVENTTIMING_HOLDER_BATTLELOST},
  };
  for (const auto& pass : passes)
    if (pass.when && RunEvents(m_lpActor, pass.timing)) return 1;
  return 0;
}

void StageScene::StateLeave() {
  if (!DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false)) return;
  // Fills colour 16, then keeps the object in state 0 for a battle, or leaves
  // it at -1 to be deleted when the world map follows.
  g_SceneManager.FinishLeave(*this, SCENE_STAGE);
}

// The friend side is always a party slot and the enemy side a roster entry;
// the casts only guard against a hand-over that was never filled.
FriendData* StageScene::BattleFriend() { return dynamic_cast<FriendData*>(m_lpBattleFriend); }
EnemyData* StageScene::BattleEnemy() { return dynamic_cast<EnemyData*>(m_lpBattleEnemy); }

SceneBase* CreateStageScene() { return new (std::nothrow) StageScene; }

StageScene* CurrentStage() { return static_cast<StageScene*>(g_SceneManager.m_lpStage); }
