/*
 * Checks how FriendData is saved, loaded, copied, priced and reset. Each test sets up a
 * RecordsFixture, then works on units from PlainFriend or on records built byte by byte.
 * FriendLayout describes the fixed members and UnitBodyTail the lists after them; together they
 * make records of older versions, which the current Save is not used for. The last test goes
 * through a real table file in a temporary game directory, the others stay in memory.
 */
#include "data/chara_data.h"

#include <gtest/gtest.h>

#include "data/system_data.h"
#include "shell/window_link.h"
#include "tests/support/record_bytes.h"
#include "tests/support/records_fixture.h"
#include "tests/support/report_log.h"
#include "tests/support/temp_dir.h"

namespace {

// The unit's plain members as files hold them, then FriendData's five.
std::vector<FieldSpec> FriendLayout() {
  // An entry is element size, element count and the first version that stores it (0 for all
  // versions). Its position is the index that FieldInt takes below, so an entry put in the middle
  // shifts every later check.
  std::vector<FieldSpec> l = {{4, 1, 0}, {4, 1, 76}, {4, 1, 0}, {4, 1, 0}, {4, 1, 0}, {4, 1, 0}, {4, 1, 0}, {4, 1, 0}};
  l.insert(l.end(), 6, {4, 9, 0});
  l.insert(l.end(), 8, {4, 1, 0});
  l.push_back({4, 1, 72});  // the event link's slot
  l.insert(l.end(), 2, {4, 1, 0});
  l.insert(l.end(), 4, {4, 1, 0});
  l.push_back({4, 1, 76});
  return l;
}

// The rest of a unit body after its record part: stat blocks, equipment, lists.
void UnitBodyTail(RecordBytes& b, int growthEntries) {
  for (int i = 0; i < 9; ++i) b.I32s({3, i, 20 + i, 20 + i, 0});
  b.I32s({2, 2, 1, 0}).I32s({2, 0, 0, 0});
  // Nine growth lists, each a count and then its values: 3 entries give 0, 10, 20.
  for (int i = 0; i < 9; ++i) {
    b.I32(growthEntries);
    for (int l = 0; l < growthEntries; ++l) b.I32(l * 10);
  }
  // Each list starts with its count: two aptitudes 4 and 5, two skills, then one skill with level
  // 7, the values that the older-version test expects.
  b.I32s({2, 4, 5});
  b.I32s({2, 1, 1, 0, 1, 2, 0});
  b.I32s({1, 2, 2, 7, 0});
}

std::vector<uint8_t> SaveBytes(FriendData& f) {
  DataFilePtr file = OpenDataMemoryWrite();
  f.Save(*file);
  EXPECT_TRUE(CloseDataFile(file));
  return file->Bytes();
}

TEST(CharaData, FriendRecordsRoundTripWithEveryList) {
  RecordsFixture db;
  FriendData f = PlainFriend();
  f.m_strName = "アリス";
  f.m_strText = "説明";
  f.m_Equip[0] = ItemStack(2, 1);
  f.LearnSkill(2);
  f.m_SkillAtLevel.push_back(SkillAtLevel(1, 5));
  f.m_Aptitude = {3, 0};
  f.m_nFriendExtra2 = 77;
  std::vector<uint8_t> bytes = SaveBytes(f);
  // The version fills bytes 0 to 3, so byte 4 is the low byte of the member count, which matches
  // the 30 entries of FriendLayout.
  EXPECT_EQ(bytes[4], 30);  // N
  // 24 single values make 96 bytes and six arrays of nine make 216, together 312.
  EXPECT_EQ(FieldBytes(FriendLayout(), 410), 312);

  FriendData back;
  DataFilePtr in = OpenDataMemoryRead(bytes.data(), bytes.size());
  back.Load(*in);
  EXPECT_FALSE(in->Damaged());
  EXPECT_EQ(in->Remaining(), 0u);
  EXPECT_EQ(back.m_strName, "アリス");
  EXPECT_EQ(back.m_Equip[0].m_nItem, 2);
  EXPECT_EQ(back.FindSkill(2), 0);
  EXPECT_EQ(back.m_SkillAtLevel[0].m_nLevel, 5);
  EXPECT_EQ(back.m_Growth[8].count(), 31);
  EXPECT_EQ(back.m_Growth[8][30], 100);
  EXPECT_EQ(back.m_Param[STAT_ATTACK].m_nNow, 15);
  EXPECT_EQ(back.m_nFriendExtra2, 77);
  // Saving the loaded unit again also catches a stored member that Load loses and no line above
  // names.
  EXPECT_EQ(SaveBytes(back), bytes);
}

TEST(CharaData, OlderUnitRecordsReadTheMembersThatFollowInPlace) {
  RecordsFixture db;
  const std::vector<FieldSpec> layout = FriendLayout();
  struct Case {
    int version, n;
  };
  // Version 71 lacks the two entries of version 76 and the link slot of version 72, so 27 of 30
  // remain; 75 has the slot, 76 has all.
  for (Case c : {Case{71, 27}, Case{75, 28}, Case{76, 30}}) {
    SCOPED_TRACE(c.version);
    EXPECT_EQ(FieldsPresent(layout, c.version), c.n);
    RecordBytes b;
    b.I32(c.version).Members(layout, c.version).Texts({"名", ""});
    UnitBodyTail(b, 3);
    FriendData f;
    // Set to 0 beforehand, so the 1 expected below has to come from Load.
    f.m_nClass = 0;
    DataFilePtr in = OpenDataMemoryRead(b.bytes().data(), b.size());
    f.Load(*in);
    EXPECT_FALSE(in->Damaged());
    EXPECT_EQ(in->Remaining(), 0u);
    // Members that the file does not hold end up as 1 here and as 0 for m_bNoRelease.
    EXPECT_EQ(f.m_bRandomName, c.version >= 76 ? FieldInt(1, 0) : 1);
    EXPECT_EQ(f.m_bEnemy, FieldInt(2, 0));
    EXPECT_EQ(f.m_nGroup, FieldInt(21, 0));
    EXPECT_EQ(f.m_nTargetY, FieldInt(24, 0));
    EXPECT_EQ(f.m_bStayForHire, FieldInt(28, 0));
    EXPECT_EQ(f.m_bNoRelease, c.version >= 76 ? FieldInt(29, 0) : 0);
    EXPECT_EQ(f.m_nClass, 1);  // class 500 does not exist
    EXPECT_EQ(f.m_Equip[0].m_nItem, 2);
    EXPECT_EQ(f.m_Skills.count(), 2);
    EXPECT_EQ(f.m_SkillAtLevel[0].m_nLevel, 7);
    EXPECT_EQ(f.m_Aptitude, (Vector<int>{4, 5}));
    EXPECT_EQ(f.m_Growth[0].count(), 31);  // resized to the class's highest level
    EXPECT_EQ(f.m_Growth[0][2], 20);
  }
}

struct FakeEvent {};

TEST(CharaData, TheEventLinkIsNeverStoredNorCopied) {
  RecordsFixture db;
  FakeEvent ev;
  FriendData f = PlainFriend();
  f.m_lpEvent = reinterpret_cast<Event*>(&ev);
  // The copy is taken while f still has its link; the move after it carries the link along, so
  // moved is the unit that shows what Save does with one.
  FriendData copy = f;
  EXPECT_FALSE(copy.m_lpEvent);
  FriendData moved = std::move(f);
  EXPECT_TRUE(moved.m_lpEvent);
  std::vector<uint8_t> bytes = SaveBytes(moved);
  // Version and count take 8 bytes, then come 8 + 54 + 8 = 70 values of 4 bytes, which puts the
  // slot at byte 288.
  const size_t slot = 4 + 4 + 4 * (8 + 6 * 9 + 8);  // the link's 4 bytes
  EXPECT_EQ(std::string(bytes.begin() + slot, bytes.begin() + slot + 4), std::string(4, '\0'));

  // A non-zero slot in a file is ignored.
  bytes[slot] = 0x55;
  FriendData back;
  DataFilePtr in = OpenDataMemoryRead(bytes.data(), bytes.size());
  back.Load(*in);
  EXPECT_FALSE(back.m_lpEvent);
  EXPECT_EQ(SaveBytes(back)[slot], 0);
}

TEST(CharaData, PricesComeFromTheSystemDatabase) {
  RecordsFixture db;
  g_SystemData.m_nReleaseBase = 100;
  g_SystemData.m_nReleasePerLevel = 20;
  g_SystemData.m_nHireBase = 50;
  g_SystemData.m_nHirePerLevel = 5;
  g_SystemData.m_nReviveBase = 7;
  g_SystemData.m_nRevivePerLevel = 1;
  FriendData f = PlainFriend();
  f.m_nLevel = 10;
  // At level 10 each price is base plus ten times the per-level value: 100 + 200, 50 + 50 and 7 +
  // 10.
  EXPECT_EQ(f.GetReleaseValue(), 300);
  EXPECT_EQ(f.GetHireCost(), 100);
  EXPECT_EQ(f.GetReviveCost(), 17);
  f.m_bNoRelease = 1;
  EXPECT_EQ(f.GetReleaseValue(), 0);
  f.m_nClass = 0;
  EXPECT_EQ(f.GetHireCost(), 0);
  EXPECT_EQ(f.GetReviveCost(), 0);

  Vector<FriendData> party(4);
  // Class 0 marks an empty place, so only places 0 and 2 count.
  party[1].m_nClass = party[3].m_nClass = 0;
  EXPECT_EQ(CountFriends(party), 2);
}

TEST(CharaData, StageStateHelpers) {
  RecordsFixture db;
  FriendData f = PlainFriend();
  f.m_bPlaced = f.m_bActed = f.m_bDead = 1;
  f.m_Param[STAT_HP].m_nNow = 1;
  f.ClearActed();
  EXPECT_EQ(f.m_bPlaced + f.m_bActed, 0);
  EXPECT_EQ(f.m_bDead, 1);
  // HP is refilled from 1 to 10 although the unit stays dead; the dead flag goes only in the
  // second call, with m_bReviveAfterStage set.
  f.RestoreAfterStage();
  EXPECT_EQ(f.m_bDead, 1);
  EXPECT_EQ(f.m_Param[STAT_HP].m_nNow, 10);
  g_SystemData.m_bReviveAfterStage = 1;
  f.RestoreAfterStage();
  EXPECT_EQ(f.m_bDead, 0);
  f.m_bDead = f.m_bPlaced = 1;
  f.ResetStageState();
  EXPECT_EQ(f.m_bDead + f.m_bPlaced, 0);
}

TEST(CharaData, FriendTableLoadsWithRecordZeroAsNoUnit) {
  TempGameDir dir;
  RecordsFixture db;
  dir.MakeDir("data/database");
  // All three records start as the same unit, so the class 0 expected in record 0 does not come
  // from the data put in.
  Vector<FriendData> table(3, PlainFriend());
  table[2].m_strName = "ボブ\r";
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_FRIEND], table));
  ASSERT_TRUE(LoadFriendTable());
  ASSERT_EQ(g_FriendTable.count(), 3);
  EXPECT_EQ(g_FriendTable[0].m_nClass, 0);
  EXPECT_EQ(g_FriendTable[1].m_nClass, 1);
  EXPECT_EQ(g_FriendTable[2].m_nIndex, 2);
  EXPECT_EQ(g_FriendTable[2].m_strName, "ボブ");

  // A file of no records has no record 0: reported through the out-of-range
  // line, and the run is asked to end.
  OpenTestReportLog();
  // This also forgets any earlier window; otherwise PostCloseToMainWindow would drop the request
  // and CloseIsPending would stay false.
  ClearPendingClose();
  WriteDataFileBytes(DataPathTable[DATAPATH_FRIEND], RecordBytes().I32(410).I32(0).bytes());
  ASSERT_TRUE(LoadFriendTable());
  // The bad access goes on with a per-thread element outside the array, so the table stays empty.
  EXPECT_TRUE(g_FriendTable.empty());
  std::vector<std::string> lines = ReportLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "err Vector外参照 [0] ( 0 , 16 )");
  EXPECT_TRUE(CloseIsPending());
  ClearPendingClose();
}

}  // namespace
