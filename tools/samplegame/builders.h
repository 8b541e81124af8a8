#pragma once
// Small builders of the records a game is made of, shared by the fixture game
// and the sample game: each fills the fields that matter for a hand-made game
// and leaves the rest at the record's defaults. Events and commands are
// checked against the active stage bounds, as the loaders would check them.
#include <initializer_list>
#include <string>

#include "data/data_object.h"
#include "data/enemy_data.h"
#include "data/event_data.h"
#include "data/land_item_data.h"
#include "data/skill_class_data.h"
#include "data/stage_data.h"
#include "data/worldmap_data.h"

namespace build {

// Gives every entry its position as its id.
template <class T>
void NumberTable(Vector<T>& table) {
  for (int i = 0; i < table.count(); ++i) table[i].m_nIndex = i;
}

LandData Land(const char* name, int cost, int impassable);
ItemData Item(const char* name, int kind, int price);
SkillData Skill(const char* name, int effect, int cost);
// Every stat `lv1` at level 1 and `max` at the highest level (20).
ClassData Class(const char* name, int picture, int lv1, int max);
// Level 1, fixed growth and skills.
FriendData Friend(const char* name, int cls, int randomName);
EnemyData Enemy(const char* name, int cls, int level);
EventAct Act(int type, std::initializer_list<int> ints, std::initializer_list<const char*> texts = {});
EventPage Page(int timing, std::initializer_list<EventAct> acts);
// A node with one entry of `kind` (stage entries show graphic row 1).
WorldMapNode Node(int x, int y, const char* name, int kind, int stageNo, const char* file);
PosGroup Group(const char* name, int x, int y, std::initializer_list<MapPoint> cells);
StageTarget Target(int kind, int unit, const char* text);
// The bytes the runtime's own save code writes for a record, or for a record
// list with its count, without the file's version word: pieces of hand-made
// files.
template <class T>
std::string SavedBody(T& record) {
  DataFilePtr f = OpenDataMemoryWrite();
  record.Save(*f);
  CloseDataFile(f);
  return std::string(f->Bytes().begin() + 4, f->Bytes().end());
}
template <class T>
std::string SavedList(Vector<T>& list) {
  DataFilePtr f = OpenDataMemoryWrite();
  WriteRecordList(*f, list);
  CloseDataFile(f);
  return std::string(f->Bytes().begin() + 4, f->Bytes().end());
}

// Writes bytes to a data path below the game folder. False on any failure.
bool WriteDataFile(const char* dataPath, const std::string& bytes);

}  // namespace build
