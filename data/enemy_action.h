#pragma once
// The behaviour entries of an enemy: its map behaviour (MapAIAction: whom to go
// for on the stage map and what to do there) and its battle patterns
// (EnemyAction with EnemyActionCond conditions). The stage's placements carry
// their own map behaviour, which replaces the Enemy.dat record's.
#include <cstdint>

#include "data/data_object.h"
#include "data/stage_bounds.h"

class PosGroup;

// Where a map-behaviour target may be.
enum MAPAIRANGE : int32_t {
  MAPAIRANGE_MAP = 0,
  MAPAIRANGE_REACH = 1,
  MAPAIRANGE_NEIGHBOURS = 2,
};

// Whom or what a map-behaviour entry goes for.
enum MAPAITARGET : int32_t {
  MAPAITARGET_NEAREST_FRIEND = 0,
  MAPAITARGET_WEAPON_FRIEND = 1,
  MAPAITARGET_MAGIC_FRIEND = 2,
  MAPAITARGET_WEAKEST_FRIEND = 3,
  MAPAITARGET_LEADER = 4,
  MAPAITARGET_NEAREST_ALLY = 5,
  MAPAITARGET_WOUNDED_ALLY = 6,
  MAPAITARGET_SELF = 7,
  MAPAITARGET_DESTINATION = 8,
};

// What the enemy does at the target.
enum MAPAIMODE : int32_t {
  MAPAIMODE_WAIT = 0,
  MAPAIMODE_BATTLE = 1,
  MAPAIMODE_HEAL = 2,
};

// What a battle pattern does.
enum ENEMYACTKIND : int32_t {
  ENEMYACTKIND_ATTACK = 0,
  ENEMYACTKIND_SKILL = 1,
  ENEMYACTKIND_QUICK = 2,
};

// Whose value a condition tests; any other value: the condition holds for the
// types 0 to 12.
enum ENEMYCONDSUBJECT : int32_t {
  ENEMYCONDSUBJECT_SELF = 0,
  ENEMYCONDSUBJECT_OPPONENT = 1,
};

// Which value a condition tests: 0..8 the stats in stat order, then these.
enum ENEMYCONDTYPE : int32_t {
  ENEMYCONDTYPE_HP = 0,
  ENEMYCONDTYPE_SPEED = 8,
  ENEMYCONDTYPE_CLASS = 9,
  ENEMYCONDTYPE_LEVEL = 10,
  ENEMYCONDTYPE_TURN = 11,
  ENEMYCONDTYPE_TURNSLEFT = 12,
  ENEMYCONDTYPE_TIME = 13,
  ENEMYCONDTYPE_LAND = 14,
};

// Label tables, each ending with one empty label; nothing reads them.
extern const char* const g_szMapAIRangeName[4];
extern const char* const g_szMapAITargetName[10];
extern const char* const g_szMapAIModeName[4];
extern const char* const g_szEnemyActKindName[4];
extern const char* const g_szEnemyCondSubjectName[3];
extern const char* const g_szEnemyCondTypeName[16];

// One entry of the map behaviour.
class MapAIAction final : public DataObject {
 public:
  int m_nRange = 0;
  int m_nTarget = 0;
  int m_nMode = 0;
  int m_nSkill = 0;
  int m_nDestGroup = 0;
  // The stage's group at m_nDestGroup, set when the stage's roster is built.
  RunTimeLink<PosGroup> m_lpDestGroup;

  MapAIAction() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // A skill not below the skill count becomes 0; a destination group of -1 or
  // not below the group count becomes 0 (both compared unsigned). The group
  // check waits while the bounds' groups are pending.
  void Validate(const StageBounds& bounds);
};

// One condition of a battle pattern.
class EnemyActionCond final : public DataObject {
 public:
  int m_nSubject = 0;
  int m_nType = 0;
  int m_nValue = 0;
  int m_nCompare = 0;
  int m_bPercent = 0;

  EnemyActionCond() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
};

// One battle pattern.
class EnemyAction final : public DataObject {
 public:
  int m_nKind = ENEMYACTKIND_ATTACK;
  int m_nSkill = 1;
  int m_nPriority = 1;
  int m_nWeight = 10;
  Vector<EnemyActionCond> m_Conds;

  EnemyAction() { Register(DATA_VERSION); }
  void RegisterMembers(int version) override;
  // The record, then its conditions.
  void Load(DataFile& file) override;
  void Save(DataFile& file) override;
  // Attack, skill 1, priority 1, weight 10, no conditions.
  void Reset();
};

// The list readers: the count, the list resized to it with copies of a fresh
// prototype (entries already there keep their values), each element's Load.
void ReadMapAIActionList(Vector<MapAIAction>& list, DataFile& file);
void ReadEnemyActionList(Vector<EnemyAction>& list, DataFile& file);
void LoadEnemyActionConds(Vector<EnemyActionCond>& list, DataFile& file);
