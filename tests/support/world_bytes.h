#pragma once
// Hand-built files of events, stages and the world map, written from their
// documented layouts for any version (older versions and broken files that the
// runtime's own save code never writes). The field lists below are written
// down here, apart from the record classes' registration.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/data_object.h"
#include "data/stage_bounds.h"
#include "tests/support/record_bytes.h"

struct ActSpec {
  int32_t type = 0;
  std::vector<int32_t> ints;
  std::vector<std::string> texts;
  std::vector<int32_t> goods;  // written from version 84
};

// The page's members in the 410 order: graphic, turn, event-variable test,
// value, compare, variable index, value, compare, not on replay, place
// condition, character kind, presence (from 90), group, timing.
struct PageSpec {
  std::array<int32_t, 14> f{};
  std::string special;  // from version 71
  std::vector<ActSpec> acts;
  enum { kGroup = 12, kTiming = 13, kPresence = 11 };
};

struct EventSpec {
  int32_t x = 0, y = 0, held = 0, holder = 0, var = 0, ran = 0;  // held, holder from 72
  std::string name;
  std::vector<PageSpec> pages;
};

void AppendAct(RecordBytes& out, const ActSpec& a, int version);
void AppendEvent(RecordBytes& out, const EventSpec& e, int version);

struct GroupSpec {
  int32_t x = 0, y = 0;
  std::string name;
  std::vector<std::pair<int32_t, int32_t>> cells;
};

struct UnitSpec {
  int32_t enemy = 0, x = -1, y = -1, group = 0;
  std::vector<std::array<int32_t, 5>> ai;  // range, target, mode, skill, destination group
};

struct TargetSpec {
  int32_t kind = 0, unit = 0, group = 0, x = 0, y = 0, dest = 0;  // group, x, y from 79
  std::string text;
};

struct StageSpec {
  int32_t width = 20, height = 15, stride = 32, bits = 5, placeGroup = 0, reward = 0;
  int32_t replayReward = 50, ex = 100, replayEx = 50;  // from 83
  std::string name = "S", bgm;
  std::vector<int32_t> tiles = std::vector<int32_t>(480, 0);
  std::vector<GroupSpec> groups = std::vector<GroupSpec>(2);
  std::vector<UnitSpec> units;
  std::vector<EventSpec> events, templates;
  std::vector<TargetSpec> victory, defeat, other;  // other from 78
};

// The whole stage file (version word first), its lists in the version's order.
std::string StageFileBytes(const StageSpec& s, int version);

struct ChipKindSpec {
  int32_t extra = 0, blocked = 0, cell = 0;
  std::string name, text;
};

// Entry members in the 410 order: kind (from 96), graphic row, stage number,
// decide only, replayable, ending, required stage, variable index, value,
// compare.
struct EntrySpec {
  std::array<int32_t, 10> f{};
  std::string stageFile;
};

struct NodeSpec {
  int32_t x = 0, y = 0;
  std::string name;
  std::vector<EntrySpec> entries = std::vector<EntrySpec>(1);
};

struct WorldSpec {
  int32_t width = 20, height = 15, stride = 32, bits = 5, startX = 9, startY = 7, backColor = 16, showPicture = 0;
  std::string name = "W", picture;
  std::vector<ChipKindSpec> kinds = std::vector<ChipKindSpec>(2);
  std::vector<int32_t> tiles = std::vector<int32_t>(480, 0);
  std::vector<NodeSpec> nodes, templates;
};

std::string WorldMapFileBytes(const WorldSpec& w, int version);

// The progress members in the 410 order: money, scout points, world x, world y,
// stage number, world-map entry slot (from 85), cycle, facing, retreat,
// previous x, previous y (these four from 324), land window (from 100), last
// slot, difficulty.
struct SaveSpec {
  std::array<int32_t, 14> f{};
  std::array<std::string, 4> bgm;                        // from 77
  std::vector<std::pair<int32_t, int32_t>> items, shop;  // shop goods from 103
  // Units as whole records (the runtime's own FriendData bytes).
  std::vector<std::string> hire, fallen;
  std::vector<int32_t> reserved = std::vector<int32_t>(64, 0);
  std::vector<int32_t> clear = std::vector<int32_t>(1000, 0);
  std::vector<int32_t> var = std::vector<int32_t>(256, 0);
  std::vector<std::string> party;
  enum {
    kMoney = 0,
    kScout = 1,
    kWorldX = 2,
    kWorldY = 3,
    kEntry = 5,
    kFacing = 7,
    kLandWindow = 11,
    kDifficulty = 13
  };
};

// The progress part of a save file (version word first), without the party.
std::string ProgressFileBytes(const SaveSpec& s, int version);
// A whole save file: the progress part and the party.
std::string SaveFileBytes(const SaveSpec& s, int version);

// A record (or a record list) as the runtime's own save code writes it into a
// file of its own: the version word, then the record.
template <class T>
std::string SavedBytes(T& record) {
  DataFilePtr f = OpenDataMemoryWrite();
  record.Save(*f);
  CloseDataFile(f);
  return std::string(f->Bytes().begin(), f->Bytes().end());
}
template <class T>
std::string SavedListBytes(Vector<T>& list) {
  DataFilePtr f = OpenDataMemoryWrite();
  WriteRecordList(*f, list);
  CloseDataFile(f);
  return std::string(f->Bytes().begin(), f->Bytes().end());
}
// Loads a whole file (version word first) into `record` in place; true when it
// was read without damage.
template <class T>
bool LoadsWhole(T& record, const std::string& bytes) {
  DataFilePtr f = OpenDataMemoryRead(bytes.data(), bytes.size());
  if (!f) return false;
  record.Load(*f);
  return !f->Damaged();
}

// The catalogue the tests check records against: 5 lands, 10 items, 3 friends,
// 4 skills, on the default stage (20 x 15, two groups).
inline StageBounds TestCatalogue() {
  StageBounds b;
  b.landCount = 5;
  b.itemCount = 10;
  b.friendCount = 3;
  b.skillCount = 4;
  return b;
}
