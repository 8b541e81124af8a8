/*
 * Defines how units are laid out in files, how they are reset, and what an ally costs.
 * RegisterMembers fixes the plain members and their order for a given version, and LoadUnitBody
 * and SaveUnitBody add the nested records and lists after them. FriendData puts its own members
 * behind the base's and validates on both sides of the file. The end of the file lends the party's
 * items and scout points to the unit rules through two bound pointers.
 */
#include "data/chara_data.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "data/system_data.h"

void ParamBlock::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nIndex, 1);
  AddMember(&m_nBase, 1);
  AddMember(&m_nNow, 1);
}

// ---------------------------------------------------------------- CharaData

CharaData::CharaData() {
  // While the base part of a FriendData is being built, virtual calls reach only CharaData's
  // versions, so FriendData's constructor registers and resets again for its own members.
  Register(DATA_VERSION);
  DataObject::Reset();
  CharaData::Reset();
}

// The order of these calls is the order in the record, so members must not be moved. Clearing
// first lets the list be rebuilt for another version: version 75 has the event slot but no
// random-name flag, version 71 has neither.
void CharaData::RegisterMembers(int v) {
  ClearMembers();
  AddMember(&m_nIndex, 1);
  if (v >= 76) AddMember(&m_bRandomName, 1);
  AddMember(&m_bEnemy, 1);
  AddMember(&m_bLeader, 1);
  AddMember(&m_nClass, 1);
  AddMember(&m_nLevel, 1);
  AddMember(&m_nMaxLevel, 1);
  AddMember(&m_nExp, 1);
  AddMember(m_nStatLv1, 9);
  AddMember(m_nStatMax, 9);
  AddMember(m_nStatLv1Eff, 9);
  AddMember(m_nStatMaxEff, 9);
  AddMember(m_nGrowthRest, 9);
  AddMember(m_bGrows, 9);
  AddMember(&m_bRandomGrowth, 1);
  AddMember(&m_bRandomSkill, 1);
  AddMember(&m_bPlaced, 1);
  AddMember(&m_bActed, 1);
  AddMember(&m_bDead, 1);
  AddMember(&m_nX, 1);
  AddMember(&m_nY, 1);
  AddMember(&m_nGroup, 1);
  if (v >= 72) AddMember(&m_nEventSlot, 1);
  AddMember(&m_nTargetX, 1);
  AddMember(&m_nTargetY, 1);
  // Takes two strings starting at m_strName, so m_strText must stay declared directly after it.
  AddStrings(&m_strName, 2);
}

void CharaData::Load(DataFile& file) {
  DataObject::Load(file);
  m_nEventSlot = 0;
}

void CharaData::Save(DataFile& file) {
  m_nEventSlot = 0;
  DataObject::Save(file);
}

void CharaData::Reset() {
  m_nClass = 1;
  m_nLevel = 1;
  for (int i = 0; i < STAT_COUNT; ++i) {
    m_Param[i].DataObject::Reset();
    m_Param[i].m_nIndex = i;
  }
  for (ItemStack& e : m_Equip) e.DataObject::Reset();
  m_Aptitude.clear();
  m_Skills.clear();
  m_SkillAtLevel.clear();
}

// The call names CharaData::Load explicitly because a virtual call would enter FriendData::Load,
// which calls this method, and never end. The reading order must match SaveUnitBody step by step.
void CharaData::LoadUnitBody(DataFile& file) {
  CharaData::Load(file);  // the record part, by the most derived registration
  for (ParamBlock& p : m_Param) p.Load(file);
  for (ItemStack& e : m_Equip) e.Load(file);
  for (Vector<int>& g : m_Growth) ReadIntList(file, g);
  ReadIntList(file, m_Aptitude);
  ReadLearnedSkillList(m_Skills, file);
  ReadSkillAtLevelList(m_SkillAtLevel, file);
}

void CharaData::SaveUnitBody(DataFile& file) {
  CharaData::Save(file);
  for (ParamBlock& p : m_Param) p.Save(file);
  for (ItemStack& e : m_Equip) e.Save(file);
  for (const Vector<int>& g : m_Growth) WriteIntList(file, g);
  WriteIntList(file, m_Aptitude);
  WriteRecordList(file, m_Skills);
  WriteRecordList(file, m_SkillAtLevel);
}

// ---------------------------------------------------------------- FriendData

FriendData::FriendData() {
  Register(DATA_VERSION);
  FriendData::Reset();
}

void FriendData::RegisterMembers(int v) {
  // Must come first, since the base version clears the member list before filling it.
  CharaData::RegisterMembers(v);
  AddMember(&m_nFriendExtra1, 1);
  AddMember(&m_nFriendExtra2, 1);
  AddMember(&m_bHireAtStart, 1);
  AddMember(&m_bStayForHire, 1);
  if (v >= 76) AddMember(&m_bNoRelease, 1);
}

void FriendData::Load(DataFile& file) {
  LoadUnitBody(file);
  Validate();
}

void FriendData::Save(DataFile& file) {
  Validate();
  SaveUnitBody(file);
}

void FriendData::Reset() {
  DataObject::Reset();
  CharaData::Reset();
  Validate();
  // The flags are set last because the reset at the top covers these members too.
  m_bEnemy = 0;
  m_bRandomName = 1;
  m_bRandomGrowth = 1;
  m_bRandomSkill = 1;
  m_bHireAtStart = 1;
  m_bStayForHire = 1;
  m_bNoRelease = 0;
}

void FriendData::ClearActed() { m_bPlaced = m_bActed = 0; }

void FriendData::ResetStageState() { m_bPlaced = m_bActed = m_bDead = 0; }

void FriendData::RestoreAfterStage() {
  m_bPlaced = m_bActed = 0;
  RecoverAll();
  // Without the system setting a fallen unit stays marked dead, even though RecoverAll has already
  // run for it.
  if (g_SystemData.m_bReviveAfterStage) m_bDead = 0;
}

namespace {
// base + level x perLevel, kept within int for data of any size.
int LevelPrice(int base, int level, int perLevel) {
  // The sum is formed in 64 bits and then limited: base 100, level 5 and 20 per level give 200,
  // while level 2 at 2000000000 per level would be 4000000000 and becomes 2147483647.
  return static_cast<int>(std::clamp<int64_t>(int64_t{base} + int64_t{level} * perLevel, INT_MIN, INT_MAX));
}
}  // namespace

int FriendData::GetHireCost() const {
  return m_nClass == 0 ? 0 : LevelPrice(g_SystemData.m_nHireBase, m_nLevel, g_SystemData.m_nHirePerLevel);
}

int FriendData::GetReviveCost() const {
  return m_nClass == 0 ? 0 : LevelPrice(g_SystemData.m_nReviveBase, m_nLevel, g_SystemData.m_nRevivePerLevel);
}

int FriendData::GetReleaseValue() const {
  if (m_nClass == 0 || m_bNoRelease) return 0;
  return LevelPrice(g_SystemData.m_nReleaseBase, m_nLevel, g_SystemData.m_nReleasePerLevel);
}

// ---------------------------------------------------------------- lists

void ReadLearnedSkillList(Vector<LearnedSkill>& list, DataFile& file) {
  list.clear();
  ReadRecordList(file, list, LearnedSkill());
}

void ReadSkillAtLevelList(Vector<SkillAtLevel>& list, DataFile& file) {
  list.clear();
  ReadRecordList(file, list, SkillAtLevel());
}

FriendData UnitListPrototype(FriendData unit) {
  for (Vector<int>& g : unit.m_Growth) g = Vector<int>();
  return unit;
}

int CountFriends(const Vector<FriendData>& list) {
  // Free slots of class 0 stay in the list, so the result can be smaller than the list's size.
  return static_cast<int>(std::count_if(list.begin(), list.end(), [](const FriendData& f) { return f.m_nClass != 0; }));
}

// ---------------------------------------------------------------- party store

namespace {
// Both pointers are borrowed, so what they point to must outlive the binding or be unbound with
// nulls first.
Vector<ItemStack>* g_partyItems = nullptr;
int* g_partyScout = nullptr;
}  // namespace

void BindPartyStore(Vector<ItemStack>* items, int* scoutPoint) {
  g_partyItems = items;
  g_partyScout = scoutPoint;
}

Vector<ItemStack>& PartyItems() {
  // Created on first use and kept for the rest of the run. Items put here are not carried over by
  // a later bind, and a reference obtained before a bind still leads to the old inventory.
  static Vector<ItemStack> standIn;
  return g_partyItems ? *g_partyItems : standIn;
}

int PartyScoutPoint() { return g_partyScout ? *g_partyScout : 1; }
