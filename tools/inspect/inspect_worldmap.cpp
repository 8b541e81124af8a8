// inspect worldmap DIR: loads data\database\WorldMap.dat of a game folder the
// way start-up does and prints it as JSON.
#include <cstdio>

#include "data/worldmap_data.h"
#include "shell/helpers.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/inspect_game.h"
#include "tools/inspect/record_json.h"

namespace {

// Serves both the placed nodes and the templates, which share one record type. Each node's entries
// are nested inside its object.
void JsonNodes(JsonWriter& j, const char* key, Vector<WorldMapNode>& list) {
  j.Key(key);
  j.BeginArray();
  for (WorldMapNode& n : list) {
    j.BeginObject();
    JsonRecordFields(j, n);
    j.Key("entries");
    JsonRecordArray(j, n.m_Entries);
    j.EndObject();
  }
  j.EndArray();
}

int InspectWorldMap(const std::vector<std::string>& args) {
  if (!OneArgument(args, "worldmap DIR")) return 2;
  // Must come before LoadWorldMap, which takes no path and so depends on the folder entered here.
  if (!EnterFolder(args[0])) return 1;
  if (!LoadWorldMap()) {
    std::string text;
    FormatString(text, "%s のロードに失敗！", DataPathTable[DATAPATH_WORLDMAP]);
    PrintSystemText(text);
    return 1;
  }
  // A reference to the global that LoadWorldMap filled, so the map is not copied. JsonRecordFields
  // registers the members on this very object.
  WorldMapData& w = g_WorldMapData;
  std::string out;
  JsonWriter j(out);
  j.BeginObject();
  JsonRecordFields(j, w);
  j.Key("chipKinds");
  JsonRecordArray(j, w.m_ChipKinds);
  j.Key("tiles");
  JsonIntArray(j, w.m_Tiles);
  JsonNodes(j, "nodes", w.m_Nodes);
  JsonNodes(j, "nodeTemplates", w.m_NodeTemplates);
  j.EndObject();
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace

INSPECT_COMMAND(worldmap, "worldmap", "DIR", InspectWorldMap);
