#pragma once
// The battle scene: one-on-one battles that the stage opens for every attack.
// Both units act one at a time by a time gauge until one falls or the time
// limit is reached; every action is predicted, shown, animated and applied;
// at the end come the results (EX, level-up, regeneration) and the write-back
// of both units to the map.
//
// The scene object lives from the stage's hand-over to the return to the
// stage (game thread only). Its members are grouped by file: the state
// machine (battle_scene.cpp), the gauge and time line (battle_gauge.cpp),
// prediction and application (battle_action.cpp), the enemy's choice
// (battle_ai.cpp), the results (battle_result.cpp) and the presentation
// (battle_draw.cpp). Only the state machine and the presentation touch the
// drawing and sound layers.
#include <string>

#include "data/skill_class_data.h"
#include "game/anim_seq.h"
#include "game/battle/battle_chara.h"
#include "game/window_pos.h"
#include "shell/scene.h"
#include "shell/vector.h"

class BattleHandover;
struct BufferGrope;

enum BATTLESTATE {
  BATTLE_FADEIN,
  BATTLE_GAUGE,
  BATTLE_COMMAND,
  BATTLE_ATTACK,
  BATTLE_SKILL,
  BATTLE_QUICK,
  BATTLE_ITEM,
  BATTLE_ENEMY,
  BATTLE_EFFECT,
  BATTLE_POPUP,
  BATTLE_MESSAGE,
  BATTLE_DEATH,
  BATTLE_NEXT,
  BATTLE_RESULT,
  BATTLE_LEAVE,
  BATTLESTATE_COUNT
};

// The action kinds, which are also the battle menu's codes; a chosen code
// leads to state code + 3.
enum BATTLECMD { BATTLECMD_ATTACK, BATTLECMD_SKILL, BATTLECMD_QUICK, BATTLECMD_ITEM };
extern const char BattleCommandName[4][32];

// Where an action lands.
enum TARGETSLOT { TARGETSLOT_FRIEND, TARGETSLOT_ENEMY, TARGETSLOT_TIME, TARGETSLOT_LAND };

// The prediction of the current action: what the player sees before
// confirming, and what the application rolls against.
struct BattlePredict {
  BattleChara* actor = nullptr;
  BattleChara* target = nullptr;  // null for actions on the time line or the land
  int hit = 0;                    // percent
  int critical = 0;               // percent, rolled after a hit
  int amount = 0;                 // HP change before the roll: > 0 damage, < 0 healing
  int element = 0;
};

// The 12 window places of the battle screen.
extern WindowPos BattleWindowPos[12];
// The sound of the current action: reloaded for every action.
extern BufferGrope g_BattleActionSE;
// Set when the initiator acted in a gauge check, so that the other unit acts
// no earlier than the check after; it outlives a battle.
extern int g_bInitiatorJustActed;

// The battle's structured record: one line per gauge step that changes
// something, per action and random draw, per result and write-back. Nothing is
// recorded while the sink is null (the game); tests set it.
using BattleLogFn = void (*)(const char* line);
extern BattleLogFn g_BattleLog;

// Tests: the values that outlive a battle back at their program-start state
// (the initiator flag and the presentation's frame counters).
void ResetBattleGlobals();
// Start-up: the battle's maker for g_SceneCreate.
SceneBase* CreateBattleScene();

class BattleScene : public SceneBase {
 public:
  BattleScene();
  ~BattleScene() override;
  void Enter() override;
  void StateFadeIn() override;
  void StateLeave() override;
  // The set-up on entry without music, sheets and background: the land, the
  // command menu, both units copied from the hand-over with their places,
  // gauges and land modifiers, the time limit and the first plan.
  void SetupBattle(BattleHandover* stage);

  // --- the gauge and the time line ---
  // One gauge tick: 0 nobody acts, 1 the friend-side unit, 2 the enemy-side
  // unit, 3 time is up.
  int AdvanceGauge();
  int CheckReady();
  // Re-plans both units' future actions from the current gauges; with
  // bDropCurrent the current tick's done entry goes first.
  void PlanTimeline(int bDropCurrent);
  void PruneTimeline(BattleChara& unit, int bDropCurrent);
  // Moves the time by nShift of the unit's actions from the current one.
  void TimeShift(int nShift, BattleChara& unit);
  void TurnStart(BattleChara& unit);

  // --- actions ---
  void Predict();
  // Applies the current action (rolls, damage, healing, changes, costs).
  void ExecuteAction();
  // The enemy's choice of action by its patterns: sets m_nActionKind,
  // m_nSkill and m_nItem.
  void AIChooseBattleAction(BattleChara& actor, BattleChara& opponent);
  // True when the unit can use the skill now: a skill of the table other than
  // none, usable as quick when asked, and SP enough.
  static bool CanUseSkill(const BattleChara& unit, int skillId, int asQuick);
  // What an action hits (TARGETSLOT).
  int GetTargetSlot(const BattleChara& actor, int kind, int id) const;

  // --- the end ---
  void Regenerate(BattleChara& unit);
  void BattleResult();

  // --- presentation ---
  void DrawBattle();
  void DrawTimeline(int x, int y);
  void DrawLandInfo();
  void DrawCommandMenu();
  void DrawPredict();
  void DrawMessage();
  void DrawResultMessage();
  void AimCursor(const BattleChara& actor, int kind, int id);
  void SetupEffect(const BattleChara& actor, int kind, int id);
  void PrepareEffectImage(SD* work, int colorCode);
  int StepEffect();
  int StepPopups();
  void PlayActionSound();
  void LoadBattleBack(int land);
  // The critical-hit sound (system sound 9).
  void PlayCriticalSound();
  // A system sound of the menus (SystemSE); one not loaded plays nothing.
  void PlayMenuSE(int se);
  void DrawHandCursor();
  void DrawTargetCursor();
  void DrawNameBox();
  void DrawSkillList();
  void DrawItemListWindow();
  // The working palette back to the master; its band entries onto an 8-bit
  // display.
  void ResetWorkingPalette();
  void ShowBandEntries();

  BattleChara m_Friend;
  BattleChara m_Enemy;
  BattleChara* m_lpInitiator = nullptr;
  BattleChara* m_lpOther = nullptr;
  BattleChara* m_lpActor = nullptr;
  BattleChara* m_lpTarget = nullptr;
  int m_nCmdCount = 0;
  int m_nCmd[4] = {};
  int m_nListTop = 0;
  int m_nListRows = 0;
  int m_nTick = 0;
  int m_nTimeLimit = 0;
  int m_bActorIsFriend = 0;
  int m_nLand = 0;
  int m_nActionKind = BATTLECMD_ATTACK;
  int m_bQuick = 0;
  int m_nSkill = 0;
  int m_nItem = 0;
  BattlePredict m_Predict;
  // Ticks of a plan kept entry by entry; the plan's later actions are kept as
  // a rule (TimelineTail). Tests lower it to reach the tail in short battles.
  int m_nPlanTicks = 2048;
  Vector<std::string> m_Messages;
  int m_nMessage = 0;
  Vector<std::string> m_Results;
  int m_nResult = 0;

  // The effect of the current action.
  AnimSeq m_EffectAnim;
  int m_nEffectFrame = 0;
  int m_nEffectX = 0, m_nEffectY = 0;
  int m_nEffectSrcX = 0, m_nEffectSrcY = 0;
  int m_nEffectW = 128, m_nEffectH = 96;
  int m_nEffectSD = 17;
  int m_bEffectRecolour = 0;

 private:
  static const Handler kStates[BATTLESTATE_COUNT];

  using PredictFn = void (BattleScene::*)(BattleChara& actor, const SkillData& skill, BattleChara* target);
  using ApplyFn = int (BattleScene::*)(BattleChara& actor, const SkillData& skill, BattleChara* target);

  void SetState(int state);
  void StateGauge();
  void StateCommand();
  void StateAttack();
  void StateSkill();
  void StateItem();
  void StateEnemy();
  void StateEffect();
  void StatePopup();
  void StateMessage();
  void StateDeath();
  void StateNext();
  void StateResult();
  // The confirmation of a chosen skill or item (step 2 of states 4 to 6).
  void ConfirmStep();
  void BeginEffect();
  // Cancel in the attack, skill and item states: back to the command menu.
  bool CancelledToCommand();
  // The skill and item lists' cursor, `count` rows in the window at `at`.
  void MoveActionList(const WindowPos& at, int count);
  // The lists' ending on a usable choice (m_nSkill or m_nItem set to `id`):
  // the prediction, the target cursor and the confirmation step.
  void OpenConfirm(int id);

  BattleChara& ActorSide() { return m_bActorIsFriend ? m_Friend : m_Enemy; }
  BattleChara& OpponentSide() { return m_bActorIsFriend ? m_Enemy : m_Friend; }
  BattleChara* UnitOfSlot(int slot);

  void PredictAttack(BattleChara& actor, BattleChara& opponent);
  void PredictSkill(BattleChara& actor);
  void PredictItem(BattleChara& actor);
  void PredictPhysical(BattleChara& actor, const SkillData& skill, BattleChara* target);
  void PredictMagical(BattleChara& actor, const SkillData& skill, BattleChara* target);
  void PredictMagicHeal(BattleChara& actor, const SkillData& skill, BattleChara* target);
  void PredictFixedHeal(BattleChara& actor, const SkillData& skill, BattleChara* target);
  void PredictNoAmount(BattleChara& actor, const SkillData& skill, BattleChara* target);
  void PredictHealOrHarm(BattleChara& target, int amount);

  int ApplyAttack(BattleChara& actor, BattleChara& opponent);
  int ApplySkill(BattleChara& actor);
  int ApplyItem(BattleChara& actor);
  int ApplyDamage(BattleChara& actor, const SkillData& skill, BattleChara* target);
  int ApplyHeal(BattleChara& actor, const SkillData& skill, BattleChara* target);
  int ApplyGuard(BattleChara& actor, const SkillData& skill, BattleChara* target);
  int ApplyTimeShift(BattleChara& actor, const SkillData& skill, BattleChara* target);
  int ApplyLandChange(BattleChara& actor, const SkillData& skill, BattleChara* target);
  // The effect's strip into the work surface, ready for the palette steps.
  void ComposeEffectStrip(SD* work);
  // The rolls, each one draw, recorded.
  bool RollHit();
  bool RollCritical();
  void Miss(BattleChara& target);
  int DealDamage(BattleChara& target, int v);
  void Heal(BattleChara& target, int v);
  void HarmNonLethal(BattleChara& target, int amount);
  void HealOrHarm(BattleChara& target, int amount);
  void ChangeParam(BattleChara& unit, int stat, int v, int cap);
  void ApplySkillStatChanges(BattleChara& target, const SkillData& skill);

  bool AIPickAction(BattleChara& actor, BattleChara& opponent, int quick);
  bool AICheckCond(const Vector<EnemyActionCond>& conds);

  void LogUnits(const char* what);

  PredictFn m_PredictFn[SKILLEFFECT_COUNT];
  ApplyFn m_ApplyFn[SKILLEFFECT_COUNT];
  BattleHandover* m_lpStage = nullptr;
  int m_nCounter = 0;      // frames of the gauge, message and effect states
  int m_bSoundPlayed = 0;  // the action sound of the effect state
};
