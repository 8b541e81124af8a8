// inspect save FILE: what a load reads from a save file, against the
// databases and world map of the game folder the file lies in.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/save_slot.h"
#include "data/worldmap_data.h"
#include "platform/core/text.h"
#include "shell/helpers.h"
#include "tools/inspect/inspect.h"
#include "tools/inspect/inspect_game.h"
#include "tools/inspect/record_json.h"

namespace fs = std::filesystem;

namespace {

// Written once for the hire list, the fallen list and the party. An empty list still gets its key,
// with an empty array.
void JsonUnits(JsonWriter& j, const char* key, Vector<FriendData>& list) {
  j.Key(key);
  j.BeginArray();
  for (FriendData& f : list) {
    j.BeginObject();
    JsonUnitFields(j, f);
    j.EndObject();
  }
  j.EndArray();
}

// Returns 2 for wrong arguments, 1 when something cannot be read or loaded, and 0 once the JSON is
// out. Printing comes last, so a failed load leaves no partial JSON on standard output.
int InspectSave(const std::vector<std::string>& args) {
  if (!OneArgument(args, "save FILE")) return 2;
  std::vector<uint8_t> bytes;
  if (!ReadInspectedFile(args[0], bytes)) return 1;
  std::error_code ec;
  // The path is made absolute first because a bare file name has an empty parent path and would
  // name no folder.
  if (!EnterGameFolder(fs::absolute(args[0], ec).parent_path().string())) {
    std::fprintf(stderr, "inspect save: no game folder holds %s\n", args[0].c_str());
    return 1;
  }
  if (!LoadGameDatabases()) return 1;
  if (!LoadWorldMap()) {
    std::string text;
    FormatString(text, "%s のロードに失敗！", DataPathTable[DATAPATH_WORLDMAP]);
    PrintSystemText(text);
    return 1;
  }
  GameProgress progress;
  // The reader gets a party that already has PARTY_SLOT_COUNT entries, each a copy of the free
  // slot.
  Vector<FriendData> party(static_cast<size_t>(PARTY_SLOT_COUNT), FreePartySlot());
  DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
  // The null test comes first, so ReadSaveFile never gets a missing file.
  if (!f || !ReadSaveFile(*f, progress, party)) {
    std::string text;
    FormatString(text, "%s のロードに失敗！", Utf8ToCp932Lossy(fs::path(args[0]).filename().string()).c_str());
    PrintSystemText(text);
    return 1;
  }
  std::string out;
  JsonWriter j(out);
  j.BeginObject();
  j.Key("version");
  j.Int(f->Version());
  // Adds its two keys to the object opened above; the lists held by the progress record follow
  // under keys of their own.
  JsonRecordFields(j, progress);
  j.Key("items");
  JsonRecordArray(j, progress.m_Items);
  j.Key("shopGoods");
  JsonRecordArray(j, progress.m_ShopGoods);
  JsonUnits(j, "hireList", progress.m_HireList);
  JsonUnits(j, "fallenList", progress.m_FallenList);
  j.Key("reserved");
  JsonIntArray(j, progress.m_Reserved);
  j.Key("clearFlags");
  JsonIntArray(j, progress.m_ClearFlag);
  j.Key("vars");
  JsonIntArray(j, progress.m_Var);
  JsonUnits(j, "party", party);
  j.EndObject();
  std::printf("%s\n", out.c_str());
  return 0;
}

}  // namespace

INSPECT_COMMAND(save, "save", "FILE", InspectSave);
