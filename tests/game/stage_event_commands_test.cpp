/*
 * Runs event commands in their immediate form, without a stage scene, and checks what they leave
 * in the party and in g_GameProgress. Exec builds one act and calls its entry in the
 * EventCmdImmediate table directly, while RunImmediateCommands takes a whole page and passes over
 * the acts that have no entry. The effects stay in globals, so within a test the order of the
 * calls matters and later checks build on earlier ones. The cases centre on the limits: clamped
 * sums, extreme counts, a full party and ids outside the tables.
 */
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>

#include "data/game_progress.h"
#include "game/stage/event_commands.h"
#include "tests/support/event_build.h"
#include "tests/support/fixture_game.h"
#include "tests/support/world_test_env.h"

namespace {

// Calls the table entry without a null check, so the type must be one of the commands that have an
// immediate form. The result is the command's own return value.
int Exec(int type, std::initializer_list<int> ints, const char* text = nullptr) {
  return EventCmdImmediate[type](MakeAct(type, ints, text));
}

// A slot whose class is 0 is empty and is not counted, even if an old id is still in it. Several
// copies of one unit count separately.
int CountOf(const Vector<FriendData>& list, int id) {
  int n = 0;
  for (const FriendData& f : list) n += f.m_nClass != 0 && f.m_nIndex == id;
  return n;
}

class ImmediateCommands : public WorldDataTest {};

TEST_F(ImmediateCommands, OnlyTheSixProgressCommandsHaveAnImmediateForm) {
  for (int t = 0; t < EVENTCMD_COUNT; ++t) {
    const bool has = t == EVENTCMD_VAR || t == EVENTCMD_BGM || t == EVENTCMD_MONEY || t == EVENTCMD_ITEM ||
                     t == EVENTCMD_HIRESHOP || t == EVENTCMD_PARTY;
    EXPECT_EQ(EventCmdImmediate[t] != nullptr, has) << "command " << t;
  }
}

TEST_F(ImmediateCommands, TheStartPageActsOnProgressAndPartyAndSkipsTheRest) {
  // Gives the item list one empty stack per record of the item table, so the count of item 2
  // starts at 0 before the page adds to it.
  g_GameProgress.m_Items.assign(static_cast<size_t>(g_ItemTable.count()), ItemStack());
  EventPage page = FixtureStartEvent().m_Pages[0];
  // A stage-clear among them must not end anything here.
  page.m_Acts.insert(page.m_Acts.begin(), MakeAct(EVENTCMD_STAGECLEAR));
  RunImmediateCommands(page);

  EXPECT_EQ(CountFriends(g_Party), 1);
  EXPECT_EQ(g_Party[0].m_nIndex, 1);
  EXPECT_EQ(g_Party[0].m_bLeader, 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 100);
  EXPECT_EQ(g_GameProgress.GetItemCount(2), 2);
  EXPECT_EQ(g_GameProgress.m_Var.at(1), 5);
  EXPECT_EQ(g_GameProgress.m_strBgm[BGMKIND_STAGE], "bgm\\Start.mid");
}

TEST_F(ImmediateCommands, MoneyAndVariablesStayWithinTheirLimits) {
  struct Case {
    int type;
    int start;
    std::initializer_list<int> params;
    int want;
  };
  // Money stays in 0..999999 and variables in -999999..999999. The parameters of a variable
  // command are index, operation and operand: 999990 + 100 = 1000090 is cut to 999999, and
  // division by 0 leaves 42 as it was. 999000 + INT_MAX does not fit in an int, so the sum must
  // not be formed in one before it is cut.
  const Case cases[] = {
      {EVENTCMD_MONEY, 300, {-500}, 0},
      {EVENTCMD_MONEY, 999000, {INT_MAX}, 999999},
      {EVENTCMD_MONEY, 5, {INT_MIN}, 0},
      {EVENTCMD_MONEY, 10, {15}, 25},
      {EVENTCMD_VAR, 999990, {7, VALUEOP_ADD, 100}, 999999},
      {EVENTCMD_VAR, -999990, {7, VALUEOP_SUB, 100}, -999999},
      {EVENTCMD_VAR, 42, {7, VALUEOP_DIV, 0}, 42},
      {EVENTCMD_VAR, 42, {7, VALUEOP_SET, -3}, -3},
  };
  for (const Case& c : cases) {
    // A reference, so the start value is written to, and the result read from, the same variable
    // the command changes.
    int& target = c.type == EVENTCMD_MONEY ? g_GameProgress.m_nMoney : g_GameProgress.m_Var.at(7);
    target = c.start;
    EXPECT_EQ(EventCmdImmediate[c.type](MakeAct(c.type, c.params)), 1);
    EXPECT_EQ(target, c.want) << "command " << c.type << " from " << c.start;
  }
}

TEST_F(ImmediateCommands, MusicSetsOnlyTheNamedSlot) {
  g_GameProgress.m_strBgm[BGMKIND_BATTLE] = "bgm\\Battle.mid";
  Exec(EVENTCMD_BGM, {BGMKIND_STAGE}, "bgm\\Boss.mid");
  Exec(EVENTCMD_BGM, {7}, "bgm\\Nowhere.mid");  // no such slot
  EXPECT_EQ(g_GameProgress.m_strBgm[BGMKIND_STAGE], "bgm\\Boss.mid");
  EXPECT_EQ(g_GameProgress.m_strBgm[BGMKIND_BATTLE], "bgm\\Battle.mid");
}

TEST_F(ImmediateCommands, PartyAddsWithTheFirstAsLeaderAndNeverRemovesTheLeader) {
  // The parameters are id and count: a positive count adds copies, a negative one removes them.
  // The first unit to join an empty party becomes the leader.
  Exec(EVENTCMD_PARTY, {1, 2});
  ASSERT_EQ(CountOf(g_Party, 1), 2);
  EXPECT_EQ(g_Party[0].m_bLeader, 1);
  EXPECT_EQ(g_Party[1].m_bLeader, 0);
  Exec(EVENTCMD_PARTY, {2, 1});

  // The freed slot keeps nothing that would make it count on a map.
  FriendData& second = g_Party[1];
  // Puts the slot in the state of a unit on a map, since a removed unit must leave no flag or
  // event pointer behind for the slot's next user.
  second.m_bPlaced = 1;
  second.m_bActed = 1;
  second.m_bDead = 1;
  Event held;
  second.m_lpEvent = &held;
  // INT_MIN asks for more removals than there are units, and it cannot be negated in an int. The
  // copy that leads stays, so two copies become one.
  Exec(EVENTCMD_PARTY, {1, INT_MIN});
  EXPECT_EQ(CountOf(g_Party, 1), 1);
  EXPECT_EQ(g_Party[0].m_bLeader, 1);
  EXPECT_EQ(second.m_nClass, 0);
  EXPECT_EQ(second.m_bPlaced + second.m_bActed + second.m_bDead, 0);
  EXPECT_EQ(second.m_lpEvent.get(), nullptr);
  EXPECT_EQ(CountOf(g_Party, 2), 1);

  // Ids run from 0 to count() - 1, so the count itself is the first one past the end. Neither this
  // nor -1 may add a unit.
  Exec(EVENTCMD_PARTY, {g_FriendTable.count(), 3});  // beyond Friend.dat
  Exec(EVENTCMD_PARTY, {-1, 3});
  EXPECT_EQ(CountFriends(g_Party), 2);
}

TEST_F(ImmediateCommands, PartyFullTakesNothingMore) {
  // Asks for five more units than there are slots; adding stops when the last slot is filled, and
  // only the first unit leads.
  Exec(EVENTCMD_PARTY, {2, PARTY_SLOT_COUNT + 5});
  EXPECT_EQ(CountFriends(g_Party), PARTY_SLOT_COUNT);
  EXPECT_EQ(g_Party[0].m_bLeader, 1);
  EXPECT_EQ(g_Party[PARTY_SLOT_COUNT - 1].m_bLeader, 0);
}

TEST_F(ImmediateCommands, HireListAddsCopiesAndRemovesTheFirstOfTheId) {
  g_GameProgress.m_HireList.clear();
  Exec(EVENTCMD_HIRESHOP, {2, 1});
  Exec(EVENTCMD_HIRESHOP, {1, 3});
  Exec(EVENTCMD_HIRESHOP, {2, 1});
  ASSERT_EQ(g_GameProgress.m_HireList.count(), 5);
  // The list holds the ids 2, 1, 1, 1, 2. Removing one 2 takes the first, so a 1 moves to the
  // front and the 2 at the end stays.
  Exec(EVENTCMD_HIRESHOP, {2, -1});
  EXPECT_EQ(g_GameProgress.m_HireList[0].m_nIndex, 1);
  EXPECT_EQ(CountOf(g_GameProgress.m_HireList, 2), 1);
  // The hire list has no leader to protect, so here INT_MIN removes all three copies and only the
  // last 2 is left.
  Exec(EVENTCMD_HIRESHOP, {1, INT_MIN});
  EXPECT_EQ(CountOf(g_GameProgress.m_HireList, 1), 0);
  Exec(EVENTCMD_HIRESHOP, {0, 4});  // record 0 is no unit
  Exec(EVENTCMD_HIRESHOP, {g_FriendTable.count(), 4});
  EXPECT_EQ(g_GameProgress.m_HireList.count(), 1);
}

}  // namespace
