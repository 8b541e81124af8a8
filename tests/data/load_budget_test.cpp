// Files whose records would hold far more memory than their bytes (lists sized
// from other tables, copies of a heavy prototype) are refused as damaged once
// they pass their memory budget, while games of real size, whose lists are in
// their files, load whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "data/chara_data.h"
#include "data/data_object.h"
#include "data/enemy_data.h"
#include "data/game_progress.h"
#include "data/save_slot.h"
#include "data/stage_data.h"
#include "data/system_data.h"
#include "tests/support/record_bytes.h"
#include "tests/support/report_log.h"
#include "tests/support/world_test_env.h"
#include "tools/samplegame/builders.h"
#include "tools/samplegame/fixture_game.h"

namespace {

using build::SavedBody;
using build::SavedList;

// A unit body holding nothing: the record, nine stat blocks and two equipment
// slots without members or texts, and every list empty (144 bytes). Loaded, it
// takes its class's growth lists, up to 9 x 999 entries.
std::string EmptyBodies(int count) {
  RecordBytes one;
  for (int i = 0; i < 36; ++i) one.I32(0);
  std::string out;
  out.reserve(one.size() * static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out += one.bytes();
  return out;
}

std::string Int32(int v) { return RecordBytes().I32(v).bytes(); }

// Every class of the fixture at the highest level cap.
void MaxLevelClasses() {
  for (ClassData& c : g_ClassTable) c.m_nMaxLevel = 999;
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_CLASS], g_ClassTable));
}

// A stage file of the fixture whose event list holds `events` records with
// neither members nor texts nor pages (12 bytes each); each one loaded is a
// copy of the event prototype, which carries a page. The lists after the
// events (the templates and the three target lists) stay as they are.
std::string StageWithEmptyEvents(int events) {
  StageData stage = FixtureStage(1);
  stage.m_Events.clear();
  stage.m_EventTemplates.clear();
  StageBoundsScope scope(DefaultStageBounds());
  const std::string whole = SavedBody(stage);
  const std::string tail = SavedList(stage.m_EventTemplates) + SavedList(stage.m_Victory) + SavedList(stage.m_Defeat) +
                           SavedList(stage.m_Other);
  const size_t count = whole.size() - tail.size() - 4;  // where the event count lies
  RecordBytes empty;
  empty.I32s({0, 0, 0});
  std::string list = Int32(events);
  list.reserve(list.size() + empty.size() * static_cast<size_t>(events));
  for (int i = 0; i < events; ++i) list += empty.bytes();
  return Int32(DATA_VERSION) + whole.substr(0, count) + list + tail;
}

class LoadBudget : public WorldDataTest {
 protected:
  LoadBudget() {
    FillFixtureDatabases();
    EXPECT_TRUE(WriteFixtureGame());
    OpenTestReportLog();
  }
};

TEST_F(LoadBudget, ClassesTimesElementsAreRefusedWhileTheSystemDatabaseLoads) {
  g_SystemData.m_Element.resize(100000);
  ASSERT_EQ(g_SystemData.SaveFile(DataPathTable[DATAPATH_SYSTEM]), 1);
  WriteDataFileBytes(DataPathTable[DATAPATH_CLASS], Int32(DATA_VERSION) + Int32(20000) + std::string(20000 * 16, '\0'));
  ASSERT_TRUE(LoadSystemData());
  EXPECT_EQ(g_SystemData.m_Element.count(), 100000);
  EXPECT_FALSE(LoadClassTable());
  EXPECT_TRUE(g_ClassTable.empty());
}

TEST_F(LoadBudget, EmptyUnitBodiesAreRefusedInEveryFileThatHoldsThem) {
  MaxLevelClasses();
  ASSERT_TRUE(LoadClassTable());
  const std::string bodies = EmptyBodies(20000);

  WriteDataFileBytes(DataPathTable[DATAPATH_FRIEND], Int32(DATA_VERSION) + Int32(20000) + bodies);
  EXPECT_FALSE(LoadFriendTable());
  EXPECT_TRUE(g_FriendTable.empty());

  // Enemy.dat adds the enemy's two list counts to each body.
  std::string enemies;
  for (int i = 0; i < 20000; ++i) enemies += bodies.substr(0, CharaData::kMinBodyBytes) + Int32(0) + Int32(0);
  WriteDataFileBytes(DataPathTable[DATAPATH_ENEMY], Int32(DATA_VERSION) + Int32(20000) + enemies);
  Vector<EnemyData> roster;
  Vector<EnemyData*> pointers;
  EXPECT_EQ(LoadStageEnemies(roster, pointers, FixtureStage(1).m_Units), 0);
  EXPECT_TRUE(roster.empty());
  EXPECT_EQ(ReportLogLines(), std::vector<std::string>{});

  // A save: the progress as the runtime writes it, then the party of bodies.
  StartFixtureGame();
  const Vector<FriendData> partyBefore = g_Party;
  WriteDataFileBytes("user_data\\SaveData01.dat",
                     Int32(DATA_VERSION) + SavedBody(g_GameProgress) + Int32(20000) + bodies);
  EXPECT_EQ(LoadGame(0), 0);
  EXPECT_EQ(g_Party.count(), partyBefore.count());
  EXPECT_EQ(g_Party[0].m_strName, partyBefore[0].m_strName);
}

TEST_F(LoadBudget, CopiesOfTheEventPrototypeAreRefusedAndTheNextStageFileIsTried) {
  {  // a few such events are a stage like any other
    const std::string few = StageWithEmptyEvents(3);
    DataFilePtr f = OpenDataMemoryRead(few.data(), few.size());
    StageData stage;
    stage.Load(*f);
    EXPECT_FALSE(f->Damaged());
    EXPECT_EQ(stage.m_Events.count(), 3);
    EXPECT_EQ(stage.m_Victory.count(), FixtureStage(1).m_Victory.count());
  }
  const std::string bytes = StageWithEmptyEvents(300000);
  WriteDataFileBytes(std::string(kFixtureStage1) + "_001", bytes);
  ASSERT_EQ(LoadStageFile(kFixtureStage1), 1);  // the budget refuses 001, and 000 loads
  EXPECT_EQ(g_StageData.m_Events.count(), FixtureStage(1).m_Events.count());

  DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
  StageData stage;
  stage.Load(*f);
  EXPECT_TRUE(f->OverBudget());
  EXPECT_TRUE(f->Damaged());
  EXPECT_LT(stage.m_Events.count(), 300000);
  EXPECT_LE(f->MemoryPeak(), f->MemoryBudget() + (1u << 20));
  EXPECT_EQ(f->ReadInt(), 0);  // every read after it yields zeros
}

// A game of a size real games reach, with every list in its files: 300
// classes of 30 elements, 500 units at level cap 99, a save of 64 of them and a
// stage of 512 events.
TEST_F(LoadBudget, GamesOfRealSizeLoadWhole) {
  g_SystemData.m_Element.resize(30);
  g_SystemData.m_SkillCategory.resize(10);
  ASSERT_EQ(g_SystemData.SaveFile(DataPathTable[DATAPATH_SYSTEM]), 1);
  Vector<ClassData> classes;
  for (int i = 0; i < 300; ++i) {
    classes.push_back(g_ClassTable[1 + i % 3]);
    classes.back().m_nMaxLevel = 99;
    classes.back().FitLists();
  }
  g_ClassTable = classes;
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_CLASS], g_ClassTable));
  Vector<FriendData> friends{g_FriendTable[0]};
  for (int i = 1; i < 500; ++i) {
    friends.push_back(g_FriendTable[1 + i % 2]);
    friends.back().m_nClass = 1 + i % 300;
    friends.back().Setup();
  }
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_FRIEND], friends));
  StageData stage = FixtureStage(1);
  for (int i = 0; i < 8; ++i) {
    Vector<Event> twice = stage.m_Events;
    for (Event& e : twice) stage.m_Events.push_back(e);
  }
  {
    StageBoundsScope scope(DefaultStageBounds());
    ASSERT_EQ(stage.SaveFile((std::string(kFixtureStage1) + "_001").c_str()), 1);
  }

  ASSERT_TRUE(LoadSystemData());
  ASSERT_TRUE(LoadClassTable());
  ASSERT_TRUE(LoadFriendTable());
  EXPECT_EQ(g_FriendTable.count(), 500);
  EXPECT_EQ(g_FriendTable[499].m_Growth[0].count(), 99);
  StartFixtureGame();
  for (int i = 0; i < PARTY_SLOT_COUNT; ++i) g_Party[i] = g_FriendTable[1 + i];
  ASSERT_EQ(SaveGame(0), 1);
  g_Party.clear();
  ASSERT_EQ(LoadGame(0), 1);
  EXPECT_EQ(g_Party[63].m_strName, g_FriendTable[64].m_strName);
  ASSERT_EQ(LoadStageFile(kFixtureStage1), 1);
  EXPECT_EQ(g_StageData.m_Events.count(), 512);
}

}  // namespace
