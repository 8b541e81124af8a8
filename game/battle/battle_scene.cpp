// The battle scene's object, its entry and its fifteen states.
#include "game/battle/battle_scene.h"

#include <algorithm>

#include "data/enemy_data.h"
#include "data/game_progress.h"
#include "data/land_item_data.h"
#include "data/rules_math.h"
#include "data/system_data.h"
#include "data/value_op.h"
#include "game/battle/battle_handover.h"
#include "game/battle/battle_log.h"
#include "game/cursor_stack.h"
#include "media/draw/device.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "media/input/input.h"
#include "media/music/bgm.h"
#include "media/sound/ds.h"
#include "shell/log.h"
#include "shell/window_link.h"

const char BattleCommandName[4][32] = {"こうげき", "スキル", "クイック", "もちもの"};

// Must stay in BATTLESTATE order. The fade-in and leave entries name the base class's virtual
// methods, and a call through such a pointer still reaches the overrides of BattleScene. The skill
// and quick states share one handler, which tells them apart by m_bQuick.
const SceneBase::Handler BattleScene::kStates[BATTLESTATE_COUNT] = {
    &SceneBase::StateFadeIn,
    SceneBase::State(&BattleScene::StateGauge),
    SceneBase::State(&BattleScene::StateCommand),
    SceneBase::State(&BattleScene::StateAttack),
    SceneBase::State(&BattleScene::StateSkill),  // the skill command
    SceneBase::State(&BattleScene::StateSkill),  // the quick command
    SceneBase::State(&BattleScene::StateItem),
    SceneBase::State(&BattleScene::StateEnemy),
    SceneBase::State(&BattleScene::StateEffect),
    SceneBase::State(&BattleScene::StatePopup),
    SceneBase::State(&BattleScene::StateMessage),
    SceneBase::State(&BattleScene::StateDeath),
    SceneBase::State(&BattleScene::StateNext),
    SceneBase::State(&BattleScene::StateResult),
    &SceneBase::StateLeave,
};

namespace {
// The five sheets the battle brings; the stage's own surfaces stay.
const int kBattleSurfaces[] = {8, 16, 17, 18, 19};

const InputState& Input() { return g_Input.at(0); }
// Bit 0 of the first input decides, bit 1 cancels.
bool Decided() { return Input().wButton & 1; }
bool Cancelled() { return Input().wButton & 2; }
// Waiting times are written as frame counts and multiplied by this before they are compared with a
// counter.
double Scale() { return g_SceneManager.m_dFrameScale; }
}  // namespace

SceneBase* CreateBattleScene() { return new BattleScene(); }

// The two tables pair up by index and must be changed together: entry 3, for example, is predicted
// by PredictFixedHeal and applied by ApplyGuard. The unit pointers get valid targets at once, and
// SetupBattle sets the initiator pair again. State -1 is no entry of kStates.
BattleScene::BattleScene()
    : SceneBase(3, kStates),
      m_PredictFn{&BattleScene::PredictPhysical,  &BattleScene::PredictMagical,  &BattleScene::PredictMagicHeal,
                  &BattleScene::PredictFixedHeal, &BattleScene::PredictNoAmount, &BattleScene::PredictFixedHeal,
                  &BattleScene::PredictNoAmount},
      m_ApplyFn{&BattleScene::ApplyDamage,    &BattleScene::ApplyDamage,    &BattleScene::ApplyHeal,
                &BattleScene::ApplyGuard,     &BattleScene::ApplyTimeShift, &BattleScene::ApplyHeal,
                &BattleScene::ApplyLandChange} {
  m_Friend.Reset();
  m_Enemy.Reset();
  m_lpInitiator = &m_Friend;
  m_lpOther = &m_Enemy;
  m_lpActor = &m_Friend;
  m_lpTarget = &m_Enemy;
  m_EffectAnim.sequences = BattleEffectAnim;
  m_nState = -1;
  m_nStep = 0;
}

BattleScene::~BattleScene() {
  for (int row : kBattleSurfaces) DDReleaseSurface(&g_SD[row]);
  DSReleaseBufferGrope(&g_BattleActionSE);
}

// Every change of state goes back to step 0, where the states with steps do their one-time set-up.
// Setting m_nState alone would skip that.
void BattleScene::SetState(int state) {
  m_nState = state;
  m_nStep = 0;
}

// A failed surface load only posts the request to close, so the set-up still runs to its end.
// SetupBattle comes before LoadBattleBack because it sets m_nLand.
void BattleScene::Enter() {
  Bgm.SetFile(BGM_BATTLE, g_GameProgress.m_strBgm[BGMKIND_BATTLE].c_str());
  SendMessage(g_hWnd.load(), WM_GAME_BGM, 1, BGM_BATTLE);
  if (!DDCreateSurfaceTable(g_SD, kBattleSurfaces, 5)) {
    ErrorBoxF("ビットマップの読み込みに失敗！");
    PostCloseToMainWindow();
  }
  SetupBattle(FindBattleHandover());
  LoadBattleBack(m_nLand);
}

// Accepts a null stage: land 0, no source units, and the friend side as initiator.
void BattleScene::SetupBattle(BattleHandover* stage) {
  m_lpStage = stage;
  m_nLand = stage ? stage->BattleLand() : 0;

  // The menu holds the enabled commands the battle knows, attack at least.
  m_nCmdCount = 0;
  const Vector<CommandFlag>& cmds = g_SystemData.m_BattleCmd;
  // Packs the enabled codes without gaps, so a menu row is an index into m_nCmd and not a code.
  // With flags 1, 0, 1, 1 the menu has three rows with codes 0, 2 and 3. The limit of 4 keeps the
  // index inside m_nCmd.
  for (int j = 0; j < std::min(cmds.count(), 4); ++j)
    if (cmds[j].m_nEnable) m_nCmd[m_nCmdCount++] = j;
  if (m_nCmdCount == 0) m_nCmd[m_nCmdCount++] = BATTLECMD_ATTACK;

  m_Friend.CopyFromFriend(stage ? stage->BattleFriend() : nullptr);
  m_Enemy.CopyFromEnemy(stage ? stage->BattleEnemy() : nullptr);
  const WindowPos& left = BattleWindowPos[1];
  const WindowPos& right = BattleWindowPos[2];
  m_Friend.m_PicRect = {left.x, left.y, left.x + 96, left.y + 96};
  // The aim rectangle is 64 of the picture's 96 pixels wide: it leaves out the right 32 for the
  // friend side and the left 32 for the enemy side.
  m_Friend.m_AimRect = {left.x, left.y, left.x + 96 - 32, left.y + 96};
  m_Enemy.m_PicRect = {right.x, right.y, right.x + 96, right.y + 96};
  m_Enemy.m_AimRect = {right.x + 32, right.y, right.x + 96, right.y + 96};
  for (BattleChara* u : {&m_Friend, &m_Enemy}) {
    u->m_Anim.sequences = BattleCharaAnim;
    u->m_Anim.Start(0);
  }
  m_EffectAnim.sequences = BattleEffectAnim;

  // Without both units there is no battle: it ends at the first gauge step.
  m_nTimeLimit = m_Friend.m_lpSource && m_Enemy.m_lpSource ? g_SystemData.m_nBattleTime : 0;
  const bool friendStarts = !stage || stage->PlayerPhase() == 1;
  m_lpInitiator = friendStarts ? &m_Friend : &m_Enemy;
  m_lpOther = friendStarts ? &m_Enemy : &m_Friend;
  m_lpInitiator->m_bInitiator = 1;
  m_lpOther->m_bInitiator = 0;
  // The first start value belongs to the initiator, whichever side that is, and the second to the
  // other unit.
  m_lpInitiator->m_nGauge = g_SystemData.m_nGaugeStart[0];
  m_lpOther->m_nGauge = g_SystemData.m_nGaugeStart[1];

  m_Friend.ApplyLandModifier(m_nLand, nullptr);
  m_Enemy.ApplyLandModifier(m_nLand, nullptr);
  const LandData& land = g_LandTable.at(m_nLand);
  // A percentage, so a limit of 200 with a value of 50 becomes 100, and the 0 of a battle without
  // both units stays 0.
  if (land.m_nEffect == LANDEFFECT_BATTLETIME) m_nTimeLimit = PercentOf(m_nTimeLimit, land.m_nEffectValue);
  m_nTick = 0;
  // Planned last, because the plan works from the gauges and the tick set above.
  PlanTimeline(0);
  g_CursorStack.Clear();
  BattleLogF("enter land %d limit %d initiator %c", m_nLand, m_nTimeLimit, friendStarts ? 'F' : 'E');
  LogUnits("units");
}

void BattleScene::StateFadeIn() {
  DrawBattle();
  if (DDFadeIn(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false)) SetState(BATTLE_GAUGE);
}

// Step 0 resets, step 1 waits and step 2 runs one gauge tick. At scale 1 the wait ends when the
// counter reaches 13, so the first tick falls on the fifteenth frame of the state.
void BattleScene::StateGauge() {
  if (m_nStep == 0) {
    g_CursorStack.Clear();
    m_nCounter = 0;
    m_nStep = 1;
  } else if (m_nStep == 1) {
    if (++m_nCounter > 12 * Scale()) m_nStep = 2;
  } else {
    const int r = AdvanceGauge();
    // The tick has changed the gauges, so the time line is planned again before it is drawn.
    PlanTimeline(0);
    switch (r) {
      case 1:
        TurnStart(m_Friend);
        m_lpActor = &m_Friend;
        m_lpTarget = &m_Enemy;
        SetState(BATTLE_COMMAND);
        break;
      case 2:
        TurnStart(m_Enemy);
        m_lpActor = &m_Enemy;
        m_lpTarget = &m_Friend;
        SetState(BATTLE_ENEMY);
        break;
      case 3:
        BattleResult();
        SetState(BATTLE_RESULT);
        break;
      default:
        m_nStep = 1;  // the counter keeps its count: a tick every second frame
        break;
    }
  }
  DrawBattle();
}

// Runs the command menu for the friend-side unit. A decision leads to the state of the chosen
// command; without one the menu is drawn and the state stays.
void BattleScene::StateCommand() {
  const InputState& in = Input();
  g_CursorStack.MoveGrid(in.wDir, BattleWindowPos[3].x, BattleWindowPos[3].y, 0, 16, 1, m_nCmdCount);
  DSPlayCursorSE(&in.wDir, 2, SE_CURSOR);
  if (Decided()) {
    PlayMenuSE(SE_DECIDE);
    const int row = std::clamp(g_CursorStack.Current()->row, 0, m_nCmdCount - 1);
    const int code = m_nCmd[row];
    // A second quick action is refused while m_bQuickUsed is set. ConfirmStep sets that flag, so
    // choosing quick and then cancelling does not spend it.
    if (code == BATTLECMD_QUICK && m_lpActor->m_bQuickUsed) {
      PlayMenuSE(SE_ERROR);
      return;
    }
    m_bQuick = code == BATTLECMD_QUICK;
    // The next state gets a cursor record of its own, and this menu's row waits below it for
    // CancelledToCommand to bring back.
    g_CursorStack.Push(false);
    SetState(code + 3);
    return;
  }
  DrawBattle();
  DrawCommandMenu();
  DrawHandCursor();
}

// The common way into the effect for the player's and the enemy's actions. The action kind, the
// skill or item and the prediction must be set before the call, since the effect and the record
// line are made from them.
void BattleScene::BeginEffect() {
  m_lpActor->m_Anim.Start(1);
  SetupEffect(*m_lpActor, m_nActionKind, m_nActionKind == BATTLECMD_ITEM ? m_nItem : m_nSkill);
  BattleLogF("act %c kind %d skill %d item %d tick %d hit %d critical %d amount %d", m_bActorIsFriend ? 'F' : 'E',
             m_nActionKind, m_nSkill, m_nItem, m_nTick, m_Predict.hit, m_Predict.critical, m_Predict.amount);
  SetState(BATTLE_EFFECT);
}

// A plain attack has no list, so step 0 goes straight to the prediction and the aim. It reads no
// buttons; decide and cancel count from the next frame.
void BattleScene::StateAttack() {
  if (m_nStep == 0) {
    m_nActionKind = BATTLECMD_ATTACK;
    // Clears what an earlier action left, so that BeginEffect passes id 0 for an attack.
    m_nSkill = m_nItem = 0;
    AimCursor(*m_lpActor, m_nActionKind, 0);
    Predict();
    m_nStep = 1;
  } else if (Decided()) {
    PlayMenuSE(SE_DECIDE);
    BeginEffect();
    return;
  } else if (CancelledToCommand()) {
    return;
  }
  DrawBattle();
  DrawPredict();
  DrawTargetCursor();
}

void BattleScene::ConfirmStep() {
  if (Decided()) {
    PlayMenuSE(SE_DECIDE);
    // The quick action is spent at the final confirmation, not when it is picked from the menu or
    // the list.
    if (m_nActionKind == BATTLECMD_QUICK) m_lpActor->m_bQuickUsed = 1;
    BeginEffect();
    return;
  }
  if (Cancelled()) {
    PlayMenuSE(SE_CANCEL);
    // Removes the target cursor pushed by OpenConfirm, so step 1 goes on with the list at the row
    // it was on.
    g_CursorStack.Pop(1);
    m_nStep = 1;
    return;
  }
  DrawBattle();
  DrawPredict();
  DrawTargetCursor();
}

// Pops the record pushed by StateCommand, so the menu returns with its cursor on the command
// chosen before. Returns true when the state has changed, and the caller must then leave without
// drawing its own windows.
bool BattleScene::CancelledToCommand() {
  if (!Cancelled()) return false;
  PlayMenuSE(SE_CANCEL);
  g_CursorStack.Pop(1);
  SetState(BATTLE_COMMAND);
  return true;
}

void BattleScene::MoveActionList(const WindowPos& at, int count) {
  const InputState& in = Input();
  // At most 10 rows show at once; a longer list scrolls through m_nListTop. With 14 skills 10 rows
  // are visible, with 3 skills 3.
  m_nListRows = std::min(count, 10);
  g_CursorStack.MoveList(in.wDir, 1, &m_nListTop, at.y + 16, 16, at.x, m_nListRows, count, 0, nullptr);
  DSPlayCursorSE(&in.wDir, 2, SE_CURSOR);
}

// The caller sets the action kind and the id first, because Predict works from those members. The
// push comes before AimCursor so that the list's own record is kept for a cancel.
void BattleScene::OpenConfirm(int id) {
  PlayMenuSE(SE_DECIDE);
  Predict();
  g_CursorStack.Push(false);
  AimCursor(*m_lpActor, m_nActionKind, id);
  m_nStep = 2;
}

// Serves the skill and the quick command. Step 0 resets the list and runs on into step 1 in the
// same frame; step 1 is the list and step 2 the confirmation, which ConfirmStep handles.
void BattleScene::StateSkill() {
  BattleChara& actor = *m_lpActor;
  if (m_nStep == 0) {
    *g_CursorStack.Current() = CursorRec();
    m_nListTop = 0;
    m_nActionKind = m_bQuick ? BATTLECMD_QUICK : BATTLECMD_SKILL;
    m_nItem = 0;
    m_nStep = 1;
  }
  if (m_nStep == 2) {
    ConfirmStep();
    return;
  }
  const int count = actor.m_Skills.count();
  MoveActionList(BattleWindowPos[4], count);
  if (Decided()) {
    const int row = g_CursorStack.Current()->row;
    // An empty list has nothing to decide on.
    const int id = row >= 0 && row < count ? actor.m_Skills[row].m_nSkill : 0;
    // Id 0, the result of an empty list, is refused here along with skills that cost too much SP
    // or are not usable as quick.
    if (!CanUseSkill(actor, id, m_bQuick)) {
      PlayMenuSE(SE_ERROR);
      return;
    }
    m_nSkill = id;
    OpenConfirm(id);
    return;
  }
  if (CancelledToCommand()) return;
  DrawBattle();
  DrawSkillList();
}

void BattleScene::StateItem() {
  const Vector<ItemStack>& items = g_GameProgress.m_Items;
  if (m_nStep == 0) {
    CursorRec* c = g_CursorStack.Current();
    *c = CursorRec();
    // The list opens scrolled to the row found for medicine, with the cursor on it. The row counts
    // from the start of the whole item list, not from the top of the window.
    c->row = m_nListTop = g_GameProgress.FindItemOfKind(ITEMKIND_MEDICINE);
    m_nActionKind = BATTLECMD_ITEM;
    m_nSkill = 0;
    m_nStep = 1;
  }
  if (m_nStep == 2) {
    ConfirmStep();
    return;
  }
  const int count = items.count();
  MoveActionList(BattleWindowPos[5], count);
  if (Decided()) {
    const int row = g_CursorStack.Current()->row;
    const int id = row >= 0 && row < count ? items[row].m_nItem : 0;
    // Other kinds of item can be reached in the list but are refused. Id 0 stands for no item and
    // is ruled out before the table is read.
    if (id == 0 || g_ItemTable.at(id).m_nKind != ITEMKIND_MEDICINE) {
      PlayMenuSE(SE_ERROR);
      return;
    }
    m_nItem = id;
    OpenConfirm(id);
    return;
  }
  if (CancelledToCommand()) return;
  DrawBattle();
  DrawItemListWindow();
}

// Takes one frame and draws nothing. The order is fixed: the prediction needs the chosen action,
// and the effect needs both.
void BattleScene::StateEnemy() {
  AIChooseBattleAction(*m_lpActor, *m_lpTarget);
  Predict();
  BeginEffect();
}

// Shows the name box first, then plays the sound and runs the animation, and applies the action
// when StepEffect reports the end. HP and the rest thus change after the animation. At scale 1 the
// counter runs from 0 to 13 first, so the sound comes on the fifteenth frame.
void BattleScene::StateEffect() {
  if (m_nStep == 0) {
    m_nEffectFrame = 0;
    m_bSoundPlayed = 0;
    m_nStep = 1;
  }
  DrawBattle();
  DrawNameBox();
  if (m_nEffectFrame >= 14 * Scale()) {
    if (!m_bSoundPlayed) {
      PlayActionSound();
      m_bSoundPlayed = 1;
    }
    if (StepEffect()) {
      ExecuteAction();
      SetState(BATTLE_POPUP);
      return;
    }
  }
  ++m_nEffectFrame;
}

// Shows the amounts that ExecuteAction left for the two units, or goes straight on to the messages
// when there are none.
void BattleScene::StatePopup() {
  if (m_nStep == 0) {
    ResetWorkingPalette();
    const int f = m_Friend.m_Popup.Prepare();
    // Both results are stored before they are tested, so the enemy's popup is prepared even when
    // the friend's has something to show.
    const int e = m_Enemy.m_Popup.Prepare();
    DrawBattle();
    if (!f && !e) {
      ShowBandEntries();
      SetState(BATTLE_MESSAGE);
      return;
    }
    m_nStep = 1;
    return;
  }
  DrawBattle();
  // StepPopups stands first in the condition so that it runs on every frame.
  if (StepPopups() || (!m_Friend.m_Popup.active && !m_Enemy.m_Popup.active)) SetState(BATTLE_MESSAGE);
}

// Shows the action's messages one after another. At scale 1 each has 70 frames: the first without
// text, the next 68 with it, and on the last the counter restarts. The blank frames separate two
// messages with the same text.
void BattleScene::StateMessage() {
  if (m_nStep == 0) {
    m_nCounter = 0;
    m_nStep = 1;
  }
  if (m_Messages.empty()) {
    DrawBattle();
    SetState(BATTLE_DEATH);
    return;
  }
  ++m_nCounter;
  if (70 * Scale() > m_nCounter) {
    DrawBattle();
    if (m_nCounter >= 2) DrawMessage();
    return;
  }
  m_nCounter = 0;
  if (++m_nMessage < m_Messages.count()) return;  // the next message starts; nothing drawn now
  m_nMessage = 0;
  DrawBattle();
  SetState(BATTLE_DEATH);
}

// Moves a fresh death from 1 to 2 after this frame's picture is drawn. Both values count as fallen
// in StateNext and BattleResult.
void BattleScene::StateDeath() {
  DrawBattle();
  for (BattleChara* u : {&m_Friend, &m_Enemy})
    if (u->m_nDeath == 1) u->m_nDeath = 2;
  SetState(BATTLE_NEXT);
}

// Decides how the battle goes on: a fallen unit ends it, a normal action returns to the gauge, and
// a quick action gives the same unit another choice.
void BattleScene::StateNext() {
  if (m_Friend.m_nDeath || m_Enemy.m_nDeath) {
    BattleResult();
    SetState(BATTLE_RESULT);
  } else {
    m_Messages.clear();
    m_nMessage = 0;
    // Drops the records pushed for the action just done. The quick path needs this here, because
    // it does not pass through the gauge state, which also clears them.
    g_CursorStack.Clear();
    if (m_nActionKind != BATTLECMD_QUICK) {
      SetState(BATTLE_GAUGE);
    } else {
      // The same unit acts again at once, in the same turn.
      PlanTimeline(0);
      // The quick path also skips AdvanceGauge, which otherwise reports that time is up, so the
      // limit is tested here. With a limit of 100, tick 100 already ends the battle.
      if (m_nTick >= m_nTimeLimit) {
        BattleResult();
        SetState(BATTLE_RESULT);
      } else {
        SetState(m_bActorIsFriend ? BATTLE_COMMAND : BATTLE_ENEMY);
      }
    }
  }
  DrawBattle();
}

// Each press of decide turns one result page, and the press on the last page ends the battle. With
// two results the second press does so; with none, as when time was up at once without both units,
// the first press does.
void BattleScene::StateResult() {
  if (Decided()) {
    PlayMenuSE(SE_DECIDE);
    if (++m_nResult >= m_Results.count()) {
      m_nResult = 0;
      // Both units are written back before the record lines below, which read the source units and
      // so show the values that reached the map.
      m_Friend.WriteBack(m_lpStage);
      m_Enemy.WriteBack(m_lpStage);
      if (m_Friend.m_lpSource)
        BattleLogF("writeback F hp %d sp %d dead %d class %d", m_Friend.m_lpSource->m_Param[STAT_HP].m_nNow,
                   m_Friend.m_lpSource->m_Param[STAT_SP].m_nNow, m_Friend.m_lpSource->m_bDead,
                   m_Friend.m_lpSource->m_nClass);
      if (m_Enemy.m_lpSource)
        BattleLogF("writeback E hp %d sp %d dead %d", m_Enemy.m_lpSource->m_Param[STAT_HP].m_nNow,
                   m_Enemy.m_lpSource->m_Param[STAT_SP].m_nNow, m_Enemy.m_lpSource->m_bDead);
      g_SceneManager.m_nNext = SCENE_STAGE;
      SetState(BATTLE_LEAVE);
    }
    return;
  }
  DrawBattle();
  DrawResultMessage();
}

void BattleScene::StateLeave() {
  DrawBattle();
  // The battle is drawn on every frame of the fade, and FinishLeave is called once DDFadeOut
  // reports the end. It is given this object, so nothing here uses the scene after that call.
  if (DDFadeOut(g_PaletteWork, 0, 255, 0, 0, 0, g_SceneManager.m_nFadeSpeed, g_Palette, false))
    g_SceneManager.FinishLeave(*this, SCENE_BATTLE);
}
