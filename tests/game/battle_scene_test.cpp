// Whole battles driven frame by frame from the hand-over to the write-back:
// a stand-in stage hands the units over, a scripted player presses the
// commands, and the battle's record, sounds, music and results are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/enemy_data.h"
#include "data/game_progress.h"
#include "data/system_data.h"
#include "game/battle/battle_handover.h"
#include "game/battle/battle_scene.h"
#include "game/cursor_stack.h"
#include "media/draw/palette.h"
#include "media/draw/surface.h"
#include "platform/core/file.h"
#include "platform/core/path.h"
#include "platform/core/random.h"
#include "platform/window/msgbox.h"
#include "tests/support/fixture_game.h"
#include "tests/support/scene_env.h"
#include "tools/samplegame/sample_art.h"

namespace {

std::vector<std::string>* g_lines = nullptr;

// Seed 12345: the player opens with the quick strike, is refused a second
// quick command and attacks (a critical); the enemy strikes quick and then
// attacks each turn; the time runs out at tick 27, and the friend's EX gives
// a level.
const char* const kSeededLog = R"(enter land 1 limit 27 initiator F
units F hp 40/40 sp 12/12 death 0 | E hp 45/45 sp 10/10 death 0
gauge 1 F609 E90 -> 0
gauge 2 F718 E180 -> 0
gauge 3 F827 E270 -> 0
gauge 4 F936 E360 -> 0
gauge 5 F45 E450 -> 1
se 1
se 1
se 1
act F kind 2 skill 3 item 0 tick 5 hit 120 critical 0 amount 7
action sound ""
roll hit 120 -> 1
roll critical 0 -> 0
variance 7 -> 7
applied 1
after F hp 40/40 sp 10/12 death 0 | E hp 38/45 sp 10/10 death 0
se 1
se 3
se 1
se 1
act F kind 0 skill 0 item 0 tick 5 hit 120 critical 34 amount 6
se 8
roll hit 120 -> 1
roll critical 34 -> 1
se 9
variance 12 -> 12
applied 1
after F hp 40/40 sp 10/12 death 0 | E hp 26/45 sp 10/10 death 0
gauge 6 F154 E540 -> 0
gauge 7 F263 E630 -> 0
gauge 8 F372 E720 -> 0
gauge 9 F481 E810 -> 0
gauge 10 F590 E900 -> 0
gauge 11 F699 E990 -> 0
gauge 12 F808 E80 -> 2
ai quick pick 0 of 1 -> kind 2 skill 3
act E kind 2 skill 3 item 0 tick 12 hit 100 critical 0 amount 4
action sound ""
roll hit 100 -> 1
roll critical 0 -> 0
variance 4 -> 4
applied 1
after F hp 36/40 sp 10/12 death 0 | E hp 26/45 sp 8/10 death 0
ai normal pick 0 of 1 -> kind 0 skill 1
act E kind 0 skill 1 item 0 tick 12 hit 90 critical 0 amount 3
se 8
roll hit 90 -> 1
roll critical 0 -> 0
variance 3 -> 3
applied 1
after F hp 33/40 sp 10/12 death 0 | E hp 26/45 sp 8/10 death 0
gauge 13 F917 E170 -> 0
gauge 14 F26 E260 -> 1
se 1
se 1
act F kind 0 skill 0 item 0 tick 14 hit 120 critical 34 amount 6
se 8
roll hit 120 -> 1
roll critical 34 -> 0
variance 6 -> 5
applied 1
after F hp 33/40 sp 10/12 death 0 | E hp 21/45 sp 8/10 death 0
gauge 15 F135 E350 -> 0
gauge 16 F244 E440 -> 0
gauge 17 F353 E530 -> 0
gauge 18 F462 E620 -> 0
gauge 19 F571 E710 -> 0
gauge 20 F680 E800 -> 0
gauge 21 F789 E890 -> 0
gauge 22 F898 E980 -> 0
gauge 23 F7 E1070 -> 1
se 1
se 1
act F kind 0 skill 0 item 0 tick 23 hit 120 critical 34 amount 6
se 8
roll hit 120 -> 1
roll critical 34 -> 0
variance 6 -> 5
applied 1
after F hp 33/40 sp 10/12 death 0 | E hp 16/45 sp 8/10 death 0
gauge 24 F116 E160 -> 2
ai quick pick 0 of 1 -> kind 2 skill 3
act E kind 2 skill 3 item 0 tick 24 hit 100 critical 0 amount 4
action sound ""
roll hit 100 -> 1
roll critical 0 -> 0
variance 4 -> 4
applied 1
after F hp 29/40 sp 10/12 death 0 | E hp 16/45 sp 6/10 death 0
ai normal pick 0 of 1 -> kind 0 skill 1
act E kind 0 skill 1 item 0 tick 24 hit 90 critical 0 amount 3
se 8
roll hit 90 -> 1
roll critical 0 -> 0
variance 3 -> 3
applied 1
after F hp 26/40 sp 10/12 death 0 | E hp 16/45 sp 6/10 death 0
gauge 25 F225 E250 -> 0
gauge 26 F334 E340 -> 0
gauge 27 F334 E340 -> 3
regenerated F hp 26/40 sp 10/12 death 0 | E hp 16/45 sp 6/10 death 0
result EXを22かくとく！
result アレンのLVが1あがった！\nHP   + 3  SP   + 3\nこうげき + 3  まもり  + 3\nまりょく + 3  ていこう + 3\nわざ   + 3  はんのう + 3\nはやさ  + 3\n
se 1
se 1
writeback F hp 29 sp 13 dead 0 class 1
writeback E hp 16 sp 6 dead 0
)";

// The kept stage: it hands over the two units and counts its resumes.
class HandoverStage final : public SceneBase, public BattleHandover {
 public:
  // Starts in state 0, so the first frame after the battle hands control back runs StateResume.
  HandoverStage() : SceneBase(11, kStates) { m_nState = 0; }
  void StateResume() { ++resumes; }
  FriendData* BattleFriend() override { return friendUnit; }
  EnemyData* BattleEnemy() override { return enemyUnit; }
  int BattleLand() const override { return land; }
  int PlayerPhase() const override { return playerPhase; }
  int Replay() const override { return 0; }
  // Only the pointer is noted. The unit stays where it is, in g_Party or the fixture, so a test
  // can still read it after its removal.
  void RemoveUnit(CharaData* unit) override { removed.push_back(unit); }

  static const Handler kStates[2];
  FriendData* friendUnit = nullptr;
  EnemyData* enemyUnit = nullptr;
  int land = 1;
  int playerPhase = 1;
  int resumes = 0;
  std::vector<CharaData*> removed;
};
const SceneBase::Handler HandoverStage::kStates[2] = {SceneBase::State(&HandoverStage::StateResume),
                                                      &SceneBase::StateLeave};

// The ASSERTs leave this helper only. A test that calls it carries on after a failure here, though
// it is marked as failed.
void RemoveDataFile(const char* dataPath) {
  std::string host;
  ASSERT_EQ(ResolveDataPath(dataPath, host), PathStatus::Ok) << dataPath;
  ASSERT_TRUE(HostRemoveFile(host)) << dataPath;
}

// Base and current value are set alike, so a unit starts unhurt: a list beginning 40, 12 gives the
// log's "hp 40/40 sp 12/12". The list needs STAT_COUNT values in STAT_ order, since the index is
// not checked.
void SetUnit(CharaData& unit, std::vector<int> stats) {
  for (int i = 0; i < STAT_COUNT; ++i) unit.m_Param[i].m_nBase = unit.m_Param[i].m_nNow = stats[i];
}

class BattleSceneTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // A skip or fatal failure inside the base SetUp returns from that function alone, so it has to
    // be tested for here before anything is built on it.
    if (IsSkipped() || HasFatalFailure()) return;
    // The battle's sheets (and the stage's character sheet and cursors).
    ASSERT_TRUE(WriteSamplePictures());
    static const int rows[] = {6, 7};
    ASSERT_TRUE(DDCreateSurfaceTable(g_SD, rows, 2));
    g_SceneCreate[SCENE_BATTLE] = CreateBattleScene;
    g_lines = &lines;
    // The lambda captures nothing, so it can serve as a plain function pointer; that is why it
    // reaches the fixture's lines through g_lines.
    g_BattleLog = [](const char* line) { g_lines->push_back(line); };
    Prepare();
  }
  void TearDown() override {
    // The hook goes before the pointer it uses, so that nothing logged during the teardown can
    // reach a null g_lines.
    g_BattleLog = nullptr;
    g_lines = nullptr;
    SceneTest::TearDown();
  }

  // A fresh game, the two units, and the stage kept for the battle that is
  // current now.
  void Prepare() {
    // The old scenes go first, since they hold pointers to the units that are about to be rebuilt.
    // This matters when a test calls Prepare() a second time.
    g_SceneManager.DeleteAll();
    lines.clear();
    StartFixtureGame();
    // Exactly three skills remain, so the quick strike pushed below gets index 3. The hero's
    // LearnedSkill(3) and the enemy's strike.m_nSkill = 3 both count on that.
    g_SkillTable.resize(3);
    // A quick strike for the friend and for the enemy's quick pattern.
    SkillData quick;
    quick.m_strName = "はやわざ";
    quick.m_nEffectType = SKILLEFFECT_WEAPON;
    quick.m_nTarget = SKILLTARGET_OPPONENT;
    quick.m_nCost = 2;
    quick.m_nPower = 1;
    quick.m_bQuick = 1;
    quick.m_nIndex = g_SkillTable.count();  // a record of the table, so that lists and boxes show it
    g_SkillTable.push_back(quick);
    g_SkillTable[2].m_nTarget = SKILLTARGET_OPPONENT;
    FriendData& hero = g_Party[0];
    hero.m_Skills = {LearnedSkill(1), LearnedSkill(3)};
    g_ItemTable[2].m_nCritical = 30;
    ASSERT_TRUE(hero.Equip(0, ItemStack(2, 1)));
    SetUnit(hero, {40, 12, 12, 8, 6, 6, 10, 8, 12});
    hero.m_nExp = 80;
    foe = FixtureEnemies()[1];
    foe.Setup();
    // This comes after Setup(), so the figures listed here are the ones that stand.
    SetUnit(foe, {45, 10, 11, 6, 4, 4, 8, 6, 10});
    g_SystemData.m_nExpBase = 20;
    g_SystemData.m_dExpPerLevel = 2.5;
    g_SystemData.m_dExpKillFactor = 1.5;
    EnemyAction strike;
    strike.m_nKind = ENEMYACTKIND_QUICK;
    strike.m_nSkill = 3;
    strike.m_nPriority = 1;
    strike.m_nWeight = 1;
    EnemyAction attack;
    attack.m_nKind = ENEMYACTKIND_ATTACK;
    attack.m_nPriority = 1;
    attack.m_nWeight = 1;
    // There is one candidate of each kind, hence "pick 0 of 1" in the log. The strike costs 2 sp,
    // which takes the enemy from 10 to 8 at tick 12 and to 6 at tick 24.
    foe.m_Actions = {strike, attack};

    // The scene manager receives the stage below, and the fixture keeps a plain pointer that it
    // does not delete. The pointer is replaced on each Prepare().
    stage = new HandoverStage;
    stage->friendUnit = &hero;
    stage->enemyUnit = &foe;
    g_SceneManager.m_lpStage = stage;
    // These fields put the manager in the position it has just after a stage has opened a battle,
    // without running a stage first.
    g_SceneManager.m_bKeepScenes = 1;
    g_SceneManager.m_nPrev = SCENE_STAGE;
    g_SceneManager.m_nCurrent = SCENE_BATTLE;
    // Battle globals, fades and cursor levels outlive a scene. Left over from an earlier battle,
    // they could make a second run with the same seed differ from the first.
    ResetBattleGlobals();
    DDResetFades();
    g_CursorStack.Clear();
  }

  // Null until a frame has created the battle, and null again once the stage is back, so callers
  // either test it or run a frame first.
  BattleScene* Battle() { return static_cast<BattleScene*>(g_SceneManager.m_lpBattle); }

  // Plays the battle to its return to the stage. In the command menu the
  // player decides on the next code of `commands` (attack once they run out),
  // in lists on the first usable entry, and confirms everything else.
  // False when the battle has not ended within the frame cap.
  bool Play(std::vector<int> commands) {
    size_t next = 0;
    for (int frame = 0; frame < 20000; ++frame) {
      if (g_SceneManager.m_nCurrent == SCENE_STAGE && g_SceneManager.m_nPrev == SCENE_BATTLE) return true;
      BattleScene* b = Battle();
      WORD dir = 0, buttons = 0;
      if (b && b->m_nState == BATTLE_COMMAND) {
        // The wanted command has to be in the current menu. If it is not, the search below ends at
        // m_nCmdCount, which is no row of the menu.
        const int want = next < commands.size() ? commands[next] : BATTLECMD_ATTACK;
        int row = 0;
        while (row < b->m_nCmdCount && b->m_nCmd[row] != want) ++row;
        if (g_CursorStack.Current()->row < row) {
          dir = DIR_DOWN;
        } else if (g_CursorStack.Current()->row > row) {
          dir = DIR_UP;
        } else {
          buttons = BUTTON_DECIDE;
          // An entry is used up by the press, whether or not the battle accepts the command. A
          // refused command therefore needs its own entry in the list.
          ++next;
        }
      } else if (b && (b->m_nState >= BATTLE_SKILL && b->m_nState <= BATTLE_ITEM) && b->m_nStep == 0) {
        // the list opens this frame
      } else if (b && (b->m_nState == BATTLE_SKILL || b->m_nState == BATTLE_QUICK) && b->m_nStep == 1) {
        const BattleChara& actor = *b->m_lpActor;
        // The scene's own CanUseSkill picks the row. With the hero's skills {1, 3} and the quick
        // list open, row 0 is passed over and the cursor moves down to row 1, the quick strike.
        int row = 0;
        while (row < actor.m_Skills.count() &&
               !BattleScene::CanUseSkill(actor, actor.m_Skills[row].m_nSkill, b->m_bQuick))
          ++row;
        if (g_CursorStack.Current()->row < row)
          dir = DIR_DOWN;
        else
          buttons = BUTTON_DECIDE;
      } else if (b && (b->m_nState == BATTLE_ATTACK || b->m_nState == BATTLE_SKILL || b->m_nState == BATTLE_QUICK ||
                       b->m_nState == BATTLE_ITEM || b->m_nState == BATTLE_RESULT)) {
        // The item list is not searched: decide takes the entry under the cursor. The same press
        // confirms an attack and pages through the result messages.
        buttons = BUTTON_DECIDE;
      }
      Frame(dir, buttons);
    }
    return false;
  }

  // Every line gets a newline, the last one too, which is why the expected text ends with one.
  // Breaks inside a result message appear as a backslash and an n, as the raw string has them.
  std::string Log() const {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
  }

  HandoverStage* stage = nullptr;
  // The stage holds this object's address, so the battle's write-back lands here and can be
  // checked after the battle is gone.
  EnemyData foe;
  std::vector<std::string> lines;
};

TEST_F(BattleSceneTest, ASeededBattleGivesItsRecordFromHandOverToWriteBack) {
  GameSRand(12345);
  // The second quick command is the refused one: it leaves the "se 1", "se 3" pair after the first
  // strike. The third entry then attacks in the same turn, still at tick 5.
  ASSERT_TRUE(Play({BATTLECMD_QUICK, BATTLECMD_QUICK, BATTLECMD_ATTACK}));
  const std::string first = Log();
  // The gauges show the turn rule. F gains 109 a tick and E 90, and a gauge that reaches 1000
  // gives a turn and drops by 1000: 936 + 109 = 1045 leaves 45. At tick 23 both are full, F with
  // 1007 and E with 1070; F acts, and E keeps its 1070 until tick 24, where 1160 leaves 160.
  EXPECT_EQ(first, kSeededLog);
  // Eight actions draw three times each, for hit, critical and variance, and the enemy's four
  // picks draw once each: 24 + 4 = 28. A critical chance of 0 or a single candidate still costs
  // its draw, so skipping one would shift everything after it.
  EXPECT_EQ(GameRandDrawCount(), 28);
  const std::vector<std::string> sounds = TakeSounds();
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "CRITICAL"), 1);
  EXPECT_EQ(TakeMusic(), (std::vector<std::pair<int, int>>{{1, 3}})) << "the battle channel, the battle track";
  // Play() returns as soon as the stage is current, before the stage has run. This one frame lets
  // it resume, so the count below is exactly 1.
  Frame();
  EXPECT_EQ(stage->resumes, 1);
  EXPECT_EQ(g_SceneManager.m_lpBattle, nullptr) << "not kept once the stage is back";
  EXPECT_EQ(g_SceneManager.m_bKeepScenes, 0);
  EXPECT_FALSE(TakeClose());
  const FriendData& hero = g_Party[0];
  EXPECT_EQ(hero.m_nLevel, 2);
  // The hero ends the fight with 26 hp. The 22 EX on top of the 80 set in Prepare() raises the
  // level, and its + 3 also goes to the current value, giving 29.
  EXPECT_EQ(hero.m_Param[STAT_HP].m_nNow, 29);
  EXPECT_EQ(foe.m_Param[STAT_HP].m_nNow, 16);
  EXPECT_TRUE(stage->removed.empty());

  // This clears the recorded lines and restores both units, which the first battle has changed.
  // The first log is already copied out.
  Prepare();
  GameSRand(12345);
  ASSERT_TRUE(Play({BATTLECMD_QUICK, BATTLECMD_QUICK, BATTLECMD_ATTACK}));
  EXPECT_EQ(Log(), first) << "the same seed plays the same battle";
}

TEST_F(BattleSceneTest, AFriendWhoFallsJoinsTheFallenListAndFreesItsSlot) {
  stage->playerPhase = 0;  // the enemy starts
  g_Party[0].m_Param[STAT_HP].m_nNow = 3;
  // With no action of its own listed, the enemy still has to attack, or the friend would not fall.
  foe.m_Actions.clear();
  GameSRand(7);
  ASSERT_TRUE(Play({}));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "result アレンはしんだ…"), lines.end());
  for (const std::string& l : lines) EXPECT_EQ(l.find("EXを"), std::string::npos) << "no EX for the fallen";
  ASSERT_EQ(stage->removed.size(), 1u);
  EXPECT_EQ(stage->removed[0], &g_Party[0]);
  EXPECT_EQ(g_Party[0].m_nClass, 0);
  // Class 0 marks a free party slot. The entry itself stays in place, so the pointer compared
  // above and the dead flag below can still be read.
  EXPECT_EQ(g_Party[0].m_bDead, 1);
  ASSERT_EQ(g_GameProgress.m_FallenList.count(), 1);
  EXPECT_EQ(g_GameProgress.m_FallenList[0].m_strName, "アレン");
  // Prepare() equips a new stack instead of taking one from the inventory, so the returned sword
  // adds one to what the new game holds. A second return would show as 3.
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 2) << "the sword is back in the inventory, once";
  EXPECT_FALSE(TakeClose());
}

TEST_F(BattleSceneTest, ThePlayerHealsWithAnItemAndDefeatsTheEnemy) {
  g_ItemTable[1].m_nValue[STAT_HP] = 30;
  g_ItemTable[1].m_nHit = 100;
  g_GameProgress.AddItem(1, 3);
  g_Party[0].m_Param[STAT_HP].m_nNow = 10;
  // With 12 hp in place of 45 a few ordinary hits are enough. In the seeded battle such a hit does
  // 5 or 6, and the enemy still has 16 left when the time runs out.
  SetUnit(foe, {12, 10, 11, 6, 4, 4, 8, 6, 10});
  GameSRand(99);
  ASSERT_TRUE(Play({BATTLECMD_ITEM}));
  // rfind with position 0 matches at the start of the line only, so this counts actions by the
  // friend with item 1 and ignores the tick and the amounts that follow.
  const int heals = static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("act F kind 3 skill 0 item 1", 0) == 0; }));
  EXPECT_EQ(heals, 1);
  EXPECT_EQ(g_GameProgress.GetItemCount(1), 2) << "one used up";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "result スライムをたおした！"), lines.end());
  ASSERT_EQ(stage->removed.size(), 1u);
  EXPECT_EQ(stage->removed[0], &foe);
  EXPECT_EQ(foe.m_bDead, 1);
  EXPECT_EQ(g_Party[0].m_bDead, 0);
  EXPECT_FALSE(TakeClose());
}

TEST_F(BattleSceneTest, AMissingSheetShowsItsBoxesAndClosesButTheBattleRunsOn) {
  RemoveDataFile("bmp\\Number.bmp");
  // Empties the record, so that the count below covers this battle alone.
  MessageBoxTakeRecord();
  // Several frames are run to show that the failure is reported once, not again on each frame.
  for (int i = 0; i < 5; ++i) Frame();
  const std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "bmp\\Number.bmp の読み込みに失敗！");
  EXPECT_EQ(boxes[1].text, "ビットマップの読み込みに失敗！");
  EXPECT_TRUE(TakeClose());
  ASSERT_NE(Battle(), nullptr);
  EXPECT_EQ(Battle()->m_nState, BATTLE_FADEIN);
}

TEST_F(BattleSceneTest, TheBackgroundFallsBackToTheDefaultPictureThenToTheBox) {
  g_LandTable[1].m_strBack = "bmp\\back\\無い.bmp";
  MessageBoxTakeRecord();
  // The first frame builds the battle and loads its background, so the land's picture name had to
  // be changed before it.
  Frame();
  EXPECT_TRUE(MessageBoxTakeRecord().empty());
  EXPECT_TRUE(DDHasSurface(&g_SD[21]));
  EXPECT_FALSE(TakeClose());

  // A name too long for the row is no picture either.
  g_LandTable[1].m_strBack = std::string(300, 'a') + ".bmp";
  Battle()->LoadBattleBack(1);
  EXPECT_TRUE(DDHasSurface(&g_SD[21]));
  // A loaded surface alone could be the one from before; the file name shows that the default was
  // chosen again.
  EXPECT_STREQ(g_SurfaceDef[21].szFile, "bmp\\back\\デフォルト.bmp");

  RemoveDataFile("bmp\\back\\デフォルト.bmp");
  Battle()->LoadBattleBack(1);
  // The record was last emptied after the first frame, so the single box also shows that the
  // fallback for the long name was silent.
  const std::vector<RecordedBox> boxes = MessageBoxTakeRecord();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "背景ビットマップの読み込みに失敗！");
  EXPECT_TRUE(TakeClose());
}

TEST_F(BattleSceneTest, ALandSkillChangesTheFieldTheModifiersAndTheTime) {
  g_LandTable[2].m_nEffect = LANDEFFECT_BATTLETIME;
  g_LandTable[2].m_nEffectValue = 50;
  g_LandTable[2].m_nValue[STAT_ATTACK] = 5;
  SkillData forest;
  forest.m_strName = "もりのうた";
  forest.m_nEffectType = SKILLEFFECT_LAND;
  forest.m_nTarget = SKILLTARGET_LAND;
  // The power is the land's number plus one: 3 leads to land 2, 2 to land 1, and 99 to land 98,
  // which is not in the table.
  forest.m_nPower = 3;  // land 2
  forest.m_nHit = 100;
  forest.m_nIndex = g_SkillTable.count();
  g_SkillTable.push_back(forest);
  g_Party[0].m_Skills = {LearnedSkill(g_SkillTable.count() - 1)};
  GameSRand(3);
  // The battle has to reach the friend's command menu before an action can be set and executed by
  // hand. The cap keeps a battle that never gets there from hanging the test.
  for (int i = 0; i < 2000 && !(Battle() && Battle()->m_nState == BATTLE_COMMAND); ++i) Frame();
  BattleScene* b = Battle();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->m_nState, BATTLE_COMMAND);
  // Taken while land 1 applies, so the later checks measure only what the land adds, whatever the
  // unit's own attack is.
  const int attack = b->m_Friend.Now(STAT_ATTACK);
  b->m_nActionKind = BATTLECMD_SKILL;
  b->m_nSkill = g_SkillTable.count() - 1;
  EXPECT_EQ(b->GetTargetSlot(b->m_Friend, BATTLECMD_SKILL, b->m_nSkill), TARGETSLOT_LAND);
  // The queued 0 answers the skill's hit roll. GameRandQueueEnd() after the action then confirms
  // that the action drew exactly what was queued.
  GameRandQueue({0});
  b->ExecuteAction();
  EXPECT_TRUE(GameRandQueueEnd());
  EXPECT_EQ(b->m_nLand, 2);
  // Half of 27 is 13.5, which rounds up to 14.
  EXPECT_EQ(b->m_nTimeLimit, 14);  // 27 at 50 %
  EXPECT_EQ(b->m_Friend.Now(STAT_ATTACK), attack + 5);
  EXPECT_TRUE(DDHasSurface(&g_SD[21]));
  // Back to a land without a time effect: the system's time again.
  b->m_nSkill = g_SkillTable.count() - 1;
  g_SkillTable.back().m_nPower = 2;
  GameRandQueue({0});
  b->ExecuteAction();
  EXPECT_TRUE(GameRandQueueEnd());
  EXPECT_EQ(b->m_nLand, 1);
  // The limit is worked out from the system's time on each change of land, not from the shortened
  // 14. The attack bonus is likewise taken back, not kept or stacked.
  EXPECT_EQ(b->m_nTimeLimit, 27);
  EXPECT_EQ(b->m_Friend.Now(STAT_ATTACK), attack);
  // A land the table does not have: the roll is made, nothing changes.
  g_SkillTable.back().m_nPower = 99;
  GameRandQueue({0});
  b->ExecuteAction();
  EXPECT_TRUE(GameRandQueueEnd());
  // The refused change leaves the land reached by the previous action in force.
  EXPECT_EQ(b->m_nLand, 1);
  EXPECT_FALSE(TakeClose());
}

}  // namespace
