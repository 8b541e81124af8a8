/*
 * Checks how the skill and class tables are read from and written to their data files, plus two
 * small rules on single records. The load tests build file bytes, write them where DataPathTable
 * points, load the global table and compare its entries. RecordsFixture has to come before any
 * table or system count is changed, because the tests adjust what it has set up.
 */
#include "data/skill_class_data.h"

#include <gtest/gtest.h>

#include "data/system_data.h"
#include "tests/support/record_bytes.h"
#include "tests/support/records_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

// SkillData: 21 int members (the ninth an array of 9), then the double from 96.
std::vector<FieldSpec> SkillLayout() {
  std::vector<FieldSpec> l(10, {4, 1, 0});
  l.push_back({4, 9, 0});
  l.insert(l.end(), 10, {4, 1, 0});
  l.push_back({8, 1, 96});
  return l;
}

// The level cut changed from an int to a double in version 96. With version 95 the last int, 2,
// must load as 2.0; with version 96 the same int is still in the record, but the double 7.5 wins.
TEST(SkillClassData, SkillsBefore96TakeTheIntegerLevelCut) {
  TempGameDir dir;
  RecordsFixture db;  // 2 skill categories
  const std::vector<FieldSpec> layout = SkillLayout();
  ASSERT_EQ(FieldBytes(layout, 95), 116);
  ASSERT_EQ(FieldBytes(layout, 96), 124);
  for (int version : {95, 96}) {
    SCOPED_TRACE(version);
    RecordBytes b;
    b.I32(version).I32(2);
    b.Members(layout, version).Texts({"a", "b", "c", "d"});
    // Second record by hand: category 4, level cut 2 as an integer, 7.5 as a double.
    b.I32(version >= 96 ? 22 : 21).I32s({0, 0, 3, 4, 1, 1, 0, 90, 10, 0}).I32s({0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.I32s({0, 0, 1, 0, 0, 20, 5, 2, 9, 2});
    if (version >= 96) b.F64(7.5);
    b.Texts({"炎", "", "", ""});
    WriteDataFileBytes(DataPathTable[DATAPATH_SKILL], b.bytes());
    ASSERT_TRUE(LoadSkillTable());
    ASSERT_EQ(g_SkillTable.count(), 2);
    const SkillData& s = g_SkillTable[1];
    EXPECT_EQ(s.m_nIndex, 1);
    // Category 4 is outside the fixture's two categories, so it loads as 0.
    EXPECT_EQ(s.m_nCategory, 0);
    EXPECT_EQ(s.m_nHit, 90);
    EXPECT_EQ(s.m_nLearnLevelMax, 9);
    EXPECT_EQ(s.m_dLevelCut, version >= 96 ? 7.5 : 2.0);
    EXPECT_EQ(g_SkillTable[0].m_dLevelCut, version >= 96 ? FieldDouble(21, 0) : FieldInt(20, 0));
  }
}

TEST(SkillClassData, SkillTablesRoundTripByteForByte) {
  TempGameDir dir;
  RecordsFixture db;
  dir.MakeDir("data/database");
  g_SkillTable[2].m_dLevelCut = 1.25;
  g_SkillTable[2].m_nValue[8] = -4;
  g_SkillTable[1].m_strText = "回復する";
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_SKILL], g_SkillTable));
  const std::string first = ReadDataFileBytes(DataPathTable[DATAPATH_SKILL]);
  // Offset 8 follows the version and the record count, so these four bytes are the first record's
  // member count.
  EXPECT_EQ(first.substr(8, 4), RecordBytes().I32(22).bytes());
  ASSERT_TRUE(LoadSkillTable());
  EXPECT_EQ(g_SkillTable[2].m_dLevelCut, 1.25);
  EXPECT_EQ(g_SkillTable[1].m_strText, "回復する");
  ASSERT_TRUE(SaveTable(DataPathTable[DATAPATH_SKILL], g_SkillTable));
  EXPECT_EQ(ReadDataFileBytes(DataPathTable[DATAPATH_SKILL]), first);
}

TEST(SkillClassData, TargetSideFollowsTheTargetAndTheUser) {
  struct Case {
    int target, side, want;
  };
  // Target 0 gives the user's side, 1 the opposite side, 2 and 3 pass through for either side, and
  // an unknown value such as 9 gives 0.
  for (Case c : {Case{0, 0, 0}, Case{0, 1, 1}, Case{1, 0, 1}, Case{1, 1, 0}, Case{2, 0, 2}, Case{2, 1, 2},
                 Case{3, 0, 3}, Case{3, 1, 3}, Case{9, 1, 0}}) {
    SkillData s;
    s.m_nTarget = c.target;
    EXPECT_EQ(s.GetTargetSide(c.side), c.want) << c.target << " " << c.side;
  }
}

// A class record: 8 members, its name, then the two int lists.
std::string ClassRecord(const std::vector<int>& aptitude, const std::vector<int>& resist) {
  RecordBytes b;
  b.I32(8).I32s({0, 5, 6, 1, 120, 40});
  // Six single ints were written above, so these 18 form the last two of the 8 members, arrays of
  // nine: 1 to 9, then 10 to 18.
  for (int i = 0; i < 18; ++i) b.I32(i + 1);
  b.Texts({"騎士"});
  b.I32(static_cast<int32_t>(aptitude.size()));
  for (int a : aptitude) b.I32(a);
  b.I32(static_cast<int32_t>(resist.size()));
  for (int r : resist) b.I32(r);
  return b.bytes();
}

TEST(SkillClassData, ClassListsFollowTheSystemCounts) {
  TempGameDir dir;
  RecordsFixture db;
  // These sizes must be set before the load, which fills short lists with 0 and cuts long ones:
  // aptitudes to 5 entries, resistances to 4.
  g_SystemData.m_SkillCategory.resize(5);
  g_SystemData.m_Element.resize(4);
  std::string file = RecordBytes().I32(410).I32(2).bytes() + ClassRecord({1, 2, 3}, {50}) +
                     ClassRecord({1, 2, 3, 4, 5, 6, 7}, {10, 20, 30, 40, 50});
  WriteDataFileBytes(DataPathTable[DATAPATH_CLASS], file);
  ASSERT_TRUE(LoadClassTable());
  ASSERT_EQ(g_ClassTable.count(), 2);
  EXPECT_EQ(g_ClassTable[0].m_Aptitude, (Vector<int>{1, 2, 3, 0, 0}));
  EXPECT_EQ(g_ClassTable[0].m_Resist, (Vector<int>{50, 0, 0, 0}));
  EXPECT_EQ(g_ClassTable[1].m_Aptitude, (Vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(g_ClassTable[1].m_Resist, (Vector<int>{10, 20, 30, 40}));
  // Both records carry the same members, so the index comes from the position in the table.
  EXPECT_EQ(g_ClassTable[1].m_nIndex, 1);
  EXPECT_EQ(g_ClassTable[1].m_nExpRate, 120);
  EXPECT_EQ(g_ClassTable[1].m_nStatMax[8], 18);
  EXPECT_EQ(g_ClassTable[1].m_strName, "騎士");

  // A new class takes its list sizes from the system data too, but its resistances start at 100,
  // not at the 0 that fills a short loaded list.
  ClassData fresh;
  EXPECT_EQ(fresh.m_Resist, (Vector<int>{100, 100, 100, 100}));
  EXPECT_EQ(fresh.m_Aptitude.count(), 5);
  EXPECT_EQ(fresh.m_nMove, 4);
  EXPECT_EQ(fresh.m_nMaxLevel, 30);
  EXPECT_EQ(fresh.m_nStatLv1[3], 1);

  // The file layout round-trips, and a saved class writes fitted lists.
  dir.MakeDir("out");
  ASSERT_TRUE(SaveTable("out\\Class.dat", g_ClassTable));
  std::string saved = ReadDataFileBytes("out/Class.dat");
  ASSERT_TRUE(SaveTable("out\\Class.dat", g_ClassTable));
  EXPECT_EQ(ReadDataFileBytes("out/Class.dat"), saved);
}

TEST(SkillClassData, ClassMaximumLevelIsBoundedForUnits) {
  ClassData c;
  for (auto [stored, used] : {std::pair{30, 30}, {0, 1}, {-4, 1}, {999, 999}, {2000000000, 999}}) {
    c.m_nMaxLevel = stored;
    EXPECT_EQ(ClassMaxLevel(c), used) << stored;
  }
}

}  // namespace
