/*
 * Builds System.dat images for chosen versions and checks what SystemData makes of them.
 * SystemFile writes the plain members listed in kSystemLayout, then the texts, the lists and, for
 * newer versions, the keys. Save and Load go through memory files, so no folder is needed.
 * Expected values come from FieldInt and FieldDouble, whose first argument is an entry's place in
 * kSystemLayout, so inserting an entry shifts the numbers used in the tests.
 */
#include "data/system_data.h"

#include <gtest/gtest.h>

#include "tests/support/record_bytes.h"

namespace {

// System.dat's plain members as the file holds them: size, count, first version.
const std::vector<FieldSpec> kSystemLayout = {
    {4, 1, 325}, {4, 1, 0},   {4, 1, 0},   {8, 1, 0},  {4, 1, 0},  {4, 1, 0},  {4, 1, 0},   {8, 1, 0},   {4, 1, 0},
    {4, 1, 0},   {8, 9, 91},  {4, 9, 91},  {4, 1, 0},  {8, 1, 0},  {8, 1, 0},  {4, 1, 321}, {4, 1, 322}, {4, 1, 0},
    {4, 1, 0},   {4, 1, 0},   {4, 1, 0},   {4, 1, 0},  {4, 1, 77}, {4, 1, 77}, {4, 1, 84},  {4, 1, 74},  {4, 2, 74},
    {4, 2, 74},  {4, 1, 104}, {4, 1, 104}, {8, 2, 74}, {8, 1, 88}, {8, 1, 88}, {8, 1, 88},  {8, 1, 88},  {4, 1, 80},
    {4, 1, 80},  {4, 1, 76},  {4, 1, 101}, {4, 1, 77}, {4, 1, 77}, {4, 1, 77}, {4, 9, 77}};

void CommandList(RecordBytes& b, const std::vector<int>& flags) {
  b.I32(static_cast<int32_t>(flags.size()));
  // Each entry is a record of its own: a member count of 1, the enable flag, and a text count of
  // 0.
  for (int f : flags) b.I32s({1, f, 0});
}

void NamedList(RecordBytes& b, int n) {
  b.I32(n);
  for (int i = 0; i < n; ++i) b.I32s({1, 10 + i, 1}).Text("名" + std::to_string(i));
}

const std::vector<int> kCampFlags = {1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0};

// A System.dat of `version`; lists with the given place-command count and the
// key list from 326.
std::string SystemFile(int version, int elements = 2, int placeCount = 7) {
  RecordBytes b;
  b.I32(version).Members(kSystemLayout, version);
  if (version >= 77)
    b.Texts({"stage.mid", "battle.mid", "world.mid", "title.mid", "タイトル"});
  else
    b.Texts({"タイトル"});
  NamedList(b, elements);
  NamedList(b, 3);
  NamedList(b, 1);
  // The list holds 11 commands before version 77 and 12 from then on.
  CommandList(b, version < 77 ? std::vector<int>(kCampFlags.begin(), kCampFlags.begin() + 11) : kCampFlags);
  CommandList(b, std::vector<int>(placeCount, 1));
  CommandList(b, {0, 1, 0, 1, 0});
  CommandList(b, {1, 1, 0, 1});
  CommandList(b, {1, 0, 1, 1});
  if (version >= 326) {
    b.I32(8);
    for (int i = 0; i < 8; ++i) b.I32s({2, 0, 70 + i, 2}).Text("Key" + std::to_string(i)).Text("");
  }
  return b.bytes();
}

std::vector<uint8_t> Save(SystemData& s) {
  DataFilePtr f = OpenDataMemoryWrite();
  s.Save(*f);
  EXPECT_TRUE(CloseDataFile(f));
  return f->Bytes();
}

// Returns true for damaged data, so the tests expect false from a good load.
bool Load(SystemData& s, const std::string& bytes) {
  DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
  s.Load(*f);
  return f->Damaged();
}

TEST(SystemData, DefaultsWriteTheFullLayoutAndRoundTrip) {
  SystemData s;
  EXPECT_NEAR(s.m_dExpectedActions[0], 3.2, 1e-12);
  EXPECT_NEAR(s.m_dExpectedActions[1], 2.7, 1e-12);
  EXPECT_EQ(s.m_CampCmd.count(), 12);
  EXPECT_EQ(s.m_PlaceCmd.count(), 7);
  EXPECT_EQ(s.m_Element.count(), 2);
  ASSERT_EQ(s.m_IniKey.count(), 8);
  EXPECT_EQ(s.m_IniKey[5].m_strKey, "FrameRate");
  EXPECT_EQ(s.m_IniKey[5].m_nDefault, 60);
  EXPECT_EQ(s.m_IniKey[6].m_nDefault, 2);

  s.m_strTitle = "ゲーム";
  s.m_nDifficultyGrowth[8] = 3;
  std::vector<uint8_t> bytes = Save(s);
  EXPECT_EQ(bytes[4], 43);
  EXPECT_EQ(FieldBytes(kSystemLayout, 410), 356);
  // The version, the member count and 356 bytes of members come first; then follows the text
  // count, for four music names and the title.
  EXPECT_EQ(bytes[4 + 4 + 356], 5);

  SystemData back;
  EXPECT_FALSE(Load(back, std::string(bytes.begin(), bytes.end())));
  EXPECT_EQ(back.m_strTitle, "ゲーム");
  EXPECT_EQ(back.m_nDifficultyGrowth[8], 3);
  EXPECT_EQ(Save(back), bytes);
}

TEST(SystemData, ExpectedActionsFollowTheTimingSettings) {
  double out[2];
  const int gauge[2] = {500, 0}, weight[2] = {100, 100}, none[2] = {0, 0}, slow[2] = {0, 100};
  SystemData::CalcDerived(out, 27, gauge, weight, 1);
  // The first result fits (500 + 27 * 100) / 1000 = 3.2. The second is 2.7 in the defaults above
  // and drops to 2.1 with the last argument at 1, which is 6 ticks of 100 less.
  EXPECT_NEAR(out[0], 3.2, 1e-12);
  EXPECT_NEAR(out[1], 2.1, 1e-12);
  // With both weights 0 even the starting gauge of 500 counts for nothing; when only the first
  // weight is 0, as below, it still gives 0.5.
  SystemData::CalcDerived(out, 27, gauge, none, 1);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  // An initiating unit that never fills its gauge leaves the other no tick.
  SystemData::CalcDerived(out, 27, gauge, slow, 1);
  EXPECT_NEAR(out[0], 0.5, 1e-12);
  EXPECT_NEAR(out[1], 0.0, 1e-12);
}

TEST(SystemData, Version100GainsTheLaterDefaultsAndMovesTheCampCommands) {
  SystemData s;
  EXPECT_FALSE(Load(s, SystemFile(100, 2, 6)));
  EXPECT_EQ(s.m_nBonusMin, FieldInt(1, 0));
  EXPECT_EQ(s.m_nHireBase, FieldInt(17, 0));
  EXPECT_EQ(s.m_nSellPercent, FieldInt(24, 0));
  EXPECT_EQ(s.m_dHitCoef, FieldDouble(31, 0));
  EXPECT_EQ(s.m_nDifficultyGrowth[8], FieldInt(42, 8));
  EXPECT_EQ(s.m_nRangeRule, 1);
  EXPECT_EQ(s.m_bNoCostWithoutEffect, 1);
  EXPECT_EQ(s.m_bMoveAfterKill, 0);
  EXPECT_EQ(s.m_bAutoTurnEnd, 0);
  EXPECT_EQ(s.m_bFirstStrike, 0);
  ASSERT_EQ(s.m_PlaceCmd.count(), 7);
  EXPECT_EQ(s.m_PlaceCmd[5].m_nEnable, 1);
  // The file has six place commands; the seventh is added switched off.
  EXPECT_EQ(s.m_PlaceCmd[6].m_nEnable, 0);
  ASSERT_EQ(s.m_CampCmd.count(), 12);
  // Command 4 has no flag of its own in this version and takes that of command 3. The later ones
  // move up by one, so command 5 gets flag 4, and the file's twelfth flag is dropped.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.m_CampCmd[i].m_nEnable, kCampFlags[i < 4 ? i : i - 1]) << i;
  EXPECT_EQ(s.m_SkillCategory.count(), 3);
  EXPECT_EQ(s.m_SkillCategory[2].m_nIcon, 12);
  EXPECT_EQ(s.m_SkillCategory[2].m_strName, "名2");
  // The derived values are recomputed from the file's timing members.
  double want[2];
  const int gauge[2] = {FieldInt(26, 0), FieldInt(26, 1)}, weight[2] = {FieldInt(27, 0), FieldInt(27, 1)};
  SystemData::CalcDerived(want, FieldInt(25, 0), gauge, weight, 0);
  EXPECT_EQ(s.m_dExpectedActions[0], want[0]);
  EXPECT_EQ(s.m_dExpectedActions[1], want[1]);
}

TEST(SystemData, OlderVersionsKeepTheDefaultsOfWhatTheyLack) {
  SystemData v73;
  EXPECT_FALSE(Load(v73, SystemFile(73)));
  EXPECT_EQ(v73.m_nBattleTime, 27);
  EXPECT_EQ(v73.m_nGaugeStart[0], 500);
  EXPECT_EQ(v73.m_nSpeedWeight[1], 100);
  EXPECT_EQ(v73.m_nRevivePerLevel, FieldInt(21, 0));
  EXPECT_EQ(v73.m_nHealPercent, 50);
  EXPECT_EQ(v73.m_CampCmd.count(), 12);

  SystemData v76;
  EXPECT_FALSE(Load(v76, SystemFile(76)));
  EXPECT_EQ(v76.m_strTitle, "タイトル");
  // Before version 77 the file holds the title as its only text; from 77 on the title comes after
  // four music names.
  EXPECT_EQ(v76.m_strBgm[0], "");
  EXPECT_EQ(v76.m_nHealPercent, FieldInt(37, 0));

  SystemData v77;
  EXPECT_FALSE(Load(v77, SystemFile(77)));
  EXPECT_EQ(v77.m_strBgm[0], "stage.mid");
  EXPECT_EQ(v77.m_strBgm[3], "title.mid");
  EXPECT_EQ(v77.m_strTitle, "タイトル");

  SystemData v325;
  EXPECT_FALSE(Load(v325, SystemFile(325)));
  EXPECT_EQ(v325.m_nRangeRule, FieldInt(0, 0));
  EXPECT_EQ(v325.m_IniKey[0].m_strKey, "Direct3D");
  EXPECT_EQ(v325.m_IniKey[7].m_nDefault, 1);

  SystemData v326;
  EXPECT_FALSE(Load(v326, SystemFile(326)));
  EXPECT_EQ(v326.m_IniKey[7].m_strKey, "Key7");
  EXPECT_EQ(v326.m_IniKey[7].m_nDefault, 77);
}

TEST(SystemData, ListsTakeTheFileCountEvenWhenEmpty) {
  SystemData s;
  EXPECT_FALSE(Load(s, SystemFile(410, 0)));
  EXPECT_TRUE(s.m_Element.empty());
  // The lists behind the empty one must still line up, which these flags show.
  EXPECT_EQ(s.m_UnitCmd[0].m_nEnable, 0);
  EXPECT_EQ(s.m_BattleCmd[1].m_nEnable, 0);
}

TEST(SystemData, EveryPrefixLoadsWithoutHarm) {
  std::string good = SystemFile(410);
  // The first length, 4, holds just the version number, and the last is one byte short of the full
  // file, so each load must report damage.
  for (size_t n = 4; n < good.size(); ++n) {
    SystemData s;
    EXPECT_TRUE(Load(s, good.substr(0, n))) << n;
    EXPECT_LE(s.m_IniKey.size(), 8u);
  }
}

}  // namespace
