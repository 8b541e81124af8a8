/*
 * Checks how events, their pages and their commands are saved, read from older versions and
 * clamped to the limits of a stage. Files are described by plain spec structs and turned into
 * bytes by the Append helpers, apart from the classes under test, then loaded and compared.
 * Loading takes its limits from the bounds currently in scope, so a test opens a scope before it
 * loads. The start event is the exception, as its loader works against a default stage.
 */
#include "data/event_data.h"

#include <gtest/gtest.h>

#include <climits>

#include "data/value_op.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_bytes.h"

namespace {

StageBounds TestBounds() {
  StageBounds b = TestCatalogue();
  // Four groups make 0 to 3 the valid indices.
  b.groupCount = 4;
  return b;
}

// The stored type and ints go into the file raw, so migration and clamping happen in the load. The
// caller must already hold a bounds scope.
EventAct ActFromFile(int version, const ActSpec& spec) {
  RecordBytes b;
  b.I32(version);
  AppendAct(b, spec, version);
  EventAct act;
  EXPECT_TRUE(LoadsWhole(act, b.bytes()));
  return act;
}

Event SampleEvent() {
  Event e;
  e.m_nX = 3;
  e.m_nY = 4;
  e.m_bHeld = 1;
  e.m_nVar = -7;
  e.m_strName = "宝箱";
  EventPage& p = e.m_Pages[0];
  p.m_nGraphic = 17;
  p.m_nVarIndex = 5;
  p.m_nVarValue = 9;
  p.m_nVarCompare = COMPARE_ATLEAST;
  p.m_nPresence = 1;
  p.m_nGroup = 2;
  p.m_nTiming = EVENTTIMING_HOLDER_SPECIALCMD;
  p.m_strSpecialCmd = "しらべる";
  EventAct msg;
  msg.m_nType = EVENTCMD_MESSAGE;
  // The type must be set first, since it decides how many parameters there are. Without this call
  // there would be no text slot 0 to fill below.
  msg.NormalizeParam(TestBounds());
  msg.m_StrParam[0].m_strText = "こんにちは\r\n";
  EventAct shop;
  shop.m_nType = EVENTCMD_SHOP;
  shop.NormalizeParam(TestBounds());
  for (int id : {3, 4}) {
    EventItemRef g;
    g.m_nItem = id;
    shop.m_Goods.push_back(g);
  }
  p.m_Acts = {msg, shop};
  // A second, untouched page shows that default pages are written out too.
  e.m_Pages.push_back(EventPage());
  return e;
}

}  // namespace

TEST(EventData, RoundTripWritesTheDocumentedLayout) {
  StageBoundsScope scope(TestBounds());
  Event e = SampleEvent();
  std::string bytes = SavedBytes(e);

  EventSpec want;
  want.x = 3;
  want.y = 4;
  want.held = 1;
  want.var = -7;
  want.name = "宝箱";
  PageSpec page;
  // The ints are in file order: graphic first, the variable's index, value and comparison at 5 to
  // 7, and presence, group and timing at 11 to 13.
  page.f = {17, 0, 0, 0, 0, 5, 9, COMPARE_ATLEAST, 0, 0, 0, 1, 2, EVENTTIMING_HOLDER_SPECIALCMD};
  page.special = "しらべる";
  page.acts = {ActSpec{EVENTCMD_MESSAGE, {}, {"こんにちは\r\n"}, {}}, ActSpec{EVENTCMD_SHOP, {0}, {}, {3, 4}}};
  want.pages = {page, PageSpec()};
  RecordBytes golden;
  golden.I32(410);
  AppendEvent(golden, want, 410);
  EXPECT_EQ(bytes, golden.bytes());

  Event back;
  ASSERT_TRUE(LoadsWhole(back, bytes));
  EXPECT_EQ(SavedBytes(back), bytes);
  ASSERT_EQ(back.m_Pages.count(), 2);
  EXPECT_EQ(back.m_Pages[0].m_Acts[0].m_StrParam[0].m_strText, "こんにちは\r\n");
  EXPECT_EQ(back.m_Pages[0].m_Acts[1].m_Goods.count(), 2);
}

TEST(EventData, HolderSlotIsWrittenAsZeroAndIgnoredWhenRead) {
  StageBoundsScope scope(TestBounds());
  EventSpec spec;
  // Any nonzero number will do: it must not end up as the holder pointer.
  spec.holder = 0x12345678;
  spec.pages.resize(1);
  RecordBytes file;
  file.I32(410);
  AppendEvent(file, spec, 410);
  Event e;
  ASSERT_TRUE(LoadsWhole(e, file.bytes()));
  EXPECT_FALSE(e.m_lpHolder);
  // The same spec with an empty slot is what saving the loaded event must produce.
  spec.holder = 0;
  RecordBytes zero;
  zero.I32(410);
  AppendEvent(zero, spec, 410);
  EXPECT_EQ(SavedBytes(e), zero.bytes());
}

TEST(EventData, CommandTypesMigrateByVersion) {
  StageBoundsScope scope(TestBounds());
  struct Case {
    int version, stored, expected;
  };
  // clang-format off
  const Case cases[] = {
      {83, 0, 0},    {83, 1, 1},   {83, 2, 3},   {83, 6, 7},
      {83, 7, 9},    {83, 12, 14}, {83, 16, 0},  // 18 after both shifts: no such command
      {88, 8, 9},    {88, 12, 13}, {88, 7, 7},   {89, 8, 8},
      {410, 17, 17}, {410, 18, 0}, {410, -1, 0},
      {83, INT_MAX, 0}, {88, INT_MAX, 0}, {83, INT_MIN, 0},  // past the table before any shift
  };
  // clang-format on
  for (const Case& c : cases) {
    // Version 83 goes through two shifts: types from 2 up gain one, then types from 8 up gain one.
    // So 6 stops at 7, while 7 becomes 8 and then 9. Version 88 takes only the second shift and 89
    // neither. A type outside the table becomes 0.
    EventAct act = ActFromFile(c.version, ActSpec{c.stored, {}, {}, {}});
    EXPECT_EQ(act.m_nType, c.expected) << c.version << ": " << c.stored;
    // The parameter counts follow the migrated type, not the stored one.
    EXPECT_EQ(act.m_nValParam.count(), EventCmdTable[act.m_nType].nIntParam);
    EXPECT_EQ(act.m_StrParam.count(), EventCmdTable[act.m_nType].nStrParam);
  }
  // A version-83 file has no goods list: the next bytes belong to the next record.
  RecordBytes two;
  two.I32(83);
  // Stored type 2 becomes 3, and the 10 after it becomes 11 and then 12. If the first load looked
  // for a goods count, the second would start in the wrong place.
  AppendAct(two, ActSpec{2, {30}, {}, {}}, 83);
  AppendAct(two, ActSpec{10, {500}, {}, {}}, 83);
  DataFilePtr f = OpenDataMemoryRead(two.bytes().data(), two.size());
  EventAct a, b;
  a.Load(*f);
  b.Load(*f);
  EXPECT_FALSE(f->Damaged());
  EXPECT_EQ(a.m_nType, EVENTCMD_MAPCURSOR);
  EXPECT_EQ(b.m_nType, EVENTCMD_ITEM);
  EXPECT_EQ(b.m_nValParam[0], 9);  // item 500 clamped to the last item

  // At version 102 a stored 0 comes back as 1 and the surplus 7 is dropped; from 103 the stored
  // value is kept.
  EventAct oldShop = ActFromFile(102, ActSpec{EVENTCMD_SHOP, {0, 7}, {}, {}});
  EXPECT_EQ(oldShop.m_nValParam, Vector<int>({1}));
  EventAct newShop = ActFromFile(103, ActSpec{EVENTCMD_SHOP, {0}, {}, {}});
  EXPECT_EQ(newShop.m_nValParam, Vector<int>({0}));
}

TEST(EventData, ParametersAreSizedAndClamped) {
  StageBoundsScope scope(TestBounds());  // 4 groups, 5 lands, 10 items, 3 friends
  struct Case {
    ActSpec stored;
    std::vector<int> ints;
  };
  // Lists are first brought to the command's own length: VAR's single 7 is padded with zeros and
  // WAIT keeps one of three ints. Each position then has its own range. MAPCURSOR's 0, 500, -2
  // become 1, 19, 0, because its group starts at 1 and its coordinates at 0.
  const Case cases[] = {
      {{EVENTCMD_VAR, {7}, {}, {}}, {7, 0, 0}},
      {{EVENTCMD_WAIT, {1, 2, 3}, {}, {}}, {1}},
      {{EVENTCMD_MAPCURSOR, {3, 0, 500, -2}, {}, {}}, {3, 1, 19, 0}},
      {{EVENTCMD_MAPCURSOR, {3, 9, 5, 14}, {}, {}}, {3, 3, 5, 14}},
      {{EVENTCMD_MAPCHIP, {1, -5, 9, 0}, {}, {}}, {1, -1, 4, 1}},
      {{EVENTCMD_MAPCHIP, {1, 5, -1, 2}, {}, {}}, {1, 4, 0, 2}},
      {{EVENTCMD_STATUS, {0, 0, 0, 7, 0, 5, 0}, {}, {}}, {0, 0, 0, 3, 0, 5, 0}},
      {{EVENTCMD_ITEM, {0, 2}, {}, {}}, {1, 2}},
      {{EVENTCMD_HIRESHOP, {9, 1}, {}, {}}, {2, 1}},
      {{EVENTCMD_PARTY, {0, 1}, {}, {}}, {1, 1}},
      {{EVENTCMD_ENEMYGROUP, {500, 1}, {}, {}}, {500, 1}},  // no validator
  };
  for (const Case& c : cases) {
    // In MAPCHIP the second int may go down to -1 but the third only to 0. With five lands both
    // stop at 4, so -5 and 9 become -1 and 4.
    EventAct act = ActFromFile(410, c.stored);
    EXPECT_EQ(std::vector<int>(act.m_nValParam.begin(), act.m_nValParam.end()), c.ints) << c.stored.type;
  }
  EventAct msg = ActFromFile(410, ActSpec{EVENTCMD_MESSAGE, {}, {"first", "second"}, {}});
  ASSERT_EQ(msg.m_StrParam.count(), 1);
  EXPECT_EQ(msg.m_StrParam[0].m_strText, "first");
  // A text missing from the file is added as an empty one, so the slot exists.
  EventAct bgm = ActFromFile(410, ActSpec{EVENTCMD_BGM, {0}, {}, {}});
  ASSERT_EQ(bgm.m_StrParam.count(), 1);
  EXPECT_EQ(bgm.m_StrParam[0].m_strText, "");

  // Goods outside the table are dropped, not clamped: 999 and -1 vanish here, while an ITEM
  // command turns 500 into 9.
  EventAct shop = ActFromFile(410, ActSpec{EVENTCMD_SHOP, {1}, {}, {3, 999, 0, -1, 4}});
  std::vector<int> goods;
  for (const EventItemRef& g : shop.m_Goods) goods.push_back(g.m_nItem);
  EXPECT_EQ(goods, (std::vector<int>{3, 0, 4}));  // item 0 stays: the shop skips it
}

TEST(EventData, GroupParametersWithOneGroupAndTinyTables) {
  StageBounds b = TestBounds();
  b.groupCount = 1;
  b.itemCount = 1;
  StageBoundsScope scope(b);
  // The range 1..0 is empty: below 1 gives 1, anything else 0.
  EXPECT_EQ(ActFromFile(410, ActSpec{EVENTCMD_STATUS, {0, 0, 0, 0}, {}, {}}).m_nValParam[3], 1);
  // A value raised to 1 is not checked against the upper limit 0 afterwards; otherwise the line
  // above would give 0 as well.
  EXPECT_EQ(ActFromFile(410, ActSpec{EVENTCMD_STATUS, {0, 0, 0, 1}, {}, {}}).m_nValParam[3], 0);
  EXPECT_EQ(ActFromFile(410, ActSpec{EVENTCMD_ITEM, {5, 1}, {}, {}}).m_nValParam[0], 0);
  EventItemRef ref;
  ref.Reset(b);
  EXPECT_EQ(ref.m_nItem, 1);  // stays 1, as written, though no item 1 exists
}

TEST(EventData, PageVersionsAndGroupClamp) {
  StageBoundsScope scope(TestBounds());
  struct Case {
    int version, timing, group, expectedTiming, expectedGroup;
  };
  // Before version 90, timings from 7 up move by three: 7 becomes 10 and 18 becomes 21. The result
  // is capped at 21, so 19 and INT_MAX end there without overflowing, and INT_MIN is left as it
  // is.
  for (Case c : {Case{89, 7, 1, 10, 1}, Case{89, 6, 3, 6, 3}, Case{89, 18, 0, 21, 0}, Case{89, 19, 0, 21, 0},
                 Case{89, INT_MAX, 0, 21, 0}, Case{89, INT_MIN, 0, INT_MIN, 0}, Case{90, 7, 4, 7, 0},
                 Case{410, 21, -1, 21, 0}}) {
    EventSpec spec;
    PageSpec page;
    page.f[PageSpec::kTiming] = c.timing;
    page.f[PageSpec::kGroup] = c.group;
    page.f[PageSpec::kPresence] = 1;
    page.special = "特殊";
    spec.pages = {page};
    RecordBytes file;
    file.I32(c.version);
    AppendEvent(file, spec, c.version);
    Event e;
    ASSERT_TRUE(LoadsWhole(e, file.bytes())) << c.version;
    EXPECT_EQ(e.m_Pages[0].m_nTiming, c.expectedTiming) << c.version << ": " << c.timing;
    // A group out of range falls back to 0 instead of the nearest valid index: with four groups,
    // both 4 and -1 give 0.
    EXPECT_EQ(e.m_Pages[0].m_nGroup, c.expectedGroup) << c.version << ": " << c.group;
    EXPECT_EQ(e.m_Pages[0].m_nPresence, c.version >= 90 ? 1 : 0);
  }
}

TEST(EventData, OldEventsLackHeldAndSpecialName) {
  StageBoundsScope scope(TestBounds());
  EventSpec spec;
  spec.x = 5;
  spec.y = 6;
  // Set although version 70 has no such field, as is the special name below; the loaded event must
  // keep its defaults for both.
  spec.held = 1;
  spec.var = 8;
  spec.ran = 1;
  PageSpec page;
  page.special = "x";
  page.f[0] = 3;
  spec.pages = {page};
  RecordBytes file;
  file.I32(70);
  AppendEvent(file, spec, 70);
  Event e;
  ASSERT_TRUE(LoadsWhole(e, file.bytes()));
  EXPECT_EQ(e.m_nX, 5);
  EXPECT_EQ(e.m_nVar, 8);
  EXPECT_EQ(e.m_bRan, 1);
  EXPECT_EQ(e.m_bHeld, 0);
  EXPECT_EQ(e.m_Pages[0].m_nGraphic, 3);
  EXPECT_EQ(e.m_Pages[0].m_strSpecialCmd, "");
}

TEST(EventData, ResetGivesOneEmptyPage) {
  Event e = SampleEvent();
  // Starts from a filled event with two pages, so the reset has to drop one and empty the other.
  e.Reset(TestBounds());
  EXPECT_EQ(e.m_nX, 0);
  EXPECT_EQ(e.m_bHeld, 0);
  EXPECT_EQ(e.m_strName, "");
  ASSERT_EQ(e.m_Pages.count(), 1);
  EXPECT_TRUE(e.m_Pages[0].m_Acts.empty());
  EXPECT_EQ(e.m_Pages[0].m_nTiming, 0);
  EXPECT_EQ(e.m_Pages[0].m_strSpecialCmd, "");
}

TEST(EventData, DamagedFilesLoadSafely) {
  StageBoundsScope scope(TestBounds());
  Event e = SampleEvent();
  std::string good = SavedBytes(e);
  // From 4 on the version word is whole, so the file opens and the damage must be noticed while
  // reading.
  for (size_t n = 4; n < good.size(); ++n) {
    Event x;
    EXPECT_FALSE(LoadsWhole(x, good.substr(0, n))) << n;
  }
  RecordBytes huge;
  // A sound event body, six ints and one empty text, followed by a page count the file cannot
  // hold.
  huge.I32(410).I32(6).I32s({0, 0, 0, 0, 0, 0}).I32(1).Text("").I32(0x7FFFFFFF);
  Event x;
  EXPECT_FALSE(LoadsWhole(x, huge.bytes()));
  // A new event has one page, so an empty list shows that the bad count cleared it and allocated
  // nothing.
  EXPECT_TRUE(x.m_Pages.empty());
}

TEST(StartEvent, LoadsAgainstTheDefaultStage) {
  TempGameDir dir;
  // The fresh folder holds no start event yet.
  EXPECT_EQ(LoadStartEvent(), 0);

  EventSpec spec;
  spec.name = "開始\r\n";
  PageSpec page;
  // With two groups, 1 is the highest valid index and must survive the load.
  page.f[PageSpec::kGroup] = 1;
  page.acts = {ActSpec{EVENTCMD_MESSAGE, {}, {"ようこそ\r\n"}, {}},
               ActSpec{EVENTCMD_MAPCURSOR, {2, 5, 30, 30}, {}, {}}};
  spec.pages = {page};
  RecordBytes file;
  file.I32(410);
  AppendEvent(file, spec, 410);
  WriteDataFileBytes("data\\database\\StartEvent.dat", file.bytes());
  // No bounds scope is opened here; the loader brings its own limits.
  ASSERT_EQ(LoadStartEvent(), 1);
  EXPECT_EQ(g_StartEvent.m_strName, "開始\n");
  const EventPage& p = g_StartEvent.m_Pages[0];
  EXPECT_EQ(p.m_nGroup, 1);
  EXPECT_EQ(p.m_Acts[0].m_StrParam[0].m_strText, "ようこそ\r\n");   // only the event's own texts lose CR
  EXPECT_EQ(p.m_Acts[1].m_nValParam, Vector<int>({2, 1, 19, 14}));  // two groups, 20 x 15
  // The start event is global and outlives the test, so it is emptied again for later ones.
  g_StartEvent.Reset(StageBounds());
}
