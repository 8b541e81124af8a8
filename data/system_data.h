#pragma once
// The game's system database (data\database\System.dat): title, growth and EX
// parameters, prices, battle timing and coefficients, difficulty, the enable
// flags of every command menu, elements and categories, default music and the
// System.ini keys. Read once, as the first file at start-up, and only read
// afterwards.
#include <string>

#include "data/data_object.h"

// The enable flag of one menu command (1 = offered). A fresh entry is 1.
class CommandFlag : public DataObject {
 public:
  int m_nEnable = 1;
  CommandFlag() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

// An element: an int the runtime never reads, and a name it never shows.
class ElementEntry : public DataObject {
 public:
  int m_nUnused = 0;
  std::string m_strName;
  ElementEntry() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

// A skill or item category: its icon number and its name.
class CategoryEntry : public DataObject {
 public:
  int m_nIcon = 0;
  std::string m_strName;
  CategoryEntry() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

// One System.ini key with its default value.
class IniKeyEntry : public DataObject {
 public:
  int m_nUnused = 0;
  int m_nDefault = 0;
  std::string m_strKey;
  std::string m_strUnused;
  IniKeyEntry() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // Sets the key and its default, and 0 into the unread int.
  void Set(const char* key, int def);
};

// Command list sizes.
constexpr int CAMPCMD_COUNT = 12;
constexpr int PLACECMD_COUNT = 7;
constexpr int UNITCMD_COUNT = 5;
constexpr int SYSCMD_COUNT = 4;
constexpr int BATTLECMD_COUNT = 4;
constexpr int INIKEY_COUNT = 8;

class SystemData : public DataObject {
 public:
  int m_nRangeRule;              // 0: a cell costing more than the class movement is never entered
  int m_nBonusMin, m_nBonusMax;  // random bonus points of a new unit
  double m_dBonusPerLevel;
  int m_bBonusCap;
  int m_nAptitudeMin, m_nAptitudeMax;
  double m_dAptitudePerLevel;
  int m_bAptitudeCap;
  int m_bScout;
  double m_dBonusWeight[9];
  int m_nEnemyStatPercent[9];
  int m_nExpBase;
  double m_dExpPerLevel;
  double m_dExpKillFactor;
  int m_bMoveAfterKill;
  int m_bAutoTurnEnd;
  int m_nHireBase, m_nHirePerLevel;
  int m_bReviveAfterStage;
  int m_nReviveBase, m_nRevivePerLevel;
  int m_nReleaseBase, m_nReleasePerLevel;
  int m_nSellPercent;
  int m_nBattleTime;      // gauge ticks
  int m_nGaugeStart[2];   // initiating unit, other unit
  int m_nSpeedWeight[2];  // percent
  int m_bFirstStrike;
  int m_nSpeedAdd;
  double m_dExpectedActions[2];  // derived: recomputed on every load and save
  double m_dHitCoef, m_dCriticalCoef, m_dAttackCoef, m_dDefenceCoef;
  int m_nVarianceMin, m_nVarianceMax;
  int m_nHealPercent;
  int m_bNoCostWithoutEffect;
  int m_nDifficultyStart, m_nDifficultyMax;
  int m_bDifficultyPercent;
  int m_nDifficultyGrowth[9];

  // Default music in stage, battle, world map, title order; then the title.
  std::string m_strBgm[4];
  std::string m_strTitle;

  Vector<CommandFlag> m_CampCmd;
  Vector<CommandFlag> m_PlaceCmd;
  Vector<CommandFlag> m_UnitCmd;
  Vector<CommandFlag> m_SysCmd;
  Vector<CommandFlag> m_BattleCmd;
  Vector<ElementEntry> m_Element;
  Vector<CategoryEntry> m_SkillCategory;
  Vector<CategoryEntry> m_ItemCategory;
  Vector<IniKeyEntry> m_IniKey;

  // Registered at 410 with the defaults of Init.
  SystemData();
  void RegisterMembers(int version) override;
  // Members by the file's version, then the lists (each emptied and read; the
  // key list only from version 326), the derived values and the migrations of
  // older versions.
  void Load(DataFile& file) override;
  // The derived values, the members and every list, the key list included.
  void Save(DataFile& file) override;

  // The defaults: zeroed members with the built-in values, the derived values,
  // the command lists at their sizes (new entries 1), at least two elements and
  // one category of each kind, the eight default key rows.
  void Init();
  void UpdateDerived();
  // The expected number of actions in one battle of the initiating and the
  // other unit, from the time limit, the starting gauges, the speed weights and
  // the first-strike option. Both speed weights 0 give 0 for both.
  static void CalcDerived(double out[2], int timeLimit, const int gauge[2], const int weight[2], int firstStrike);
  // Reads the key list (emptied first).
  void LoadIniKeys(Vector<IniKeyEntry>& list, DataFile& file);
};

extern SystemData g_SystemData;

// Loads data\database\System.dat into g_SystemData (carriage returns removed).
// False when the file cannot be opened; start-up then fails with its box.
bool LoadSystemData();
