// The camp's unit screens: equipment, hiring, reviving and dismissal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_progress.h"
#include "data/system_data.h"
#include "game/camp/camp_scene.h"
#include "game/cursor_stack.h"
#include "game/party_grid.h"
#include "tests/support/camp_env.h"

namespace {

using Sounds = std::vector<std::string>;

constexpr int kSword = 2, kShield = 3;

class CampUnitsTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_SystemData.m_nHireBase = 100;
    g_SystemData.m_nHirePerLevel = 20;
    g_SystemData.m_nReviveBase = 50;
    g_SystemData.m_nRevivePerLevel = 10;
    g_SystemData.m_nReleaseBase = 30;
    g_SystemData.m_nReleasePerLevel = 5;
  }
  static FriendData Unit(int id, int level, int stays) {
    FriendData u = g_FriendTable.at(id);
    u.Setup();
    u.m_nLevel = level;
    u.m_bStayForHire = stays;
    return u;
  }
  static int Stack(int item) { return g_GameProgress.GetItemCount(item); }
  // The hire or revive screen: the list entry at `row`, then the choice menu
  // row `choice`.
  void ListChoice(int row, int choice) {
    g_CursorStack.Current()->row = row;
    Press(BUTTON_DECIDE);
    g_CursorStack.Current()->row = choice;
    Press(BUTTON_DECIDE);
  }
};

}  // namespace

// The slot menu, then a candidate of the slot's kind, or the empty line that
// takes the equipment off.
TEST_F(CampUnitsTest, EquipsFromTheInventoryAndTakesOff) {
  EnterCamp();
  Choose(CAMPCMD_EQUIP);
  PickCell(5);  // a free slot
  EXPECT_EQ(Camp().m_nStep, 1);
  PickCell(0);
  Press(BUTTON_DECIDE);                      // the weapon slot
  ASSERT_EQ(Camp().m_EquipList.count(), 2);  // the swords and the empty line
  Press(BUTTON_DECIDE);
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, kSword);
  EXPECT_EQ(Stack(kSword), 1);
  EXPECT_EQ(Camp().m_nStep, 2);
  Press(BUTTON_DECIDE);
  Frame(DIR_DOWN);
  Press(BUTTON_DECIDE);  // "そうびをはずす"
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, 0);
  EXPECT_EQ(Stack(kSword), 2);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "ERROR", "DECIDE", "DECIDE", "EQUIP", "DECIDE", "CURSOR", "EQUIP"}));
  Press(BUTTON_CANCEL);
  Press(BUTTON_CANCEL);
  EXPECT_EQ(State(SCENE_CAMP), CAMP_MENU);
  EXPECT_EQ(g_CursorStack.levels.count(), 1);
}

// Button 3 on the slot menu takes the item off; a full stack refuses both
// ways and changes nothing.
TEST_F(CampUnitsTest, FullStackRefusesTakingOff) {
  g_Party[0].Equip(0, g_GameProgress.m_Items[g_GameProgress.FindItemOfKind(ITEMKIND_WEAPON)]);
  g_GameProgress.AddItem(kSword, 99);
  ASSERT_EQ(Stack(kSword), 99);
  EnterCamp();
  Choose(CAMPCMD_EQUIP);
  PickCell(0);
  Frame(0, BUTTON_3);
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, kSword);
  Press(BUTTON_DECIDE);
  Frame(DIR_DOWN);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, kSword);
  EXPECT_EQ(Camp().m_nStep, 3);
  g_GameProgress.AddItem(kSword, -1);
  Press(BUTTON_CANCEL);
  Frame(0, BUTTON_3);
  EXPECT_EQ(g_Party[0].m_Equip[0].m_nItem, 0);
  EXPECT_EQ(Stack(kSword), 99);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "DECIDE", "ERROR", "DECIDE", "CURSOR", "ERROR", "CANCEL", "DECIDE"}));
}

// Base 100 and 20 a level: level 3 costs 160. A candidate who stays for hire
// is set up afresh in its place; another leaves the list. Hiring the last
// leaves an empty list on which decide is refused.
TEST_F(CampUnitsTest, HiresAtThePriceTakenBeforeTheListChanges) {
  g_GameProgress.m_HireList = {Unit(2, 3, 1), Unit(1, 1, 0)};
  g_GameProgress.m_nMoney = 300;
  EnterCamp();
  Choose(CAMPCMD_HIRE);
  ListChoice(0, 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 140);
  EXPECT_EQ(CountFriends(g_Party), 2);
  EXPECT_EQ(g_Party[1].m_nLevel, 3);
  ASSERT_EQ(g_GameProgress.m_HireList.count(), 2);
  EXPECT_EQ(g_GameProgress.m_HireList[0].m_nLevel, 1);  // Friend 2 set up again
  ListChoice(1, 1);                                     // 120
  EXPECT_EQ(g_GameProgress.m_nMoney, 20);
  EXPECT_EQ(g_GameProgress.m_HireList.count(), 1);
  ListChoice(0, 1);  // 120 again: too little money
  EXPECT_EQ(g_GameProgress.m_nMoney, 20);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "DECIDE", "CLEAR", "DECIDE", "CLEAR", "DECIDE", "ERROR"}));
  Press(BUTTON_CANCEL);

  g_GameProgress.m_HireList = {Unit(1, 1, 0)};
  g_GameProgress.m_nMoney = 999;
  ListChoice(0, 1);
  EXPECT_TRUE(g_GameProgress.m_HireList.empty());
  Frame();
  Press(BUTTON_DECIDE);
  EXPECT_EQ(Camp().m_nStep, 1);
  EXPECT_EQ(TakeSounds(), (Sounds{"CANCEL", "DECIDE", "CLEAR", "ERROR"}));
}

TEST_F(CampUnitsTest, HiringIsRefusedWithAFullParty) {
  for (int i = 1; i < PARTY_SLOT_COUNT; ++i) AddPartyMember(g_FriendTable.at(1));
  g_GameProgress.m_HireList = {Unit(1, 1, 0)};
  g_GameProgress.m_nMoney = 999;
  EnterCamp();
  Choose(CAMPCMD_HIRE);
  ListChoice(0, 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 999);
  EXPECT_EQ(g_GameProgress.m_HireList.count(), 1);
  EXPECT_EQ(TakeSounds(), (Sounds{"DECIDE", "DECIDE", "ERROR"}));
}

TEST_F(CampUnitsTest, SkillViewOfACandidateReturnsToItsMenu) {
  g_GameProgress.m_HireList = {Unit(1, 1, 0)};
  g_GameProgress.m_HireList[0].m_Skills = {LearnedSkill(1), LearnedSkill(2)};
  EnterCamp();
  Choose(CAMPCMD_HIRE);
  ListChoice(0, 0);
  EXPECT_EQ(Camp().m_nStep, 3);
  Frame(DIR_DOWN);
  EXPECT_EQ(g_CursorStack.Current()->row, 1);
  Press(BUTTON_CANCEL);
  EXPECT_EQ(Camp().m_nStep, 2);
}

TEST_F(CampUnitsTest, RevivesFromTheFallenList) {
  FriendData fallen = Unit(2, 2, 0);
  fallen.m_bDead = 1;
  g_GameProgress.m_FallenList = {fallen};
  g_GameProgress.m_nMoney = 100;
  EnterCamp();
  Choose(CAMPCMD_REVIVE);
  ListChoice(0, 1);  // 50 + 2 x 10
  EXPECT_EQ(g_GameProgress.m_nMoney, 30);
  EXPECT_TRUE(g_GameProgress.m_FallenList.empty());
  EXPECT_EQ(g_Party[1].m_nClass, 2);
  EXPECT_EQ(g_Party[1].m_bDead, 0);
}

// Dismissal pays the unit's value, puts its equipment back and frees its
// slot; dismissing the leader leaves no leader. A unit that cannot be
// dismissed is refused.
TEST_F(CampUnitsTest, DismissesPaysAndFreesTheSlot) {
  g_Party[0].m_nLevel = 4;
  g_Party[0].Equip(0, g_GameProgress.m_Items[g_GameProgress.FindItemOfKind(ITEMKIND_WEAPON)]);
  AddPartyMember(g_FriendTable.at(2));
  g_Party[1].m_bNoRelease = 1;
  g_GameProgress.m_nMoney = 999990;
  EnterCamp();
  Choose(CAMPCMD_RELEASE);
  PickCell(1);
  Frame(DIR_UP);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(g_Party[1].m_nClass, 2);
  Press(BUTTON_CANCEL);
  PickCell(0);
  Press(BUTTON_DECIDE);  // "もどる" is chosen first
  EXPECT_EQ(g_Party[0].m_nClass, 1);
  PickCell(0);
  Frame(DIR_UP);
  Press(BUTTON_DECIDE);
  EXPECT_EQ(g_GameProgress.m_nMoney, 999999);  // 30 + 4 x 5 more, held at the cap
  EXPECT_EQ(g_Party[0].m_nClass, 0);
  EXPECT_EQ(Stack(kSword), 2);
  EXPECT_EQ(FindLeader(), -1);
  EXPECT_EQ(TakeSounds(),
            (Sounds{"DECIDE", "DECIDE", "CURSOR", "ERROR", "CANCEL", "DECIDE", "DECIDE", "DECIDE", "CURSOR", "CLEAR"}));
}
