// The enemy turn: each enemy that can act, in roster order, moved by its map
// behaviour in four visible, timed steps, into a battle or a heal; and the two
// ends of a stage, cleared and lost.
#include <cstdint>

#include "data/game_progress.h"
#include "data/rules_math.h"
#include "data/worldmap_data.h"
#include "game/scene_sound.h"
#include "game/stage/stage_scene.h"
#include "media/draw/blit.h"
#include "media/draw/device.h"
#include "media/draw/font.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "shell/window_link.h"

namespace {
const InputState& Input() { return g_Input.at(0); }
bool Decided() { return Input().wButton & BUTTON_DECIDE; }

// Each enemy step lasts 12 frames at 60 a second.
constexpr int kEnemyStepFrames = 12;
constexpr int kMoneyLimit = 999999;

// The banners: surface 20 holds the clear banner at (0, 0) and the game-over
// banner at (0, 128), each 320 x 128, shown at (160, 176).
constexpr int kBannerSD = 20;
constexpr int kBannerX = 160, kBannerY = 176, kBannerW = 320, kBannerH = 128;
constexpr int kGameOverBannerY = 128;
constexpr int kBannerStartOffset = 240;
constexpr int kWaveStartAmplitude = 200;
constexpr DWORD kKeyed = 1;
constexpr int kCentre = 10000;

// The slide and the wave move 2 a frame at 60 frames a second.
int BannerStep(int value) { return TruncToInt(value - 2 * g_SceneManager.m_dFrameScaleInv); }
}  // namespace

// ---------------------------------------------------------------- the enemy turn

void StageScene::StateEnemyTurn() {
  for (EnemyData* e : m_Enemies) {
    if (!CanAct(e)) continue;
    m_lpActor = m_lpAIEnemy = e;
    SetCursorCell(g_CursorStack, e->m_nX, e->m_nY);
    SetState(STAGE_ENEMYAI);
    return;
  }
  if (TurnEndEvent(1)) return;
  g_CursorStack.Collapse();
  if (IsActiveOnMap(m_lpLeader)) SetCursorCell(g_CursorStack, m_lpLeader->m_nX, m_lpLeader->m_nY);
  if (TurnStartEvent(0)) return;
  SetState(STAGE_CURSOR);
}

bool StageScene::EnemyWaitEnds() {
  if (++m_nEnemyWait < kEnemyStepFrames * g_SceneManager.m_dFrameScale) return false;
  m_nEnemyWait = 0;
  return true;
}

void StageScene::StateEnemyAI() {
  // Every enemy of the roster is an EnemyData; the actor is one of them.
  EnemyData* enemy = static_cast<EnemyData*>(m_lpAIEnemy);
  if (m_nStep == STEP_ENTRY) {
    m_lpTarget = nullptr;
    m_nEnemyWait = 0;
    CursorToViewCentre(g_CursorStack);
    CalcMoveRange(enemy, enemy->m_nX, enemy->m_nY);
    CalcReachRange(enemy, enemy->m_nX, enemy->m_nY);
    CalcAttackRange(enemy, enemy->m_nX, enemy->m_nY, 1);
    m_nStep = STEP_AI_RANGES;
  }
  DrawStage();
  DrawUnits();
  if (m_nStep == STEP_AI_RANGES) DrawRangeOverlay(m_MoveGrid);
  if (m_nStep == STEP_AI_TARGET && m_lpTarget) DrawRangeOverlay(m_AttackGrid);
  DrawMapCursor();
  if (!EnemyWaitEnds()) return;

  switch (m_nStep) {
    case STEP_AI_RANGES:
      m_lpTarget = AIChooseAction(enemy);
      // A refused move (the cell taken, or outside the range) leaves the enemy
      // where it stands, and it acts from there.
      MoveUnit(enemy, enemy->m_nTargetX, enemy->m_nTargetY, &m_MoveGrid);
      SetCursorCell(g_CursorStack, enemy->m_nX, enemy->m_nY);
      CursorToViewCentre(g_CursorStack);
      m_nStep = STEP_AI_MOVED;
      break;
    case STEP_AI_MOVED:
      if (m_lpTarget) {
        SetCursorCell(g_CursorStack, m_lpTarget->m_nX, m_lpTarget->m_nY);
        if (m_nAIAction == MAPAIMODE_BATTLE) CalcAttackRange(enemy, m_lpTarget->m_nX, m_lpTarget->m_nY, 1);
        if (m_nAIAction == MAPAIMODE_HEAL) CalcAttackRange(enemy, m_lpTarget->m_nX, m_lpTarget->m_nY, 0);
      }
      m_nStep = STEP_AI_TARGET;
      break;
    case STEP_AI_TARGET: m_nStep = STEP_AI_COMMIT; break;
    default:
      if (AICommit(enemy, m_lpTarget)) {
        SetState(STAGE_BEFOREBATTLE);
        return;
      }
      if (ActionEndEvent(enemy)) return;
      g_CursorStack.Collapse();
      SetState(STAGE_ENEMYTURN);
      break;
  }
}

int StageScene::AICommit(EnemyData* enemy, CharaData* target) {
  // The behaviour returns a target with every battle or heal it chooses.
  if (!target) return 0;
  if (m_nAIAction == MAPAIMODE_BATTLE) {
    m_lpBattleFriend = target;
    m_lpBattleEnemy = enemy;
    m_nBattleLand = GetMapChip(target->m_nX, target->m_nY);
    return 1;
  }
  if (m_nAIAction == MAPAIMODE_HEAL) {
    PlaySE(SE_HEAL);
    UseSkillOnMap(target, enemy, enemy->m_Skills.at(m_nSkillSlot));
  }
  return 0;
}

// ---------------------------------------------------------------- the end of the stage

void StageScene::StateClear() {
  if (m_nStep == STEP_ENTRY) {
    PlaySE(SE_CLEAR);
    m_nBannerOffset = kBannerStartOffset;
    const int reward =
        m_bReplay ? PercentOf(g_StageData.m_nReward, g_StageData.m_nReplayRewardPercent) : g_StageData.m_nReward;
    m_nRewardShown = reward;
    const int64_t money = int64_t{g_GameProgress.m_nMoney} + reward;
    g_GameProgress.m_nMoney = static_cast<int>(money < 0 ? 0 : money > kMoneyLimit ? kMoneyLimit : money);
    m_nStep = STEP_END_SLIDE;
  }
  if (m_nStep == STEP_END_SLIDE) {
    if (Decided()) {
      m_nStep = STEP_END_STILL;
      return;
    }
    if (m_nBannerOffset > 0) {
      m_nBannerOffset = BannerStep(m_nBannerOffset);
      DrawStage();
      DrawUnits();
      DDBltStripes(&g_BackBuffer, kBannerX, kBannerY, kBannerW, kBannerH, 8, m_nBannerOffset, &g_SD[kBannerSD], 0, 0,
                   kKeyed, false);
      return;
    }
    m_nStep = STEP_END_STILL;
  }
  if (Decided()) {
    PlaySE(SE_DECIDE);
    g_GameProgress.m_ClearFlag.at(g_GameProgress.m_nStageNo) = 1;
    const WorldMapEntry* entry = g_GameProgress.m_lpWorldEntry.get();
    const int ending = entry ? entry->m_nEnding : ENDING_NONE;
    if (ending == ENDING_NEXTCYCLE) g_GameProgress.NewCycle();
    if (ending == ENDING_GAMEEND) PostCloseToMainWindow();
    g_SceneManager.m_nNext = SCENE_WORLDMAP;
    SetState(STAGE_LEAVE);
    return;
  }
  DrawStage();
  DrawUnits();
  DDBltFast(&g_BackBuffer, kBannerX, kBannerY, kBannerW, kBannerH, &g_SD[kBannerSD], 0, 0, kKeyed);
  if (m_nRewardShown > 0) Font::PrintfInWindow(&g_Font[0], &g_BackBuffer, kCentre, 320, 0, 0, "+%dS", m_nRewardShown);
}

void StageScene::StateGameOver() {
  if (m_nStep == STEP_ENTRY) {
    m_nWaveAmplitude = kWaveStartAmplitude;
    m_nStep = STEP_END_SLIDE;
  }
  if (m_nStep == STEP_END_SLIDE) {
    if (Decided()) {
      m_nStep = STEP_END_STILL;
      return;
    }
    if (m_nWaveAmplitude > 0) {
      m_nWaveAmplitude = BannerStep(m_nWaveAmplitude);
      DrawStage();
      DrawUnits();
      DDBltWave(&g_BackBuffer, kBannerX, kBannerY, kBannerW, kBannerH, 5, m_nWaveAmplitude, 0, 1, &g_SD[kBannerSD], 0,
                kGameOverBannerY, kKeyed, false);
      return;
    }
    m_nStep = STEP_END_STILL;
  }
  if (Decided()) {
    // The end of the game: every press asks again, which the close allows.
    PostCloseToMainWindow();
    return;
  }
  DrawStage();
  DrawUnits();
  DDBltFast(&g_BackBuffer, kBannerX, kBannerY, kBannerW, kBannerH, &g_SD[kBannerSD], 0, kGameOverBannerY, kKeyed);
}
