/*
 * Checks that a slot brings back the whole running game, and that a failed save or load leaves the
 * game, the old file and the slot summaries as they were. GameState and SlotFile turn memory and
 * disk into byte strings, so before and after can be compared without naming members. Tests write
 * the fixture game first, then create slot files through SaveGame or from a SaveSpec, which can
 * also describe old or damaged ones. SaveGame and LoadGame work on g_GameProgress and g_Party,
 * while ScanSaveSlots fills only the summaries.
 */
#include "data/save_slot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "data/worldmap_data.h"
#include "platform/core/file.h"
#include "tests/support/fixture_game.h"
#include "tests/support/record_bytes.h"
#include "tests/support/world_bytes.h"
#include "tests/support/world_test_env.h"

namespace {

using SaveSlotTest = WorldDataTest;

// The running game as bytes: the progress and the party, as a save writes them.
std::string GameState() {
  DataFilePtr f = OpenDataMemoryWrite();
  g_GameProgress.Save(*f);
  WriteRecordList(*f, g_Party);
  CloseDataFile(f);
  return std::string(f->Bytes().begin(), f->Bytes().end());
}

std::vector<std::string> UserDataFiles() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("user_data")) names.push_back(e.path().filename().string());
  // A directory iterator promises no order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

std::string SlotFile(int slot) {
  std::string name;
  MakeSaveFileName(name, slot);
  return ReadDataFileBytes(name);
}

}  // namespace

TEST_F(SaveSlotTest, FileNames) {
  std::string name;
  MakeSaveFileName(name, 0);
  EXPECT_EQ(name, "user_data\\SaveData01.dat");
  MakeSaveFileName(name, 9);
  EXPECT_EQ(name, "user_data\\SaveData10.dat");
  // The number in the name is the slot plus one in two digits, so 98 is the last slot; 99 is
  // refused below.
  MakeSaveFileName(name, 98);
  EXPECT_EQ(name, "user_data\\SaveData99.dat");
}

TEST_F(SaveSlotTest, SaveAndLoadRoundTrip) {
  ASSERT_TRUE(WriteFixtureGame());
  ASSERT_TRUE(WriteFixtureSaves());
  EXPECT_EQ(UserDataFiles(), (std::vector<std::string>{"SaveData01.dat", "SaveData02.dat"}));
  EXPECT_EQ(g_SaveSlots[1].m_bExist, 1);
  EXPECT_EQ(g_SaveSlots[1].m_nMoney, 450);
  EXPECT_EQ(g_SaveSlots[2].m_bExist, 0);
  // The fixture saves leave the game of slot 1 running, so this is the state LoadGame(1) has to
  // restore.
  const std::string saved = GameState();
  const std::string file = SlotFile(1);

  // The head of the file: the version word, the 14 progress members, the four
  // music names and the inventory.
  SaveSpec head;
  head.f = {450, 1, 1, 3, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  head.bgm = {"bgm\\Stage.mid", "bgm\\Battle.mid", "bgm\\World.mid", "bgm\\Title.mid"};
  head.items = {{2, 2}, {0, 0}, {0, 0}, {0, 0}};
  std::string want = ProgressFileBytes(head, 410);
  // Everything behind the inventory is taken off the end: six 4-byte words and 64 + 1000 + 256
  // values, 5304 bytes. The comparison stops there because the saved game has a set flag and a
  // fallen unit that this SaveSpec lacks.
  const size_t headBytes = want.size() - (4 * 6 + 64 * 4 + 1000 * 4 + 256 * 4);  // through the inventory
  EXPECT_EQ(file.substr(0, headBytes), want.substr(0, headBytes));

  // A different game is started first, so the checks below can pass only if the load replaces it.
  StartFixtureGame();
  g_GameProgress.m_nMoney = 1;
  ASSERT_EQ(LoadGame(1), 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 450);
  EXPECT_EQ(g_GameProgress.m_ClearFlag[1], 1);
  ASSERT_EQ(g_GameProgress.m_FallenList.count(), 1);
  EXPECT_EQ(g_Party[0].m_strName, "アレン");
  EXPECT_EQ(g_Party.count(), 64);
  EXPECT_TRUE(GameState() == saved);
  ASSERT_EQ(SaveGame(1), 1);
  EXPECT_TRUE(SlotFile(1) == file);  // byte for byte

  EXPECT_EQ(LoadGame(5), 0);  // no file
  EXPECT_EQ(LoadGame(-1), 0);
  EXPECT_EQ(LoadGame(99), 0);
  EXPECT_EQ(SaveGame(99), 0);
  // None of the refused calls may have touched the running game.
  EXPECT_TRUE(GameState() == saved);
}

TEST_F(SaveSlotTest, AFailedSaveLeavesTheOldFileAndSummary) {
  ASSERT_TRUE(WriteFixtureGame());
  ASSERT_TRUE(WriteFixtureSaves());
  const std::string before = SlotFile(0);
  g_GameProgress.m_nMoney = 999;
  for (AtomicWriteStep step :
       {AtomicWriteStep::Open, AtomicWriteStep::Write, AtomicWriteStep::Sync, AtomicWriteStep::Rename}) {
    // Each stage of the write fails in turn. The old file has to stay whole up to the rename, the
    // summary keeps 100 instead of the 999 in memory, and no temporary file may remain.
    SetAtomicWriteFault(step);
    EXPECT_EQ(SaveGame(0), 0) << static_cast<int>(step);
    SetAtomicWriteFault(AtomicWriteStep::None);
    EXPECT_TRUE(SlotFile(0) == before) << static_cast<int>(step);
    EXPECT_EQ(g_SaveSlots[0].m_nMoney, 100);
    EXPECT_EQ(UserDataFiles(), (std::vector<std::string>{"SaveData01.dat", "SaveData02.dat"}));
  }
  // A save cut short by a crash leaves only its temporary file, which nothing
  // reads and the next save of that slot removes.
  dir_.WriteFile("user_data/SaveData01.dat.tmp", before.substr(0, 100));
  dir_.WriteFile("user_data/SaveData01.dat.tmpAbC123", before.substr(0, 100));
  ScanSaveSlots(g_SaveSlots);
  EXPECT_EQ(g_SaveSlots[0].m_nMoney, 100);
  ASSERT_EQ(LoadGame(0), 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 100);
  g_GameProgress.m_nMoney = 222;
  ASSERT_EQ(SaveGame(0), 1);
  // Both leftovers, the plain .tmp and the one with extra letters, are gone after a successful
  // save.
  EXPECT_EQ(UserDataFiles(), (std::vector<std::string>{"SaveData01.dat", "SaveData02.dat"}));
  ASSERT_EQ(LoadGame(0), 1);
  EXPECT_EQ(g_GameProgress.m_nMoney, 222);

  std::filesystem::remove_all("user_data");
  EXPECT_EQ(SaveGame(0), 0);  // no folder to write into
}

TEST_F(SaveSlotTest, DamagedSavesChangeNothing) {
  ASSERT_TRUE(WriteFixtureGame());
  ASSERT_TRUE(WriteFixtureSaves());
  const std::string good = SlotFile(1);
  // The scan reads only the progress part; the party follows it.
  size_t progressBytes = 0;
  {
    // Loading into a local object measures the progress part without touching the running game:
    // the file size less what remains unread.
    DataFilePtr f = OpenDataMemoryRead(good.data(), good.size());
    GameProgress p;
    p.Load(*f);
    progressBytes = good.size() - f->Remaining();
  }
  StartFixtureGame();
  g_GameProgress.m_nMoney = 31;
  const std::string state = GameState();

  struct Broken {
    std::string what, bytes;
    bool scanSeesIt;
  };
  std::vector<Broken> broken;
  // The step spreads at most 97 cuts over the file, starting with an empty one. A file of 9700
  // bytes gives a step of 101 and cuts from 0 to 9696. Cuts before progressBytes also fail the
  // scan; later ones are noticed only by LoadGame.
  for (size_t n = 0; n < good.size(); n += good.size() / 97 + 1)
    broken.push_back({"cut at " + std::to_string(n), good.substr(0, n), n < progressBytes});
  broken.push_back({"one byte short", good.substr(0, good.size() - 1), false});
  std::string later = good;
  // The version is stored low byte first: 410 is 0x019A, so changing the first byte to 0x9B gives
  // 411, newer than the format written here.
  later[0] = static_cast<char>(0x9B);  // version 411
  broken.push_back({"version 411", later, true});
  // The inventory count (after the version, N, 14 members and 4 names) made huge.
  SaveSpec spec;
  spec.f[SaveSpec::kScout] = 1;
  std::string hugeItems = ProgressFileBytes(spec, 410);
  // This comes to 84: version, member count, 56 bytes of members, the name count, and four empty
  // names of one length word each.
  const size_t itemsAt = 4 + 4 + 14 * 4 + 4 + 4 * 4;
  hugeItems.replace(itemsAt, 4, RecordBytes().I32(0x7FFFFFFF).bytes());
  broken.push_back({"huge inventory", hugeItems, true});
  std::string negativeParty = SaveFileBytes(spec, 410);
  // The SaveSpec has no units, so the party count is the last word of the file.
  negativeParty.replace(negativeParty.size() - 4, 4, RecordBytes().I32(-1).bytes());
  broken.push_back({"negative party", negativeParty, false});

  for (const auto& [what, bytes, scanSeesIt] : broken) {
    dir_.WriteFile("user_data/SaveData03.dat", bytes);
    EXPECT_EQ(LoadGame(2), 0) << what;
    // This must hold even when the progress part is sound and the damage lies in the party behind
    // it, so no half of a save may be taken over.
    EXPECT_TRUE(GameState() == state) << what;
    // The flag is set beforehand, so a 0 afterwards can only come from the scan rejecting the
    // file.
    g_SaveSlots[2].m_bExist = 1;
    ScanSaveSlots(g_SaveSlots);
    EXPECT_EQ(g_SaveSlots[2].m_bExist, scanSeesIt ? 0 : 1) << what;
    // A damaged file does not keep the scan from reading the other slots.
    EXPECT_EQ(g_SaveSlots[1].m_nMoney, 450) << what;
  }
}

TEST_F(SaveSlotTest, ThePartyAlwaysHas64Slots) {
  ASSERT_TRUE(WriteFixtureGame());
  StartFixtureGame();
  DataFilePtr f = OpenDataMemoryWrite();
  g_Party[0].Save(*f);
  CloseDataFile(f);
  // The first 4 bytes are the version word that opens the stream; the rest is one unit as it
  // stands in a party list.
  const std::string unit(f->Bytes().begin() + 4, f->Bytes().end());
  // Files holding 10, 0 and 70 party slots.
  SaveSpec spec;
  spec.f[SaveSpec::kMoney] = 5;
  spec.f[SaveSpec::kScout] = 1;
  for (int count : {10, 0, 70}) {
    spec.party.assign(static_cast<size_t>(count), unit);
    dir_.WriteFile("user_data/SaveData04.dat", SaveFileBytes(spec, 410));
    ASSERT_EQ(LoadGame(3), 1) << count;
    EXPECT_EQ(g_Party.count(), 64) << count;
    // Ten units are followed by 54 free slots, no units give 64 free ones, and of 70 the last 6
    // are dropped.
    EXPECT_EQ(CountFriends(g_Party), std::min(count, 64)) << count;
    EXPECT_EQ(g_GameProgress.m_nMoney, 5);
  }
}

TEST_F(SaveSlotTest, OldSavesLoadOverTheRunningGame) {
  ASSERT_TRUE(WriteFixtureGame());
  StartFixtureGame();
  // One entry on sale shows whether a load replaces the shop list.
  g_GameProgress.AddShopGoods(g_ItemTable[1]);
  SaveSpec spec;
  spec.f = {70, 2, 30, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // x 30 is beyond the world map
  // Version 102 has to come first: it holds no shop list, so the entry stays. Version 323 holds an
  // empty one, which clears it.
  for (int version : {102, 323}) {
    dir_.WriteFile("user_data/SaveData05.dat", SaveFileBytes(spec, version));
    ASSERT_EQ(LoadGame(4), 1) << version;
    EXPECT_EQ(g_GameProgress.m_nMoney, 70);
    EXPECT_EQ(g_GameProgress.m_nWorldX, 1);  // the start
    // Only the column was out of range, so row 4 is kept.
    EXPECT_EQ(g_GameProgress.m_nWorldY, 4);
    EXPECT_EQ(g_GameProgress.m_nFacing, 0);
    ASSERT_EQ(g_GameProgress.m_ShopGoods.count(), version >= 103 ? 0 : 1) << version;
  }
}
