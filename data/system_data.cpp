/*
 * Holds the system settings with their built-in defaults and moves them between memory and a
 * versioned file. Construction registers the members and then applies the defaults. Loading reads
 * the members, then the lists in the order in which saving writes them, recomputes the derived
 * action counts, and finally adjusts what older versions lack. The small entry classes each
 * register their own members, and one template reads every list of them.
 */
#include "data/system_data.h"

#include "data/rules_math.h"

void CommandFlag::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nEnable, 1);
}

void ElementEntry::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nUnused, 1);
  AddStrings(&m_strName, 1);
}

void CategoryEntry::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nIcon, 1);
  AddStrings(&m_strName, 1);
}

void IniKeyEntry::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nUnused, 1);
  AddMember(&m_nDefault, 1);
  AddStrings(&m_strKey, 2);
}

void IniKeyEntry::Set(const char* key, int def) {
  m_strKey = key;
  m_nDefault = def;
  m_nUnused = 0;
}

namespace {

struct IniKeyDefault {
  const char* key;
  int value;
};
const IniKeyDefault kIniKeys[INIKEY_COUNT] = {
    {"Direct3D", 0}, {"Bgm", 1},        {"SeVolume", 0}, {"WindowMode", 1},
    {"Bpp", 0},      {"FrameRate", 60}, {"VSync", 2},    {"TestMode", 1},
};

// The least bytes an entry of these lists takes in a file.
constexpr size_t kMinEntryBytes = 8;

template <class T>
void ReadEntryList(DataFile& file, Vector<T>& list) {
  list.clear();
  ReadRecordList(file, list, T(), kMinEntryBytes);
}

}  // namespace

SystemData::SystemData() {
  Register(DATA_VERSION);
  Init();
}

void SystemData::RegisterMembers(int v) {
  // Starts from an empty registration, so registering again for another version does not add
  // members twice. Each bound below is the first version that has the member; moving one changes
  // what is registered for older versions.
  ClearMembers();
  if (v >= 325) AddMember(&m_nRangeRule, 1);
  AddMember(&m_nBonusMin, 1);
  AddMember(&m_nBonusMax, 1);
  AddMember8(&m_dBonusPerLevel, 1);
  AddMember(&m_bBonusCap, 1);
  AddMember(&m_nAptitudeMin, 1);
  AddMember(&m_nAptitudeMax, 1);
  AddMember8(&m_dAptitudePerLevel, 1);
  AddMember(&m_bAptitudeCap, 1);
  AddMember(&m_bScout, 1);
  if (v >= 91) {
    AddMember8(m_dBonusWeight, 9);
    AddMember(m_nEnemyStatPercent, 9);
  }
  AddMember(&m_nExpBase, 1);
  AddMember8(&m_dExpPerLevel, 1);
  AddMember8(&m_dExpKillFactor, 1);
  if (v >= 321) AddMember(&m_bMoveAfterKill, 1);
  if (v >= 322) AddMember(&m_bAutoTurnEnd, 1);
  AddMember(&m_nHireBase, 1);
  AddMember(&m_nHirePerLevel, 1);
  AddMember(&m_bReviveAfterStage, 1);
  AddMember(&m_nReviveBase, 1);
  AddMember(&m_nRevivePerLevel, 1);
  if (v >= 77) {
    AddMember(&m_nReleaseBase, 1);
    AddMember(&m_nReleasePerLevel, 1);
  }
  if (v >= 84) AddMember(&m_nSellPercent, 1);
  if (v >= 74) {
    AddMember(&m_nBattleTime, 1);
    AddMember(m_nGaugeStart, 2);
    AddMember(m_nSpeedWeight, 2);
    if (v >= 104) {
      AddMember(&m_bFirstStrike, 1);
      AddMember(&m_nSpeedAdd, 1);
    }
    AddMember8(m_dExpectedActions, 2);
  }
  if (v >= 88) {
    AddMember8(&m_dHitCoef, 1);
    AddMember8(&m_dCriticalCoef, 1);
    AddMember8(&m_dAttackCoef, 1);
    AddMember8(&m_dDefenceCoef, 1);
  }
  if (v >= 80) {
    AddMember(&m_nVarianceMin, 1);
    AddMember(&m_nVarianceMax, 1);
  }
  if (v >= 76) AddMember(&m_nHealPercent, 1);
  if (v >= 101) AddMember(&m_bNoCostWithoutEffect, 1);
  if (v >= 77) {
    AddMember(&m_nDifficultyStart, 1);
    AddMember(&m_nDifficultyMax, 1);
    AddMember(&m_bDifficultyPercent, 1);
    AddMember(m_nDifficultyGrowth, 9);
    AddStrings(m_strBgm, 4);
  }
  AddStrings(&m_strTitle, 1);
}

void SystemData::Init() {
  // The reset zeroes the members, so it has to come before the defaults that are not zero.
  DataObject::Reset();
  m_nRangeRule = 0;
  m_bBonusCap = 1;
  m_bAptitudeCap = 1;
  m_bScout = 1;
  m_nBattleTime = 27;
  m_nGaugeStart[0] = 500;
  m_nGaugeStart[1] = 0;
  m_nSpeedWeight[0] = m_nSpeedWeight[1] = 100;
  m_dHitCoef = 5.0;
  m_dCriticalCoef = m_dAttackCoef = m_dDefenceCoef = 1.0;
  m_nVarianceMin = 90;
  m_nVarianceMax = 110;
  m_nHealPercent = 50;
  m_bNoCostWithoutEffect = 1;
  m_bDifficultyPercent = 1;
  for (int& g : m_nDifficultyGrowth) g = 10;
  // Needs the battle time, gauges and weights set above. With 27 ticks, gauges 500 and 0 and equal
  // weights, both rates are 100 per tick, giving 3.2 and 2.7 actions.
  UpdateDerived();
  m_CampCmd.resize(CAMPCMD_COUNT);
  m_PlaceCmd.resize(PLACECMD_COUNT);
  m_UnitCmd.resize(UNITCMD_COUNT);
  m_SysCmd.resize(SYSCMD_COUNT);
  m_BattleCmd.resize(BATTLECMD_COUNT);
  // Command lists get an exact size, but elements and categories are only raised to a minimum, so
  // longer lists keep their entries.
  if (m_Element.count() < 2) m_Element.resize(2);
  if (m_SkillCategory.empty()) m_SkillCategory.resize(1);
  if (m_ItemCategory.empty()) m_ItemCategory.resize(1);
  m_IniKey.resize(INIKEY_COUNT);
  for (int i = 0; i < INIKEY_COUNT; ++i) m_IniKey[i].Set(kIniKeys[i].key, kIniKeys[i].value);
}

void SystemData::Load(DataFile& file) {
  DataObject::Load(file);
  ReadEntryList(file, m_Element);
  ReadEntryList(file, m_SkillCategory);
  ReadEntryList(file, m_ItemCategory);
  ReadEntryList(file, m_CampCmd);
  ReadEntryList(file, m_PlaceCmd);
  ReadEntryList(file, m_UnitCmd);
  ReadEntryList(file, m_SysCmd);
  ReadEntryList(file, m_BattleCmd);
  const int v = file.Version();
  // Below version 326 no key list is read, and m_IniKey keeps the rows it already had.
  if (v >= 326) LoadIniKeys(m_IniKey, file);
  // Replaces any action counts that came from the file with values computed from the loaded timing
  // members.
  UpdateDerived();

  if (v <= 70) m_UnitCmd.resize(UNITCMD_COUNT);
  if (v < 77) m_CampCmd.resize(CAMPCMD_COUNT);
  if (v < 103) {
    // おみせ became camp command 3: the later commands move up one place.
    m_CampCmd.resize(CAMPCMD_COUNT);
    // Runs from the top down so each flag is copied before it is overwritten: 11 takes 10, and so
    // on until 4 takes 3. Entry 3 keeps its value, so the new command starts with the flag of the
    // one it displaced.
    for (int i = CAMPCMD_COUNT - 1; i >= 4; --i) m_CampCmd[i].Copy(m_CampCmd[i - 1]);
  }
  // These members are not registered for such versions, so their values are set here instead of
  // being read.
  if (v < 321) m_bMoveAfterKill = 0;
  if (v < 322) m_bAutoTurnEnd = 0;
  if (v < 323) {
    m_PlaceCmd.resize(PLACECMD_COUNT);
    m_PlaceCmd[6].m_nEnable = 0;  // ひきかえす
  }
  if (v < 325) m_nRangeRule = 1;
}

void SystemData::Save(DataFile& file) {
  // Comes before the members are written, so the stored action counts match the current timing
  // values.
  UpdateDerived();
  DataObject::Save(file);
  WriteRecordList(file, m_Element);
  WriteRecordList(file, m_SkillCategory);
  WriteRecordList(file, m_ItemCategory);
  WriteRecordList(file, m_CampCmd);
  WriteRecordList(file, m_PlaceCmd);
  WriteRecordList(file, m_UnitCmd);
  WriteRecordList(file, m_SysCmd);
  WriteRecordList(file, m_BattleCmd);
  WriteRecordList(file, m_IniKey);
}

void SystemData::LoadIniKeys(Vector<IniKeyEntry>& list, DataFile& file) { ReadEntryList(file, list); }

void SystemData::UpdateDerived() {
  CalcDerived(m_dExpectedActions, m_nBattleTime, m_nGaugeStart, m_nSpeedWeight, m_bFirstStrike);
}

void SystemData::CalcDerived(double out[2], int timeLimit, const int gauge[2], const int weight[2], int firstStrike) {
  const double a = weight[0] * 10.0, b = weight[1] * 10.0, s = a + b;
  if (s == 0) {
    out[0] = out[1] = 0;
    return;
  }
  // The two rates share about 200 gauge points per tick in proportion to the weights: 150 and 50
  // give 150 and 50, and 100 and 100 give 100 each.
  const int r0 = TruncToInt(a / s * 200), r1 = TruncToInt(b / s * 200);
  int64_t t1 = timeLimit;
  // Adding just under 1 before truncating rounds the fill time up. With 27 ticks, gauge 500 and
  // rate 100, filling takes 5 ticks, one more is subtracted, and the other unit keeps 21.
  if (firstStrike) {
    // The ticks the other unit waits while the initiating unit fills its gauge;
    // one that never fills it leaves the other no tick at all.
    t1 = r0 != 0 ? int64_t{timeLimit} - TruncToInt((1000.0 - gauge[0]) / r0 + 0.99999999999) - 1 : 0;
  }
  // A full gauge of 1000 is one action, hence the factor 0.001. The products are formed in 64 bits
  // so a long time limit cannot overflow them.
  out[0] = static_cast<double>(int64_t{timeLimit} * r0 + gauge[0]) * 0.001;
  out[1] = static_cast<double>(t1 * r1 + gauge[1]) * 0.001;
}
