#pragma once
// What one play-through accumulates: the progress record g_GameProgress
// (money, scout points, inventory, camp-shop goods, the hire and fallen lists,
// the world-map position, the stage last entered, 1000 stage-clear flags, 256
// variables, the cycle count, the difficulty and four music names) and the 64
// party slots g_Party.
//
// No lock: the game thread changes them, and the event commands on the event
// thread while the game thread waits; the debug keys change them on the main
// thread while both workers are held.
#include <string>

#include "data/chara_data.h"
#include "data/data_object.h"
#include "data/value_op.h"

class WorldMapEntry;

constexpr int PARTY_SLOT_COUNT = 64;
constexpr int CLEAR_FLAG_COUNT = 1000;
constexpr int GAME_VAR_COUNT = 256;

class GameProgress final : public DataObject {
 public:
  Vector<FriendData> m_HireList;
  Vector<FriendData> m_FallenList;
  Vector<int> m_Reserved;         // 64 zeros, kept in saves
  int m_nMoney = 0;               // 0..999999
  int m_nScoutPoint = 0;          // 1..1000
  Vector<ItemStack> m_Items;      // one stack per Item record
  Vector<ItemStack> m_ShopGoods;  // sorted by item id
  int m_nWorldX = 0;
  int m_nWorldY = 0;
  int m_nStageNo = 0;  // index into m_ClearFlag of the stage last entered
  // The world-map entry whose stage was entered last; its slot in saves (from
  // version 85) is written as 0 and ignored when read.
  RunTimeLink<WorldMapEntry> m_lpWorldEntry;
  Vector<int> m_ClearFlag;
  Vector<int> m_Var;  // -999999..999999
  int m_nCycle = 0;
  int m_nFacing = 0;  // 0 down, 1 up, 2 left, 3 right; with the next three from version 324
  int m_bRetreat = 0;
  int m_nPrevX = 0;
  int m_nPrevY = 0;
  int m_bLandWindow = 1;  // from version 100
  int m_nLastSlot = 0;
  int m_nDifficulty = 0;
  std::string m_strBgm[BGMKIND_COUNT];  // from version 77

  // The state of Init.
  GameProgress();
  void RegisterMembers(int version) override;
  // The record, the inventory, the shop goods (from version 103), the hire and
  // fallen lists, the reserved words, clear flags and variables; files before
  // 324 give facing down, no retreat and no previous cell; then Normalize.
  // Whatever an older file lacks keeps its value.
  void Load(DataFile& file) override;
  // Normalize, then everything Load reads, in the 410 layout.
  void Save(DataFile& file) override;
  // Every member 0 and every name empty; the reserved words, clear flags and
  // variables sized to 64, 1000 and 256 (entries kept); clear flag 0 set; the
  // land window shown.
  void Init();
  // A world position at or beyond the world map's size goes to its start, each
  // axis by itself; the inventory holds one stack per Item record; the shop
  // goods are cut to the number of Item records; a facing outside 0..3 is 0.
  void Normalize();
  // The next cycle: cycle + 1, every clear flag 0, the walker at the world
  // map's start.
  void NewCycle();

  // The inventory (see the list operations of land_item_data.h).
  int FindItemOfKind(int kind) const;
  int GetItemCount(int itemId) const;
  int AddItem(int itemId, int delta);
  void CollectItemsOfKind(Vector<ItemStack>& out, int kind, int withEmpty) const;
  // 0 when the item is already a good; else a new stack of 99 of it.
  int AddShopGoods(const ItemData& item);
  void SortShopGoods();

  void SetBgmNames(const std::string names[BGMKIND_COUNT]);
  // A kind outside 0..3 is ignored.
  void SetBgmName(int kind, const std::string& name);

  // Every Friend record offered at start (record 0 included) as a set-up
  // candidate.
  int InitHireList();
  // 0 for a unit without class; else a set-up copy joins the hire list.
  int AddHireCandidate(const FriendData& unit);
  // `candidate` (an entry of the hire list) joins the first free party slot
  // unchanged. It leaves the list, or, when it stays for hire, is replaced by a
  // fresh set-up copy of its Friend record (kept as it is when the record no
  // longer exists). 0 for none, an entry of no list, or a full party.
  int Hire(FriendData* candidate);
  // 0 for a unit without class; else the unit puts its equipment back into the
  // inventory, recovers HP and SP, and a copy joins the fallen list. Taking it
  // out of the party is the caller's task.
  int AddFallen(FriendData& unit);
  // `fallen` (an entry of the fallen list) comes back alive into the first free
  // party slot and leaves the list. 0 for none, an entry of no list, or a full
  // party.
  int Revive(FriendData* fallen);

 private:
  int m_nWorldEntrySlot = 0;
};

extern GameProgress g_GameProgress;
// The 64 party slots; a slot whose class is 0 is free.
extern Vector<FriendData> g_Party;

// A free party slot: a default unit without class.
FriendData FreePartySlot();
// A set-up copy of `unit` joins the first free slot of g_Party; 0 when the
// party is full.
int AddPartyMember(const FriendData& unit);
