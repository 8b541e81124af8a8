#pragma once
// A unit of the game, friend or enemy (`CharaData`), its component records,
// the allies' record `FriendData` with the Friend.dat database, and the rules
// that live on a unit: validation, set-up from the class, growth and level-up,
// EX, skills, equipment against the party inventory, recovery.
//
// Stat order of every nine-element array: 0 HP, 1 SP, 2 こうげき, 3 まもり,
// 4 まりょく, 5 ていこう, 6 わざ, 7 はんのう, 8 はやさ.
//
// The rules run on the game thread (the debug keys call some of them on the
// main thread while the game thread is held); they draw random numbers from
// GameRand.
#include <string>

#include "data/data_object.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"

// The draw members declared here are defined in game/ui/: records draw nothing
// themselves, and data/ stays below the drawing layer.
class Event;
struct SD;

enum STAT {
  STAT_HP,
  STAT_SP,
  STAT_ATTACK,
  STAT_DEFENCE,
  STAT_MAGIC,
  STAT_RESIST,
  STAT_SKILL,
  STAT_REACTION,
  STAT_SPEED,
  STAT_COUNT
};

// One stat of a unit: stat number, base value (the maximum for HP and SP) and
// current value (HP or SP left, or the stat with equipment).
class ParamBlock : public DataObject {
 public:
  int m_nIndex = 0;
  int m_nBase = 0;
  int m_nNow = 0;
  ParamBlock() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

class CharaData : public DataObject {
 public:
  int m_nIndex;
  int m_bRandomName;  // the name is drawn from data\RandomName.txt at set-up
  int m_bEnemy;       // side: 0 friend, 1 enemy
  int m_bLeader;
  int m_nClass;  // 0: no unit (a free party slot)
  int m_nLevel;
  int m_nMaxLevel;
  int m_nExp;            // toward the next level, 0..99
  int m_nStatLv1[9];     // own level-1 stats; 0 takes the class's
  int m_nStatMax[9];     // own highest-level stats; 0 takes the class's
  int m_nStatLv1Eff[9];  // effective level-1 stats (set-up result)
  int m_nStatMaxEff[9];
  int m_nGrowthRest[9];  // growth carried between levels, hundredths of a point
  int m_bGrows[9];
  int m_bRandomGrowth;
  int m_bRandomSkill;
  int m_bPlaced;
  int m_bActed;
  int m_bDead;
  int m_nX, m_nY;
  int m_nGroup;
  int m_nTargetX, m_nTargetY;  // target cell of the map behaviour
  std::string m_strName, m_strText;

  ParamBlock m_Param[STAT_COUNT];
  ItemStack m_Equip[2];              // 0 weapon, 1 other equipment
  Vector<int> m_Growth[STAT_COUNT];  // per level, hundredths: entry l is added on reaching level l + 1
  Vector<int> m_Aptitude;            // per skill category
  Vector<LearnedSkill> m_Skills;
  Vector<SkillAtLevel> m_SkillAtLevel;

  // The map event attached to the unit: set by the stage, never stored (its
  // 4-byte slot in files from version 72 is written as 0 and ignored when read)
  // and not carried by a copy of the unit.
  RunTimeLink<Event> m_lpEvent;

  // The least bytes one unit body takes in a file.
  static constexpr size_t kMinBodyBytes = 144;

  CharaData();
  virtual ~CharaData() = default;
  CharaData(const CharaData&) = default;
  CharaData& operator=(const CharaData&) = default;
  CharaData(CharaData&&) = default;
  CharaData& operator=(CharaData&&) = default;

  void RegisterMembers(int version) override;
  // The members and texts only; the unit classes read and write the body.
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // Class 1, level 1, stat blocks zeroed with their stat numbers, equipment
  // empty, aptitudes and both skill lists emptied. Other members untouched.
  virtual void Reset();
  // Random name, stats and growth from the class, level offset by the party's
  // scout points for a friend, then the remembered level.
  virtual void Setup();
  // The unit's 32 x 32 map chip at (x, y); a plain unit draws nothing.
  virtual void DrawChip(SD* dst, int x, int y, int flag);

  // --- the rules ---
  // After every load and before every save: class, level, growth lists,
  // equipment and skill ids brought within the tables; Recalc. Nothing when the
  // class table is empty.
  void Validate();
  // A name from data\RandomName.txt; 1 when one was taken, 0 (name unchanged)
  // when the file is missing or holds no counted line.
  int SetRandomName();
  void SetupFromClass(int randomGrowth, int levelOffset);
  // Every remainder 50 for an enemy or without random growth; else 0..90 drawn.
  void RollGrowthRemainders();
  // Grows the unit from level 1 to `level` (within 1..m_nMaxLevel).
  void SetLevel(int level);
  // Applies the EX held: a level per 100.
  void LevelUp();
  int CalcExpGain(int opponentLevel, int opponentFell) const;
  // For each stat the unit does not fix itself: base = percent of the base,
  // rounded half away from zero, within 0..999; then Recalc.
  void ApplyStatPercent(const int percents[STAT_COUNT]);
  // Current values from the bases and the equipment.
  void Recalc();
  void RecoverAll();

  // 1 when added to the first empty entry; 0 for skill 0, a skill already
  // learned, or no empty entry.
  int LearnSkill(int skill);
  // Learns and removes the skill-at-level entries up to `level`; removes
  // entries of skill 0.
  void LearnLevelSkills(int level);
  int CountSkills() const;
  // The index of the entry holding the skill; -1 when it is not learned.
  int FindSkill(int skill) const;
  // The index of the first entry whose skill has the effect type; 0 when none.
  int FindSkillByEffect(int effectType) const;

  // Equips the chosen stack's item in slot 0 (weapon) or 1 (other equipment)
  // against the party inventory: the old item goes back, one of the new is
  // taken. 0 (nothing changed) when the old item's party stack is full. The
  // caller offers only items of the slot's kind.
  int Equip(int slot, const ItemStack& chosen);
  // Puts the slot's item back into the party inventory; 0 when its stack is
  // full. An empty slot counts as done.
  int Unequip(int slot);
  void UnequipAll();
  // The weapon's hit, or 90 without a weapon.
  int GetWeaponHit() const;
  // Moves the attached event to the unit's cell: 1, or 0 without one.
  int SyncAttachedEvent();

  // --- the panels (nothing for class 0) ---
  // The class's 48 x 48 face from surface 7, keyed.
  void DrawFace(SD* dst, int x, int y) const;
  // The 608 x 160 information window: face, name, class, level, EX, movement,
  // stats (with their base values when showBase), the description in a window
  // below, and both equipment rows.
  void DrawInfo(SD* dst, int x, int y, int showBase) const;
  // A 208-pixel window of `rows` learned skills from `first` under the SP
  // line; a skill costing more SP than is left is drawn in style 1.
  void DrawSkills(SD* dst, int x, int y, int first, int rows) const;

 protected:
  // The unit body: the record, nine stat blocks, two equipment slots, nine
  // growth lists, aptitudes, learned skills, skills at level.
  void LoadUnitBody(DataFile& file);
  void SaveUnitBody(DataFile& file);

 private:
  int m_nEventSlot = 0;  // the link's slot in files: always 0
};

class FriendData : public CharaData {
 public:
  int m_nFriendExtra1;
  int m_nFriendExtra2;
  int m_bHireAtStart;  // offered for hire when a new game starts
  int m_bStayForHire;  // stays in the hire list after being hired
  int m_bNoRelease;    // cannot be released; release value 0

  FriendData();
  void RegisterMembers(int version) override;
  // The unit body, then Validate.
  void Load(DataFile& file) override;
  // Validate, then the unit body.
  void Save(DataFile& file) override;
  // Zeroed, the unit reset and validated, then a friend with random name,
  // growth and skills, hired at start and staying for hire.
  void Reset() override;
  // Nothing for class 0 or a fallen unit. The class picture's friend chip from
  // the map-character sheet, or from its recoloured copy when the state flag
  // chosen by `flag` is set (m_bPlaced when flag is not 0, else m_bActed); a
  // leader also gets the leader mark.
  void DrawChip(SD* dst, int x, int y, int flag) override;

  void ClearActed();
  void ResetStageState();
  // Recovers the unit, and revives it when the system database says so.
  void RestoreAfterStage();
  // Prices from the system database; 0 for class 0 (and for a unit that
  // cannot be released).
  int GetHireCost() const;
  int GetReviveCost() const;
  int GetReleaseValue() const;
};

// Reads a unit's skill lists: count, list emptied and refilled with fresh
// entries, each loaded.
void ReadLearnedSkillList(Vector<LearnedSkill>& list, DataFile& file);
void ReadSkillAtLevelList(Vector<SkillAtLevel>& list, DataFile& file);
// `unit` as the start of each new entry of a unit list being read: without
// its growth lists, which each unit's load reads from the file and its
// validation then sizes from the class, so copies of them would only be
// replaced.
FriendData UnitListPrototype(FriendData unit);
// The number of entries with a class.
int CountFriends(const Vector<FriendData>& list);

extern Vector<FriendData> g_FriendTable;
// Loads data\database\Friend.dat (carriage returns removed, ids set to
// positions, record 0 made no unit). False when the file cannot be opened.
bool LoadFriendTable();

// The party inventory and scout points that equipping and friend set-up work
// against: the game progress binds its own members here once it exists. Until
// then, and after a bind of nulls, they are an inventory of their own (empty)
// and 1 point.
void BindPartyStore(Vector<ItemStack>* items, int* scoutPoint);
Vector<ItemStack>& PartyItems();
int PartyScoutPoint();
