/*
 * Checks a world map record from its defaults through saving, loading and validation, then the
 * load of the global record from its data file. Input and expected bytes are built from a
 * WorldSpec, not by the record's own writer, so a layout mistake shared by its reader and writer
 * would still show. Tile rows are padded to a power-of-two stride, which is why tile counts and
 * indexes follow the stride and not the width. The last test overwrites the shared g_WorldMapData
 * and puts a default record back at its end.
 */
#include "data/worldmap_data.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"
#include "tests/support/world_bytes.h"

namespace {}  // namespace

TEST(WorldMapData, Defaults) {
  WorldMapData w;
  EXPECT_EQ(w.m_strName, "ワールド");
  EXPECT_EQ(w.m_nWidth, 20);
  EXPECT_EQ(w.m_nBits, 5);
  EXPECT_EQ(w.m_nStride, 32);
  // 480 is 15 rows of stride 32; 15 rows of the visible width 20 would be only 300.
  EXPECT_EQ(w.m_Tiles, Vector<int>(480, 0));
  ASSERT_EQ(w.m_ChipKinds.count(), 10);
  int blocked = 0;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(w.m_ChipKinds[i].m_nCell, i);
    blocked += w.m_ChipKinds[i].m_bBlocked;
    EXPECT_EQ(w.m_ChipKinds[i].m_strText, i < 5 ? "通行不可" : "通行可");
  }
  EXPECT_EQ(blocked, 5);
  EXPECT_EQ(w.m_nStartX, 9);
  EXPECT_EQ(w.m_nStartY, 7);
  EXPECT_EQ(w.m_nBackColor, 16);
  EXPECT_TRUE(w.m_Nodes.empty());
  ASSERT_EQ(w.m_NodeTemplates.count(), 1);
  EXPECT_EQ(w.m_NodeTemplates[0].m_strName, "デフォルト");
  ASSERT_EQ(w.m_NodeTemplates[0].m_Entries.count(), 1);
  const WorldMapEntry& e = w.m_NodeTemplates[0].m_Entries[0];
  EXPECT_EQ(e.m_nKind, WORLDENTRY_STAGE);
  EXPECT_EQ(e.m_nStageNo, 0);
  EXPECT_EQ(e.m_nVarIndex, 0);
  EXPECT_EQ(e.m_strStageFile, "");
}

TEST(WorldMapData, StrideCountsTheDigitsOfWidthMinusOne) {
  struct Case {
    int width, bits, stride;
  };
  // Width 17 gives 16, five binary digits, so stride 32. Width 16 gives 15, four digits, so an
  // exact power of two is not doubled. Width 1 gives 0, which counts as no digits.
  for (Case c : {Case{1, 0, 1}, Case{2, 1, 2}, Case{16, 4, 16}, Case{17, 5, 32}, Case{20, 5, 32}, Case{32, 5, 32},
                 Case{33, 6, 64}}) {
    int stride = -1, bits = -1;
    WorldMapData::CalcStride(stride, bits, c.width);
    EXPECT_EQ(bits, c.bits) << c.width;
    EXPECT_EQ(stride, c.stride) << c.width;
  }
  WorldMapData w;
  w.ResizeMap(16, 3);
  EXPECT_EQ(w.m_Tiles.count(), 16 * 3);  // a stage 16 wide holds 32 per row
}

TEST(WorldMapData, RoundTripWritesTheDocumentedLayout) {
  WorldMapData w;
  w.ResizeMap(8, 4);
  // A tile's index is x + (y << bits). Width 8 needs 3 bits, so cell (3, 1) is 3 + 8 = 11.
  w.m_Tiles[3 + (1 << 3)] = 6;
  w.m_strPicture = "bmp\\World.bmp";
  w.m_nStartX = 2;
  w.m_nStartY = 1;
  WorldMapNode n;
  n.m_nX = 3;
  n.m_nY = 1;
  n.m_strName = "村";
  // A new node already holds one entry, so index 0 is valid here and the wall below becomes the
  // second.
  n.m_Entries[0].m_nStageNo = 1;
  n.m_Entries[0].m_nEnding = ENDING_NEXTCYCLE;
  n.m_Entries[0].m_strStageFile = "data\\stg\\村.stg";
  WorldMapEntry wall;
  wall.m_nKind = WORLDENTRY_WALL;
  wall.m_nNeedStage = 1;
  n.m_Entries.push_back(wall);
  w.m_Nodes.push_back(n);
  std::string bytes = SavedBytes(w);

  WorldSpec want;
  want.width = 8;
  want.height = 4;
  want.stride = 8;
  want.bits = 3;
  want.startX = 2;
  want.startY = 1;
  want.name = "ワールド";
  want.picture = "bmp\\World.bmp";
  // A WorldSpec starts with chip kinds of its own, which must go before the record's ten defaults
  // are listed.
  want.kinds.clear();
  for (int i = 0; i < 10; ++i) want.kinds.push_back(ChipKindSpec{0, i < 5, i, "", i < 5 ? "通行不可" : "通行可"});
  want.tiles.assign(32, 0);
  want.tiles[3 + (1 << 3)] = 6;
  NodeSpec node{3, 1, "村", {}};
  node.entries.push_back(EntrySpec{{WORLDENTRY_STAGE, 0, 1, 0, 0, ENDING_NEXTCYCLE, 0, 0, 0, 0}, "data\\stg\\村.stg"});
  node.entries.push_back(EntrySpec{{WORLDENTRY_WALL, 0, 0, 0, 0, 0, 1, 0, 0, 0}, ""});
  want.nodes = {node};
  want.templates = {NodeSpec{0, 0, "デフォルト"}};
  EXPECT_TRUE(bytes == WorldMapFileBytes(want, 410));

  WorldMapData back;
  ASSERT_TRUE(LoadsWhole(back, bytes));
  // Saving the loaded copy again catches a field that the loader drops or misplaces, without
  // comparing members one by one.
  EXPECT_TRUE(SavedBytes(back) == bytes);
}

TEST(WorldMapData, OldEntriesHaveNoKind) {
  WorldSpec spec;
  NodeSpec n{1, 1, "n", {}};
  // The leading 2 must not reach the record. The values after it show a misaligned read: if a kind
  // were taken from the bytes, 3 would land in m_nKind and m_nGraphic would become 4.
  n.entries.push_back(EntrySpec{{2, 3, 4, 1, 1, 2, 5, 6, 7, 3}, "s"});
  spec.nodes = {n};
  WorldMapData w;
  ASSERT_TRUE(LoadsWhole(w, WorldMapFileBytes(spec, 95)));
  const WorldMapEntry& e = w.m_Nodes[0].m_Entries[0];
  EXPECT_EQ(e.m_nKind, WORLDENTRY_STAGE);
  EXPECT_EQ(e.m_nGraphic, 3);
  EXPECT_EQ(e.m_nStageNo, 4);
  EXPECT_EQ(e.m_nEnding, 2);
  EXPECT_EQ(e.m_nNeedStage, 5);
  EXPECT_EQ(e.m_nVarCompare, 3);
  EXPECT_EQ(e.m_strStageFile, "s");
}

TEST(WorldMapData, ValidationClampsTheStartAndDropsNodesOutside) {
  struct Case {
    int x, y, expectX, expectY;
  };
  // The map is 20 by 15, so x 25 becomes 19 and y 15 becomes 14. Only the upper side is limited:
  // -1 is kept.
  for (Case c : {Case{25, 3, 19, 3}, Case{-1, 3, -1, 3}, Case{4, 15, 4, 14}}) {
    WorldSpec spec;
    spec.startX = c.x;
    spec.startY = c.y;
    WorldMapData w;
    ASSERT_TRUE(LoadsWhole(w, WorldMapFileBytes(spec, 410)));
    EXPECT_EQ(w.m_nStartX, c.expectX);
    EXPECT_EQ(w.m_nStartY, c.expectY);
  }
  WorldSpec spec;
  // Column 20 and row 15 are each one past the edge. Two nodes on one cell both survive in order,
  // and FindNode returns the earlier.
  spec.nodes = {NodeSpec{5, 5, "first"}, NodeSpec{20, 0, "outside"}, NodeSpec{5, 5, "second"},
                NodeSpec{0, 15, "below"}};
  WorldMapData w;
  ASSERT_TRUE(LoadsWhole(w, WorldMapFileBytes(spec, 410)));
  ASSERT_EQ(w.m_Nodes.count(), 2);
  EXPECT_EQ(w.FindNode(5, 5)->m_strName, "first");
  EXPECT_EQ(w.m_Nodes[1].m_strName, "second");
  EXPECT_EQ(w.FindNode(20, 0), nullptr);
}

TEST(WorldMapData, LoadWorldMapRefusesBrokenFiles) {
  TempGameDir dir;
  g_WorldMapData = WorldMapData();
  // Nothing has been written to the directory yet, so this is the missing-file case.
  EXPECT_EQ(LoadWorldMap(), 0);

  WorldSpec spec;
  spec.name = "地図\r\n";
  WriteDataFileBytes("data\\database\\WorldMap.dat", WorldMapFileBytes(spec, 410));
  ASSERT_EQ(LoadWorldMap(), 1);
  EXPECT_EQ(g_WorldMapData.m_strName, "地図\n");
  EXPECT_EQ(g_WorldMapData.m_ChipKinds.count(), 2);

  // Each change breaks a fresh copy of the good spec, so the faults do not add up. Width 40, for
  // example, leaves stride and bits as they were.
  for (auto change : std::vector<void (*)(WorldSpec&)>{
           [](WorldSpec& s) { s.bits = 31; }, [](WorldSpec& s) { s.width = 0; },
           [](WorldSpec& s) { s.tiles.resize(100); }, [](WorldSpec& s) { s.width = 40; }}) {
    WorldSpec bad = spec;
    bad.name = "bad";
    change(bad);
    WriteDataFileBytes("data\\database\\WorldMap.dat", WorldMapFileBytes(bad, 410));
    EXPECT_EQ(LoadWorldMap(), 0);
    // A refused load must leave the global record as it was; "bad" here would mean a partly read
    // file had been taken over.
    EXPECT_EQ(g_WorldMapData.m_strName, "地図\n");
  }
  std::string good = WorldMapFileBytes(spec, 410);
  WriteDataFileBytes("data\\database\\WorldMap.dat", good.substr(0, good.size() - 1));
  EXPECT_EQ(LoadWorldMap(), 0);
  g_WorldMapData = WorldMapData();
}
