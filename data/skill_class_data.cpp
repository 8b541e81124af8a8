/*
 * Maps skill, class and unit skill records to their file form. RegisterMembers names the members
 * that DataObject loads, saves and resets, and the overrides add version conversion, extra lists
 * and clamping around those base calls. SkillData::Validate and ClassData::FitLists measure
 * against g_SystemData, so the system database must be filled before records are built, read or
 * saved; with it empty, categories and elements become 0 and the class lists shrink to nothing.
 */
#include "data/skill_class_data.h"

#include <algorithm>

#include "data/system_data.h"

const char* const g_szSkillEffectName[SKILLEFFECT_COUNT + 1] = {"武器攻撃", "魔法攻撃", "回復", "ダメージ軽減",
                                                                "時間",     "補助",     "地形", ""};
const char* const g_szSkillTargetName[SKILLTARGET_COUNT + 1] = {"自分", "相手", "時間", "地形", ""};

// ---------------------------------------------------------------- SkillData

SkillData::SkillData() {
  Register(DATA_VERSION);
  // The number members have no initialisers, so this Reset gives them their first values. It
  // follows Register because it works on the registered members.
  Reset();
}

void SkillData::RegisterMembers(int v) {
  ClearMembers();
  AddMember(&m_nExtra1, 1);
  AddMember(&m_nIndex, 1);
  AddMember(&m_nCost, 1);
  AddMember(&m_nCategory, 1);
  AddMember(&m_nEffectType, 1);
  AddMember(&m_nTarget, 1);
  AddMember(&m_nElement, 1);
  AddMember(&m_nHit, 1);
  AddMember(&m_nPower, 1);
  AddMember(&m_nCritical, 1);
  AddMember(m_nValue, 9);
  AddMember(&m_nExtra2, 1);
  AddMember(&m_nExtra3, 1);
  AddMember(&m_bQuick, 1);
  AddMember(&m_nAnime, 1);
  AddMember(&m_nColorAnime, 1);
  AddMember(&m_nLearnBase, 1);
  AddMember(&m_nLearnPerAptitude, 1);
  AddMember(&m_nLearnLevelMin, 1);
  AddMember(&m_nLearnLevelMax, 1);
  AddMember(&m_nLevelCutOld, 1);
  // The old integer stays registered in every version, so newer files carry both values.
  if (v >= 96) AddMember8(&m_dLevelCut, 1);
  AddStrings(&m_strName, 4);
}

void SkillData::Load(DataFile& file) {
  DataObject::Load(file);
  // An older file has no double to load; a stored integer of 3 becomes 3.0 here.
  if (file.Version() < 96) m_dLevelCut = m_nLevelCutOld;
  Validate();
}

void SkillData::Save(DataFile& file) {
  Validate();
  DataObject::Save(file);
}

void SkillData::Reset() {
  DataObject::Reset();
  Validate();
  m_nHit = 100;
}

void SkillData::Validate() {
  // The unsigned cast lets one comparison catch both ends: with 5 categories, 0 to 4 pass, while 5
  // and -1 (read as 4294967295) become 0.
  if (static_cast<unsigned>(m_nCategory) >= static_cast<unsigned>(g_SystemData.m_SkillCategory.count()))
    m_nCategory = 0;
  if (static_cast<unsigned>(m_nElement) >= static_cast<unsigned>(g_SystemData.m_Element.count())) m_nElement = 0;
}

int SkillData::GetTargetSide(int side) const {
  switch (m_nTarget) {
    case SKILLTARGET_SELF: return side == 1 ? 1 : 0;
    case SKILLTARGET_OPPONENT: return side == 1 ? 0 : 1;
    case SKILLTARGET_TIME: return 2;
    case SKILLTARGET_LAND: return 3;
    default: return 0;
  }
}

// ---------------------------------------------------------------- ClassData

ClassData::ClassData() {
  Register(DATA_VERSION);
  Reset();
}

void ClassData::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nIndex, 1);
  AddMember(&m_nPicture, 1);
  AddMember(&m_nMove, 1);
  AddMember(&m_bUniformCost, 1);
  AddMember(&m_nExpRate, 1);
  AddMember(&m_nMaxLevel, 1);
  AddMember(m_nStatLv1, 9);
  AddMember(m_nStatMax, 9);
  AddStrings(&m_strName, 1);
}

void ClassData::Load(DataFile& file) {
  DataObject::Load(file);
  ReadIntList(file, m_Aptitude);
  ReadIntList(file, m_Resist);
  // The lists arrive with the lengths they were saved with, which may differ from the present
  // system database: 6 saved aptitudes against 8 categories gain two zeros.
  FitLists();
}

void ClassData::Save(DataFile& file) {
  FitLists();
  DataObject::Save(file);
  WriteIntList(file, m_Aptitude);
  WriteIntList(file, m_Resist);
}

void ClassData::Reset() {
  DataObject::Reset();
  // Must come before the resistance fill below, which reaches only entries that already exist;
  // entries added here start at 0.
  FitLists();
  m_nMove = 4;
  m_nPicture = 1;
  m_nExpRate = 100;
  m_nMaxLevel = 30;
  std::fill(std::begin(m_nStatLv1), std::end(m_nStatLv1), 1);
  std::fill(std::begin(m_nStatMax), std::end(m_nStatMax), 1);
  std::fill(m_Resist.begin(), m_Resist.end(), 100);
}

void ClassData::FitLists() {
  m_Aptitude.resize(g_SystemData.m_SkillCategory.size());
  m_Resist.resize(g_SystemData.m_Element.size());
}

// Limits the result without changing the record: 0 gives 1 and 1200 gives 999.
int ClassMaxLevel(const ClassData& c) { return std::clamp(c.m_nMaxLevel, 1, 999); }

// ---------------------------------------------------------------- unit skill records

void LearnedSkill::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nSkill, 1);
}

void SkillAtLevel::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nSkill, 1);
  AddMember(&m_nLevel, 1);
}

// ---------------------------------------------------------------- lists

void ReadSkillList(Vector<SkillData>& list, DataFile& file) { ReadRecordList(file, list, SkillData()); }

void ReadClassList(Vector<ClassData>& list, DataFile& file) {
  // A class record holds at least N, M and its two list counts.
  ReadRecordList(file, list, ClassData(), 16);
}
