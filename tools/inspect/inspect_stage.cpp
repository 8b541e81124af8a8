// inspect stage FILE: what the stage loader reads from a stage file, checked
// against the databases of the game folder the file lies in (when it lies in
// one; otherwise no catalogue id is clamped).
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/stage_data.h"
#include "platform/core/text.h"
#include "shell/helpers.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/inspect_game.h"
#include "tools/inspect/record_json.h"

namespace fs = std::filesystem;

namespace {

// The nesting follows the data: an event holds pages, a page holds acts, and an act holds its
// integers, texts and goods. Events and pages go through JsonRecordFields, while an act's parts
// are written by hand.
void JsonEvent(JsonWriter& j, Event& e) {
  j.BeginObject();
  JsonRecordFields(j, e);
  j.Key("pages");
  j.BeginArray();
  for (EventPage& p : e.m_Pages) {
    j.BeginObject();
    JsonRecordFields(j, p);
    j.Key("acts");
    j.BeginArray();
    for (EventAct& a : p.m_Acts) {
      j.BeginObject();
      j.Key("type");
      j.Int(a.m_nType);
      j.Key("name");
      // The type is used as a table index without a check, so it must be a valid row of
      // EventCmdTable by the time the stage is printed.
      j.StringCp932(EventCmdTable[a.m_nType].name);
      j.Key("ints");
      JsonIntArray(j, a.m_nValParam);
      j.Key("texts");
      j.BeginArray();
      for (const EventStrParam& t : a.m_StrParam) j.StringCp932(t.m_strText);
      j.EndArray();
      j.Key("goods");
      j.BeginArray();
      for (const EventItemRef& g : a.m_Goods) j.Int(g.m_nItem);
      j.EndArray();
      j.EndObject();
    }
    j.EndArray();
    j.EndObject();
  }
  j.EndArray();
  j.EndObject();
}

// Each cell becomes a pair, so the cells (3,4) and (5,6) give [[3,4],[5,6]].
void JsonPoints(JsonWriter& j, const Vector<MapPoint>& cells) {
  j.BeginArray();
  for (const MapPoint& p : cells) {
    j.BeginArray();
    j.Int(p.x);
    j.Int(p.y);
    j.EndArray();
  }
  j.EndArray();
}

void JsonEvents(JsonWriter& j, const char* key, Vector<Event>& list) {
  j.Key(key);
  j.BeginArray();
  for (Event& e : list) JsonEvent(j, e);
  j.EndArray();
}

// The version is passed in because it belongs to the data file and not to the stage record.
void JsonStage(JsonWriter& j, StageData& s, int version) {
  j.BeginObject();
  j.Key("version");
  j.Int(version);
  JsonRecordFields(j, s);
  j.Key("tiles");
  JsonIntArray(j, s.m_Tiles);
  j.Key("groups");
  j.BeginArray();
  for (PosGroup& g : s.m_Groups) {
    j.BeginObject();
    JsonRecordFields(j, g);
    j.Key("cells");
    JsonPoints(j, g.m_Cells);
    j.EndObject();
  }
  j.EndArray();
  j.Key("units");
  j.BeginArray();
  for (StageUnit& u : s.m_Units) {
    j.BeginObject();
    JsonRecordFields(j, u);
    j.Key("mapAI");
    JsonRecordArray(j, u.m_MapAI);
    j.EndObject();
  }
  j.EndArray();
  JsonEvents(j, "events", s.m_Events);
  JsonEvents(j, "eventTemplates", s.m_EventTemplates);
  j.Key("victory");
  JsonRecordArray(j, s.m_Victory);
  j.Key("defeat");
  JsonRecordArray(j, s.m_Defeat);
  j.Key("other");
  JsonRecordArray(j, s.m_Other);
  j.EndObject();
}

int InspectStage(const std::vector<std::string>& args) {
  if (!OneArgument(args, "stage FILE")) return 2;
  std::vector<uint8_t> bytes;
  if (!ReadInspectedFile(args[0], bytes)) return 1;
  StageBounds catalogue;
  std::error_code ec;
  // Lying outside a game folder is no error here, unlike in inspect save. Inside one, databases
  // that fail to load end the command, so ids are not silently left unclamped.
  if (EnterGameFolder(fs::absolute(args[0], ec).parent_path().string())) {
    if (!LoadGameDatabases()) return 1;
    FillCatalogueCounts(catalogue);
  } else {
    // With INT_MAX as all four counts, no id from a file is too large for its catalogue.
    catalogue.landCount = catalogue.itemCount = catalogue.friendCount = catalogue.skillCount = INT_MAX;
  }
  // The counts are filled in before the scope takes them, and the scope is set up before the load,
  // so the stage is read with these bounds active. It lasts until the function returns.
  StageBoundsScope scope(catalogue);
  DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
  StageData stage;
  if (f) stage.Load(*f);
  // Damage is checked once, after the whole load, so a stage that was read only in part is
  // reported as unreadable and never printed. The null test guards the Damaged call.
  if (!f || f->Damaged()) {
    std::string text;
    FormatString(text, "ステージファイル %s が読み込めません！",
                 Utf8ToCp932Lossy(fs::path(args[0]).filename().string()).c_str());
    PrintSystemText(text);
    return 1;
  }
  // Runs only on a stage that loaded whole, and before the JSON is built, so the output shows the
  // stage as this step leaves it.
  stage.CutCR();
  std::string out;
  JsonWriter j(out);
  JsonStage(j, stage, f->Version());
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace

INSPECT_COMMAND(stage, "stage", "FILE", InspectStage);
