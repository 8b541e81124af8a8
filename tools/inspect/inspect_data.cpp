// inspect data DIR: loads the databases of a game folder in start-up order and
// prints them as JSON, one key per table.
#include <cstdio>
#include <string>

#include "data/chara_data.h"
#include "data/system_data.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/inspect_game.h"
#include "tools/inspect/record_json.h"

namespace {

// Writes a list of plain records under its key. Classes and friends have their own writers because
// their objects need more than the common record fields.
template <class T>
void ListField(JsonWriter& j, const char* key, Vector<T>& list) {
  j.Key(key);
  JsonRecordArray(j, list);
}

// Puts the single fields and the lists into one object, so a list key must not repeat the name of
// a field.
void SystemJson(JsonWriter& j) {
  SystemData& s = g_SystemData;
  j.BeginObject();
  JsonRecordFields(j, s);
  ListField(j, "element", s.m_Element);
  ListField(j, "skillCategory", s.m_SkillCategory);
  ListField(j, "itemCategory", s.m_ItemCategory);
  ListField(j, "campCmd", s.m_CampCmd);
  ListField(j, "placeCmd", s.m_PlaceCmd);
  ListField(j, "unitCmd", s.m_UnitCmd);
  ListField(j, "sysCmd", s.m_SysCmd);
  ListField(j, "battleCmd", s.m_BattleCmd);
  ListField(j, "iniKey", s.m_IniKey);
  j.EndObject();
}

void ClassJson(JsonWriter& j) {
  j.BeginArray();
  for (ClassData& c : g_ClassTable) {
    j.BeginObject();
    JsonRecordFields(j, c);
    // The two integer arrays are added by hand, inside the same object as the record's fields.
    j.Key("aptitude");
    JsonIntArray(j, c.m_Aptitude);
    j.Key("resist");
    JsonIntArray(j, c.m_Resist);
    j.EndObject();
  }
  j.EndArray();
}

void FriendJson(JsonWriter& j) {
  j.BeginArray();
  for (FriendData& f : g_FriendTable) {
    j.BeginObject();
    JsonUnitFields(j, f);
    j.EndObject();
  }
  j.EndArray();
}

// The folder must be entered first, because the databases are looked up from the working
// directory. DIR has to be the game folder itself; no parent folder is searched. Printing waits
// until the databases are loaded, so a failure leaves stdout empty and returns 1, while wrong
// arguments return 2.
int InspectData(const std::vector<std::string>& args) {
  if (!OneArgument(args, "data DIR")) return 2;
  if (!EnterFolder(args[0])) return 1;
  if (!LoadGameDatabases()) return 1;
  std::string out;
  JsonWriter j(out);
  j.BeginObject();
  j.Key("system");
  SystemJson(j);
  ListField(j, "land", g_LandTable);
  ListField(j, "skill", g_SkillTable);
  ListField(j, "item", g_ItemTable);
  j.Key("class");
  ClassJson(j);
  j.Key("friend");
  FriendJson(j);
  j.EndObject();
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace

INSPECT_COMMAND(data, "data", "DIR", InspectData);
