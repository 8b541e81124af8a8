/*
 * Registers, checks, loads and saves an enemy's map behaviour and battle patterns. Each
 * RegisterMembers lists the plain integers that DataObject then handles in that order, while a
 * pattern's conditions are read and written separately after them. The list readers prepare a
 * prototype for new elements and hand over to ReadRecordList, so reading a pattern list reaches
 * EnemyAction::Load and, through it, the condition reader.
 */
#include "data/enemy_action.h"

const char* const g_szMapAIRangeName[4] = {"マップ全範囲内", "行動範囲内", "自分＋隣4マス内", ""};
const char* const g_szMapAITargetName[10] = {
    "最も近い味方",
    "最も効果的な味方（武器攻撃計算）",
    "最も効果的な味方（魔法攻撃計算）",
    "最もHPが低い味方",
    "リーダーの味方",
    "最も近い敵",
    "最も弱っている敵",
    "自分自身",
    "最も近い目的地",
    "",
};
const char* const g_szMapAIModeName[4] = {"待機", "戦闘", "回復", ""};
const char* const g_szEnemyActKindName[4] = {"攻撃", "スキル", "クイック", ""};
const char* const g_szEnemyCondSubjectName[3] = {"自分", "相手", ""};
const char* const g_szEnemyCondTypeName[16] = {
    "HP",     "SP",     "こうげき", "まもり", "まりょく",     "ていこう", "わざ", "はんのう",
    "はやさ", "クラス", "レベル",   "ターン", "残りターン数", "時間",     "地形", "",
};

namespace {
// A record without texts or lists of its own takes at least its two counts.
constexpr size_t kMinPlainRecordBytes = 8;
// A pattern adds the count of its conditions.
constexpr size_t kMinPatternBytes = 12;

// The casts turn a negative id into a huge value, so one comparison rejects both ends: with a
// count of 20, 19 passes while 20 and -1 fail.
bool IsBelowCount(int id, int count) { return static_cast<unsigned>(id) < static_cast<unsigned>(count); }
}  // namespace

void MapAIAction::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nRange, 1);
  AddMember(&m_nTarget, 1);
  AddMember(&m_nMode, 1);
  AddMember(&m_nSkill, 1);
  AddMember(&m_nDestGroup, 1);
}

void MapAIAction::Validate(const StageBounds& bounds) {
  if (!IsBelowCount(m_nSkill, bounds.skillCount)) m_nSkill = 0;
  // A group id can be judged only once the stage's groups are known; until then it stays as stored
  // and needs another Validate later.
  if (!bounds.groupsPending && (m_nDestGroup == -1 || !IsBelowCount(m_nDestGroup, bounds.groupCount))) m_nDestGroup = 0;
}

void EnemyActionCond::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nSubject, 1);
  AddMember(&m_nType, 1);
  AddMember(&m_nValue, 1);
  AddMember(&m_nCompare, 1);
  AddMember(&m_bPercent, 1);
}

void EnemyAction::RegisterMembers(int) {
  ClearMembers();
  AddMember(&m_nKind, 1);
  AddMember(&m_nSkill, 1);
  AddMember(&m_nPriority, 1);
  AddMember(&m_nWeight, 1);
}

void EnemyAction::Load(DataFile& file) {
  DataObject::Load(file);
  LoadEnemyActionConds(m_Conds, file);
}

// Must keep the order of Load, integers before conditions, or the file cannot be read back.
void EnemyAction::Save(DataFile& file) {
  DataObject::Save(file);
  WriteRecordList(file, m_Conds);
}

void EnemyAction::Reset() {
  DataObject::Reset();
  m_nSkill = 1;
  m_nPriority = 1;
  m_nWeight = 10;
  // The conditions are not a registered member, so the base reset does not reach them.
  m_Conds.clear();
}

void ReadMapAIActionList(Vector<MapAIAction>& list, DataFile& file) {
  MapAIAction proto;
  proto.DataObject::Reset();
  ReadRecordList(file, list, proto, kMinPlainRecordBytes);
}

void ReadEnemyActionList(Vector<EnemyAction>& list, DataFile& file) {
  EnemyAction proto;
  proto.Reset();
  ReadRecordList(file, list, proto, kMinPatternBytes);
}

void LoadEnemyActionConds(Vector<EnemyActionCond>& list, DataFile& file) {
  EnemyActionCond proto;
  proto.DataObject::Reset();
  ReadRecordList(file, list, proto, kMinPlainRecordBytes);
}
