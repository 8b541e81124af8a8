/*
 * Exercises loading, saving, resizing and validating stages through byte images that
 * StageFileBytes makes from a StageSpec. The tests turn such an image into a StageData and check
 * single members or the bytes saved back. LoadsWhole fills the stage it is given, while
 * LoadStageFile picks a numbered file and fills g_StageData. A load works on top of the stage
 * already there, so what it held before matters for old versions, and the fixture resets the
 * global stage around each test.
 */
#include "data/stage_data.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/world_bytes.h"

namespace {

// Equal files, reported by the first differing offset rather than by their bytes.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  // If one string is the start of the other, the offset reported is the length of the shorter one.
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at " << i;
}

// A stage with five groups whose records name groups above 1.
StageSpec FiveGroupStage() {
  StageSpec s;
  s.groups.resize(5);
  s.groups[4].name = "G4";
  s.groups[4].cells = {{1, 1}, {2, 2}};
  // Destination group 4 is valid only against this stage's own five groups. The second action has
  // skill 9 and group -1, which a load turns into 0.
  s.units.push_back(UnitSpec{3, 4, 5, 7, {{0, 8, 0, 2, 4}, {0, 8, 0, 9, -1}}});
  EventSpec e;
  e.x = 2;
  e.y = 2;
  PageSpec p;
  p.f[PageSpec::kGroup] = 3;
  p.acts = {ActSpec{EVENTCMD_MAPCHIP, {3, 1, 2, 4}, {}, {}}, ActSpec{EVENTCMD_MAPCURSOR, {2, 4, 0, 0}, {}, {}}};
  e.pages = {p};
  s.events = {e};
  s.templates = {e};
  s.victory = {TargetSpec{STAGETARGET_GROUP, 0, 4, 0, 0, 3, "G4へ"}};
  s.defeat = {TargetSpec{STAGETARGET_LEADER, 0, 0, 0, 0, 0, "リーダー"}};
  s.other = {TargetSpec{STAGETARGET_POINT, 0, 0, 5, 6, 0, "そのた"}};
  return s;
}

void WriteStage(const std::string& dataPath, const std::string& bytes) { WriteDataFileBytes(dataPath, bytes); }

class StageDataTest : public ::testing::Test {
 protected:
  void SetUp() override { g_StageData = StageData(); }
  void TearDown() override { g_StageData = StageData(); }
  TempGameDir dir_;
  // Members are built before SetUp and destroyed after TearDown, so both resets of the global
  // stage run while these bounds are in force.
  StageBoundsScope scope_{TestCatalogue()};
};

}  // namespace

TEST_F(StageDataTest, DefaultsAndCellQueries) {
  const StageData& s = g_StageData;
  EXPECT_EQ(s.m_nWidth, 20);
  // 20 is 10100 in binary, five digits, so a row takes 1 << 5 = 32 cells and 15 rows take 480.
  EXPECT_EQ(s.m_nBits, 5);
  EXPECT_EQ(s.m_nStride, 32);
  EXPECT_EQ(s.m_Tiles.count(), 480);
  EXPECT_EQ(s.m_strName, "ステージ");
  EXPECT_EQ(s.m_Groups.count(), 2);
  ASSERT_EQ(s.m_EventTemplates.count(), 1);
  EXPECT_EQ(s.m_EventTemplates[0].m_strName, "デフォルト");
  EXPECT_EQ(s.m_nReplayRewardPercent, 50);
  EXPECT_EQ(s.m_nExPercent, 100);
  EXPECT_EQ(s.m_nReplayExPercent, 50);
  EXPECT_FALSE(s.m_lpPlaceGroup);

  EXPECT_EQ(MapIndex(-3, -1), 0);
  // x is clamped to 19 and y to 14: 19 + 3 * 32 = 115, and below 5 + 14 * 32 = 453.
  EXPECT_EQ(MapIndex(25, 3), 115);
  EXPECT_EQ(MapIndex(5, 40), 453);
  g_StageData.m_Tiles[115] = 3;
  EXPECT_EQ(GetMapChip(30, 3), 3);
  Vector<MapPoint> cells = {{3, 3}, {4, 4}};
  EXPECT_TRUE(IsXYInList(4, 4, cells));
  EXPECT_FALSE(IsPointInList(MapPoint{4, 3}, cells));
}

TEST_F(StageDataTest, RoundTripWritesTheDocumentedLayout) {
  StageData s;
  s.ResizeMap(8, 6);  // bits 4, stride 16
  s.m_Tiles[1 + (2 << 4)] = 4;
  s.m_strName = "草原";
  s.m_strBgm = "bgm\\戦い.mid";
  s.m_nReward = 300;
  s.m_nExPercent = 120;
  s.m_nPlaceGroup = 1;
  s.m_Groups[1].m_Cells = {{0, 0}, {1, 0}};
  s.m_Groups[1].m_nX = 1;
  StageUnit u;
  u.m_nEnemy = 2;
  u.m_nX = 5;
  u.m_nY = 3;
  u.m_nGroup = 1;
  MapAIAction a;
  a.m_nTarget = MAPAITARGET_DESTINATION;
  a.m_nDestGroup = 1;
  u.m_MapAI.push_back(a);
  s.m_Units.push_back(u);
  Event e;
  e.m_nX = 7;
  e.m_nY = 5;
  e.m_Pages[0].m_nTiming = EVENTTIMING_STAGESTART;
  s.m_Events.push_back(e);
  StageTarget t;
  t.m_nKind = STAGETARGET_ENEMY;
  t.m_strText = "てきをたおせ";
  s.m_Victory.push_back(t);
  std::string bytes = SavedBytes(s);

  StageSpec want;
  want.width = 8;
  want.height = 6;
  want.stride = 16;
  want.bits = 4;
  want.placeGroup = 1;
  want.reward = 300;
  want.ex = 120;
  want.name = "草原";
  want.bgm = "bgm\\戦い.mid";
  want.tiles.assign(96, 0);
  want.tiles[1 + (2 << 4)] = 4;
  want.groups[1] = GroupSpec{1, 0, "", {{0, 0}, {1, 0}}};
  want.units = {UnitSpec{2, 5, 3, 1, {{0, MAPAITARGET_DESTINATION, 0, 0, 1}}}};
  EventSpec ev;
  ev.x = 7;
  ev.y = 5;
  ev.pages.resize(1);
  ev.pages[0].f[PageSpec::kTiming] = EVENTTIMING_STAGESTART;
  want.events = {ev};
  // A new stage already has one event template, so the saved file holds it although the test adds
  // none.
  EventSpec tmpl;
  tmpl.name = "デフォルト";
  tmpl.pages.resize(1);
  want.templates = {tmpl};
  want.victory = {TargetSpec{STAGETARGET_ENEMY, 0, 0, 0, 0, 0, "てきをたおせ"}};
  EXPECT_TRUE(SameBytes(bytes, StageFileBytes(want, 410)));

  StageData back;
  ASSERT_TRUE(LoadsWhole(back, bytes));
  EXPECT_TRUE(SameBytes(SavedBytes(back), bytes));
}

TEST_F(StageDataTest, OldListOrderLoadsLikeItsTwinWhateverCameBefore) {
  StageSpec twoGroups;
  twoGroups.name = "二";
  std::string previous = StageFileBytes(twoGroups, 410);
  StageSpec five = FiveGroupStage();

  // Loads `before`, then the five-group stage at the given version on top of it without a reset,
  // and returns the result saved again. Equal results mean that nothing of the earlier stage leaks
  // in.
  auto loadAfter = [&](const std::string& before, int version) {
    g_StageData = StageData();
    WriteStage("data\\stg\\A.stg_000", before);
    WriteStage("data\\stg\\B.stg_000", StageFileBytes(five, version));
    EXPECT_EQ(LoadStageFile("data\\stg\\A.stg"), 1);
    EXPECT_EQ(LoadStageFile("data\\stg\\B.stg"), 1) << version;
    return SavedBytes(g_StageData);
  };
  // Version 101 orders its lists differently from 102. Its records must still be checked against
  // the five groups of their own file, not the two of the stage before, or group 4 would be lost.
  const std::string reference = loadAfter(previous, 102);
  EXPECT_TRUE(SameBytes(loadAfter(previous, 101), reference));
  EXPECT_TRUE(SameBytes(loadAfter(StageFileBytes(five, 410), 101), reference));

  // The group indexes above 1 survive.
  const StageData& s = g_StageData;
  EXPECT_EQ(s.m_Units[0].m_MapAI[0].m_nDestGroup, 4);
  EXPECT_EQ(s.m_Units[0].m_MapAI[1].m_nDestGroup, 0);  // -1
  EXPECT_EQ(s.m_Units[0].m_MapAI[1].m_nSkill, 0);      // skill 9 of 4
  EXPECT_EQ(s.m_Events[0].m_Pages[0].m_nGroup, 3);
  EXPECT_EQ(s.m_Events[0].m_Pages[0].m_Acts[0].m_nValParam[3], 4);
  EXPECT_EQ(s.m_EventTemplates[0].m_Pages[0].m_Acts[1].m_nValParam[1], 4);
  EXPECT_EQ(s.m_Victory[0].m_nGroup, 4);
}

TEST_F(StageDataTest, OlderFilesInheritWhatTheyLack) {
  StageSpec first = FiveGroupStage();
  first.replayReward = 10;
  first.ex = 20;
  first.replayEx = 30;

  StageSpec old;  // no rates before 83, no other list before 78
  old.other.clear();
  StageData s;
  // A version 82 file carries none of the three rates, so the load leaves what the stage holds:
  // the defaults here, and 10, 20 and 30 once `first` has been loaded.
  ASSERT_TRUE(LoadsWhole(s, StageFileBytes(old, 82)));
  EXPECT_EQ(s.m_nReplayRewardPercent, 50);  // the defaults on a first load
  EXPECT_EQ(s.m_nExPercent, 100);

  ASSERT_TRUE(LoadsWhole(s, StageFileBytes(first, 410)));
  ASSERT_TRUE(LoadsWhole(s, StageFileBytes(old, 82)));
  EXPECT_EQ(s.m_nReplayRewardPercent, 10);
  EXPECT_EQ(s.m_nExPercent, 20);
  EXPECT_EQ(s.m_nReplayExPercent, 30);
  EXPECT_TRUE(s.m_Other.empty());  // a version-82 file holds its own, empty, other list
}

TEST_F(StageDataTest, TheOtherListOfAVersion77FileIsThePreviousOne) {
  StageData s;
  ASSERT_TRUE(LoadsWhole(s, StageFileBytes(FiveGroupStage(), 410)));
  StageSpec old;
  old.victory = {TargetSpec{STAGETARGET_NONE, 0, 0, 0, 0, 1, "v78"}};
  // The other list is read from version 78 on, so the old one stays here, while the victory list
  // is in the file and replaces its predecessor.
  ASSERT_TRUE(LoadsWhole(s, StageFileBytes(old, 77)));
  ASSERT_EQ(s.m_Other.count(), 1);
  EXPECT_EQ(s.m_Other[0].m_strText, "そのた");
  ASSERT_EQ(s.m_Victory.count(), 1);
  EXPECT_EQ(s.m_Victory[0].m_nDestGroup, 1);
  EXPECT_EQ(s.m_Victory[0].m_nGroup, 0);  // no group, x, y before 79
}

TEST_F(StageDataTest, ValidationClampsIntoTheMap) {
  StageSpec spec;
  spec.placeGroup = 2;
  spec.tiles[0] = -1;
  spec.tiles[1] = 5;  // the land count
  spec.tiles[2] = 4;
  spec.tiles[25] = 99;  // a spare cell of row 0 stays
  // Two of the four cells lie outside the 20 by 15 map, one at x 25 and one at y 15; they are
  // dropped and the rest keep their order. The group's own x 30 becomes 0 while its y 2 stays.
  spec.groups[1] = GroupSpec{30, 2, "g", {{3, 3}, {25, 1}, {4, 4}, {2, 15}}};
  // x 20 is one past the last column and sends the whole position to -1, -1; 19, 14 is the last
  // valid cell.
  spec.units = {UnitSpec{1, 20, 3, 0, {}}, UnitSpec{1, -4, 2, 0, {}}, UnitSpec{1, 19, 14, 0, {}}};
  EventSpec in, out;
  in.x = 19;
  in.y = 14;
  in.pages.resize(1);
  in.name = "in";
  out.x = 20;
  out.y = 3;
  out.pages.resize(1);
  spec.events = {out, in};
  // Each field falls back in its own way. With three units and two groups, unit 3 becomes 0, group
  // 2 or -1 becomes 1, destination group 2 or -1 becomes 0, and the point 25, 40 is clamped to 19,
  // 14.
  spec.victory = {TargetSpec{STAGETARGET_GROUP, 3, 2, 25, 40, 2, ""},
                  TargetSpec{STAGETARGET_ENEMY, 2, -1, 5, 5, -1, ""}, TargetSpec{STAGETARGET_NONE, 0, 0, 0, 0, 0, ""}};
  StageData s;
  ASSERT_TRUE(LoadsWhole(s, StageFileBytes(spec, 410)));
  EXPECT_EQ(s.m_nPlaceGroup, 0);
  EXPECT_EQ(s.m_Tiles[0], 0);
  EXPECT_EQ(s.m_Tiles[1], 0);
  EXPECT_EQ(s.m_Tiles[2], 4);
  EXPECT_EQ(s.m_Tiles[25], 99);
  EXPECT_EQ(s.m_Groups[1].m_Cells, (Vector<MapPoint>{{3, 3}, {4, 4}}));
  EXPECT_EQ(s.m_Groups[1].m_nX, 0);
  EXPECT_EQ(s.m_Groups[1].m_nY, 2);
  EXPECT_EQ(s.m_Units[0].m_nX, -1);
  EXPECT_EQ(s.m_Units[0].m_nY, -1);
  EXPECT_EQ(s.m_Units[1].m_nX, -4);  // negative cells stay
  EXPECT_EQ(s.m_Units[2].m_nX, 19);
  ASSERT_EQ(s.m_Events.count(), 1);
  EXPECT_EQ(s.m_Events[0].m_strName, "in");

  const StageTarget& a = s.m_Victory[0];
  EXPECT_EQ(a.m_nUnit, 0);
  EXPECT_EQ(a.m_nGroup, 1);
  EXPECT_EQ(a.m_nX, 19);
  EXPECT_EQ(a.m_nY, 14);
  EXPECT_EQ(a.m_nDestGroup, 0);
  EXPECT_EQ(s.m_Victory[1].m_nUnit, 2);
  EXPECT_EQ(s.m_Victory[1].m_nGroup, 1);
  EXPECT_EQ(s.m_Victory[1].m_nDestGroup, 0);
  EXPECT_TRUE(a.HasTarget());
  EXPECT_FALSE(s.m_Victory[2].HasTarget());
}

TEST_F(StageDataTest, ResizeMapKeepsTheOverlap) {
  StageData s;
  s.ResizeMap(10, 10);
  EXPECT_EQ(s.m_nStride, 16);
  // Each cell gets its own number from 1 to 100, so a copy made with the wrong stride shows. The
  // cell 3, 2 holds 24 and moves from index 35 to 67.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) s.m_Tiles[x + y * 16] = 1 + x + y * 10;
  s.ResizeMap(20, 15);
  EXPECT_EQ(s.m_nBits, 5);
  EXPECT_EQ(s.m_Tiles.count(), 32 * 15);
  EXPECT_EQ(s.m_Tiles[9 + 9 * 32], 100);
  EXPECT_EQ(s.m_Tiles[3 + 2 * 32], 24);
  EXPECT_EQ(s.m_Tiles[10], 0);
  EXPECT_EQ(s.m_Tiles[5 + 12 * 32], 0);
  s.ResizeMap(16, 1);
  EXPECT_EQ(s.m_nStride, 32);  // a stage's stride counts the digits of the width itself
}

TEST_F(StageDataTest, NumberedFilesAndBrokenHeaders) {
  StageSpec good;
  good.name = "good";
  StageSpec best = good;
  best.name = "best";
  WriteStage("data\\stg\\S1.stg_000", StageFileBytes(good, 410));
  WriteStage("data\\stg\\S1.stg_012", StageFileBytes(best, 410));
  ASSERT_EQ(LoadStageFile("data\\stg\\S1.stg"), 1);
  EXPECT_EQ(g_StageData.m_strName, "best");
  // A load that finds no file returns 0 and leaves the current stage in place.
  EXPECT_EQ(LoadStageFile("data\\stg\\None.stg"), 0);
  EXPECT_EQ(g_StageData.m_strName, "best");

  struct Broken {
    const char* what;
    StageSpec spec;
  };
  std::vector<Broken> broken;
  // Each case is a copy of `best` with one defect and is named after it, so the loaded name shows
  // which file was accepted.
  auto add = [&](const char* what, auto change) {
    StageSpec s = best;
    s.name = what;
    change(s);
    broken.push_back({what, s});
  };
  add("bits 40", [](StageSpec& s) { s.bits = 40; });
  add("bits -1", [](StageSpec& s) { s.bits = -1; });
  add("width 0", [](StageSpec& s) { s.width = 0; });
  add("height 0", [](StageSpec& s) { s.height = 0; });
  add("wider than the stride", [](StageSpec& s) { s.width = 40; });
  // The last row ends at 14 * 32 + 20 = 468 cells, so 400 are too few.
  add("short tiles", [](StageSpec& s) { s.tiles.resize(400); });
  // 2^20 rows of 2^20 cells are 2^40 tiles, more than a 32-bit size can count.
  add("huge map", [](StageSpec& s) {
    s.width = s.height = 1 << 20;
    s.bits = 20;
  });
  add("no groups", [](StageSpec& s) { s.groups.clear(); });
  for (const Broken& b : broken) {
    WriteStage("data\\stg\\S2.stg_000", StageFileBytes(good, 410));
    WriteStage("data\\stg\\S2.stg_001", StageFileBytes(b.spec, 410));
    ASSERT_EQ(LoadStageFile("data\\stg\\S2.stg"), 1) << b.what;
    EXPECT_EQ(g_StageData.m_strName, "good") << b.what;  // passed over for the lower number
    WriteStage("data\\stg\\S3.stg_001", StageFileBytes(b.spec, 410));
    EXPECT_EQ(LoadStageFile("data\\stg\\S3.stg"), 0) << b.what;
  }

  // A truncated file is passed over too, and a huge count is no allocation.
  std::string bytes = StageFileBytes(FiveGroupStage(), 410);
  WriteStage("data\\stg\\S4.stg_003", bytes.substr(0, bytes.size() - 3));
  EXPECT_EQ(LoadStageFile("data\\stg\\S4.stg"), 0);
  RecordBytes huge;
  // Nine members and two empty texts are followed by a count of 0x7FFFFFFF with no data behind it.
  huge.I32(410).I32(9).I32s({20, 15, 32, 5, 0, 0, 50, 100, 50}).I32(2).Text("").Text("").I32(0x7FFFFFFF);
  StageData s;
  EXPECT_FALSE(LoadsWhole(s, huge.bytes()));
  EXPECT_EQ(g_StageData.m_strName, "good");
}
